# cmake -DCONVERT=... -DINPUT=kanadex.png -DOUTPUT=icon_pixels.cpp -P icon-pixels.cmake
# Writes the picture's size and its pixels as 8-bit RGBA rows into a C++ source for
# app/icon_pixels.h.
execute_process(COMMAND "${CONVERT}" "${INPUT}" -format "%w %h" info:
                OUTPUT_VARIABLE size COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(size)
list(GET size 0 width)
list(GET size 1 height)
execute_process(COMMAND "${CONVERT}" "${INPUT}" -depth 8 "RGBA:${OUTPUT}.rgba" COMMAND_ERROR_IS_FATAL ANY)
file(READ "${OUTPUT}.rgba" hex HEX)
file(REMOVE "${OUTPUT}.rgba")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}" "// Made from ${INPUT} when the program was built.
#include \"app/icon_pixels.h\"

namespace kanadex {
namespace {

const unsigned char kRgba[] = {${bytes}};
static_assert(sizeof(kRgba) == ${width} * ${height} * 4);

}  // namespace

const IconPixels kIconPixels = {${width}, ${height}, kRgba};

}  // namespace kanadex
")
