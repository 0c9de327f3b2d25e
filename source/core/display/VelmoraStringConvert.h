#pragma once

#include "core/display/StringConvert.h"

#include <cstddef>

namespace Halvorn
{
/** The display texts of every Velmora parameter: times, levels, pitches, note lengths,
    equaliser types. Texts of time parameters follow their group's tempo-sync switch,
    read through the Parameters given. */
class VelmoraStringConvert : public StringConvert
{
public:
    /** Size of the byte buffer a text is formed in; the longest text, a huge value
        printed in full, needs under 50 bytes. */
    static constexpr size_t textBufferSize = 64;

    /** Makes the converter of parameter index, reading other parameters and the sample
        rate through parameters, which must outlive it (null reads 0 for both). */
    VelmoraStringConvert (int index, const Parameters* parameters) noexcept;

    /** The text of value; a NaN value gives "NaN" and an infinite one "+Inf" or "-Inf"
        on every index. */
    juce::String convert (float value) const override;

    /** Writes the frequency text of hz: two decimals below 1 Hz, whole Hz below 1 kHz,
        kHz above. */
    static void frequencyToString (char* buffer, size_t bufferSize, float hz) noexcept;

    /** Writes an envelope time: beats (value * 8) when synced, otherwise the time of
        10000 * value^3 ms. */
    static void paramToSyncEnvTimeString (float value, bool synced, char* buffer, size_t bufferSize) noexcept;

    /** The equaliser type name of a value, the nearest type for values out of range. */
    static const char* eqTypeToString (float value) noexcept;

private:
    void format (char* buffer, size_t bufferSize, float value) const;
    void formatVibrato (char* buffer, size_t bufferSize, float value) const noexcept;
    void formatOctave (char* buffer, size_t bufferSize, float value) const noexcept;
    void formatEnvelopeTime (char* buffer, size_t bufferSize, float value, int syncSwitch) const;
    void formatDelayTime (char* buffer, size_t bufferSize, float value) const;
    bool isSwitchOn (int syncSwitch) const;

    const int index;
    const Parameters* const parameters;
};

} // namespace Halvorn
