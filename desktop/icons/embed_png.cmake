# cmake -DINPUT=<png> -DOUTPUT=<cpp> -P embed_png.cmake
# Writes a C++ source defining zf::app_icon_png() over the bytes of INPUT.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from the program's icon drawing; do not edit.
#include \"desktop/icons/app_icon.hpp\"

namespace zf {
namespace {
const unsigned char kIconPng[${byte_count}] = {
${bytes}
};
}  // namespace

std::span<const unsigned char> app_icon_png() { return {kIconPng, sizeof kIconPng}; }

}  // namespace zf
")
