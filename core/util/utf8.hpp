#pragma once
#include <string>
#include <string_view>

namespace zf {

// Decodes bytes as UTF-8 and replaces every invalid sequence with U+FFFD
// (one replacement per maximal invalid subpart, as the WHATWG decoder does).
std::string utf8_lossy(std::string_view bytes);

// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Trims Unicode white space (White_Space property) from both ends of UTF-8 text.
std::string_view trim_unicode_space(std::string_view text);

// ASCII-only lower-casing; other bytes are unchanged.
std::string ascii_lower(std::string_view text);

// ASCII case-insensitive equality.
bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace zf
