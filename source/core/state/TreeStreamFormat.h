#pragma once

#include <cstddef>
#include <cstdint>

namespace Halvorn
{
/** The pieces of JUCE's binary value tree form that both the checking walk and the
    builder read: a node is its type name (UTF-8, zero-terminated), a compressed count of
    properties each a name and a var, then a compressed count of children. */
namespace TreeStreamFormat
{
// Type bytes of juce::var's stream form.
constexpr uint8_t varInt = 1;
constexpr uint8_t varBoolTrue = 2;
constexpr uint8_t varBoolFalse = 3;
constexpr uint8_t varDouble = 4;
constexpr uint8_t varString = 5;
constexpr uint8_t varInt64 = 6;
constexpr uint8_t varArray = 7;
constexpr uint8_t varBinary = 8;

// Length field of a fixed-size var: the type byte plus its payload.
constexpr int64_t boolVarBytes = 1;
constexpr int64_t intVarBytes = 1 + 4;
constexpr int64_t wideVarBytes = 1 + 8;

// A compressed int is a size byte (top bit: negative) followed by at most 4 bytes,
// least significant first.
constexpr uint8_t compressedIntSignBit = 0x80;
constexpr int maxCompressedIntBytes = 4;

/** Reads numBytes (at most 8) little-endian bytes. */
inline uint64_t readLittleEndian (const uint8_t* bytes, int numBytes) noexcept
{
    uint64_t value = 0;

    for (int i = 0; i < numBytes; ++i)
        value |= static_cast<uint64_t> (bytes[i]) << (8 * i);

    return value;
}
}
}
