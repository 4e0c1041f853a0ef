#include "core/util/utf8.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zf {
namespace {

// Index of the first byte at or after `pos` that is not ASCII (or the size),
// checking 64 bytes at a time where SSE2 exists (large settings files are
// checked whole before they are parsed), then eight.
size_t skip_ascii(std::string_view s, size_t pos) {
  const size_t size = s.size();
#if defined(__SSE2__)
  const auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at)); };
  while (pos + 64 <= size) {
    const __m128i any = _mm_or_si128(_mm_or_si128(load(pos), load(pos + 16)), _mm_or_si128(load(pos + 32), load(pos + 48)));
    if (_mm_movemask_epi8(any) != 0) break;
    pos += 64;
  }
#endif
  while (pos + 8 <= size) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + pos, 8);
    if (word & 0x8080808080808080ull) break;
    pos += 8;
  }
  while (pos < size && static_cast<unsigned char>(s[pos]) < 0x80) ++pos;
  return pos;
}

// Length of the valid UTF-8 sequence at `pos`, or 0 with `invalid_len` set to
// the number of bytes that form the maximal invalid subpart.
size_t valid_sequence(std::string_view s, size_t pos, size_t& invalid_len) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  invalid_len = 1;
  if (b0 < 0x80) return 1;
  size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k <= need; ++k) {
    if (pos + k >= s.size()) {
      invalid_len = k;
      return 0;
    }
    const unsigned char b = byte(pos + k);
    const unsigned char min = k == 1 ? lo : 0x80;
    const unsigned char max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) {
      invalid_len = k;
      return 0;
    }
  }
  return need + 1;
}

bool is_space_at(std::string_view s, size_t pos, size_t& len) {
  const auto b = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; };
  const unsigned char c = b(pos);
  len = 1;
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return true;
  if (c == 0xC2 && (b(pos + 1) == 0x85 || b(pos + 1) == 0xA0)) {
    len = 2;
    return true;
  }
  if (c == 0xE1 && b(pos + 1) == 0x9A && b(pos + 2) == 0x80) {
    len = 3;
    return true;
  }
  if (c == 0xE2 && b(pos + 1) == 0x80) {
    const unsigned char t = b(pos + 2);
    if ((t >= 0x80 && t <= 0x8A) || t == 0xA8 || t == 0xA9 || t == 0xAF) {
      len = 3;
      return true;
    }
  }
  if (c == 0xE2 && b(pos + 1) == 0x81 && b(pos + 2) == 0x9F) {
    len = 3;
    return true;
  }
  if (c == 0xE3 && b(pos + 1) == 0x80 && b(pos + 2) == 0x80) {
    len = 3;
    return true;
  }
  return false;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t pos = 0;
  while (pos < bytes.size()) {
    // Fast path over ASCII runs.
    const size_t run = skip_ascii(bytes, pos);
    out.append(bytes.data() + pos, run - pos);
    pos = run;
    if (pos >= bytes.size()) break;
    size_t invalid = 0;
    const size_t n = valid_sequence(bytes, pos, invalid);
    if (n) {
      out.append(bytes.data() + pos, n);
      pos += n;
    } else {
      out.append("\xEF\xBF\xBD");
      pos += invalid;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  size_t pos = 0;
  while ((pos = skip_ascii(bytes, pos)) < bytes.size()) {
    size_t invalid = 0;
    const size_t n = valid_sequence(bytes, pos, invalid);
    if (!n) return false;
    pos += n;
  }
  return true;
}

std::string_view trim_unicode_space(std::string_view text) {
  size_t len = 0;
  while (!text.empty() && is_space_at(text, 0, len)) text.remove_prefix(len);
  // Walk forward to find the last non-space character boundary.
  size_t end = 0, pos = 0;
  while (pos < text.size()) {
    if (is_space_at(text, pos, len)) {
      pos += len;
    } else {
      size_t invalid = 0;
      size_t n = valid_sequence(text, pos, invalid);
      pos += n ? n : invalid;
      end = pos;
    }
  }
  return text.substr(0, end);
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  size_t invalid = 0;
  const size_t n = valid_sequence(text, pos, invalid);
  if (n == 0) {
    pos += invalid;
    return 0xFFFD;
  }
  char32_t value = n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (size_t k = 1; k < n; ++k) value = (value << 6) | (static_cast<unsigned char>(text[pos + k]) & 0x3F);
  pos += n;
  return value;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string unicode_lower(std::string_view text) {
  // The full mapping of the root locale equals the simple per-character one
  // except for U+0130 (İ), which becomes "i" and U+0307, and U+03A3 (Σ),
  // whose small form depends on its position (final sigma). Text with a
  // capital sigma goes through ICU's whole-string mapping.
  if (text.find("\xCE\xA3") != std::string_view::npos) {
    std::string lowered;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(lowered);
    return lowered;
  }
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte));
      ++pos;
      continue;
    }
    const char32_t c = next_code_point(text, pos);
    if (c == 0x0130) {
      out.push_back('i');
      append_utf8(out, 0x0307);
    } else {
      append_utf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    }
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace zf
