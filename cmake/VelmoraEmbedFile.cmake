# Writes a C++ source that holds one file's bytes as an array.
#   cmake -DINPUT=<file> -DOUTPUT=<source> -DSYMBOL=<name> -DNAMESPACE=<ns> -P VelmoraEmbedFile.cmake
file (READ "${INPUT}" hex HEX)
string (LENGTH "${hex}" hexLength)
math (EXPR size "${hexLength} / 2")
string (REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string (REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
get_filename_component (inputName "${INPUT}" NAME)
file (WRITE "${OUTPUT}"
"// Generated from ${inputName}; do not edit.
#include <cstddef>

namespace ${NAMESPACE}
{
extern const unsigned char ${SYMBOL}[];
extern const size_t ${SYMBOL}Size;

const unsigned char ${SYMBOL}[] = {
${bytes}
};
const size_t ${SYMBOL}Size = ${size};
}
")
