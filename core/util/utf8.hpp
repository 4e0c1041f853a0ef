#pragma once
// The one place that decodes UTF-8 and maps letter case; every reader and
// the title matching use these.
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

// The code point at `pos`, advancing `pos` past it; an invalid sequence gives
// U+FFFD and advances past its maximal invalid subpart (as utf8_lossy).
// `pos` must be below the text's size.
char32_t next_code_point(std::string_view text, std::size_t& pos);

// Appends the UTF-8 encoding of a code point (at most U+10FFFF).
void append_utf8(std::string& out, char32_t c);

// Unicode's full lower-case mapping in the root locale (so "İ" becomes "i"
// with U+0307 and a final capital sigma "ς"); invalid bytes become U+FFFD.
// Linear; ASCII text is mapped without leaving the fast path.
std::string unicode_lower(std::string_view text);

// ASCII-only lower-casing; other bytes are unchanged.
std::string ascii_lower(std::string_view text);

// ASCII case-insensitive equality.
bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace zf
