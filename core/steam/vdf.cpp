#include "core/steam/vdf.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>

#include "core/util/utf8.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zf::steam {

// Nodes are copied into raw blocks and never destroyed one by one.
static_assert(std::is_trivially_copyable_v<KvNode> && std::is_trivially_destructible_v<KvNode>);

// Fills a KvDocument; the reader below is its only user.
class KvDocumentBuilder {
 public:
  KvDocumentBuilder(KvDocument& document, std::unique_ptr<std::string> text, bool valid_utf8) : document_(document) {
    document_.valid_utf8_ = valid_utf8;
    // About one node per 16 bytes of text for the first block; later blocks
    // double, up to a limit. An object larger than a block gets its own.
    next_block_ = std::clamp<std::size_t>(text->size() / 16, 16, kMaxBlockNodes);
    document_.text_ = std::move(text);
  }

  std::string_view keep(std::string text) {
    document_.fixed_.push_back(std::make_unique<std::string>(std::move(text)));
    return *document_.fixed_.back();
  }

  // Copies the children of a finished object into the document's blocks.
  KvObject store(const KvNode* children, std::size_t count) {
    if (count == 0) return KvObject{};
    if (left_ < count) {
      const std::size_t nodes = std::max(count, next_block_);
      document_.blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(nodes * sizeof(KvNode)));
      free_ = reinterpret_cast<KvNode*>(document_.blocks_.back().get());
      left_ = nodes;
      next_block_ = std::min(next_block_ * 2, kMaxBlockNodes);
    }
    KvNode* placed = free_;
    std::uninitialized_copy_n(children, count, placed);
    free_ += count;
    left_ -= count;
    return KvObject(placed, count);
  }

  void set_root(KvObject root) { document_.root_ = root; }

 private:
  static constexpr std::size_t kMaxBlockNodes = 65536;
  KvDocument& document_;
  KvNode* free_ = nullptr;
  std::size_t left_ = 0;
  std::size_t next_block_ = 0;
};

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

#if defined(__SSE2__)
__m128i load16(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// Bit i is set when byte i of the block is a quote or a backslash.
unsigned quote_or_slash_bits(__m128i bytes) {
  const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

// Bit i is set when byte i of the block is not blank.
unsigned nonblank_bits(__m128i bytes) {
  const __m128i blank =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))),
                   _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
  return ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
}
#endif

// The scans below look at 16 bytes at a time while a whole block lies before
// `end`, then finish byte by byte; nothing outside the text is read.

// The first quote or backslash at or after `at`, or `end`.
const char* find_quote_or_slash(const char* at, const char* end) {
#if defined(__SSE2__)
  for (; end - at >= 16; at += 16) {
    if (const unsigned hits = quote_or_slash_bits(load16(at))) return at + std::countr_zero(hits);
  }
#endif
  while (at < end && *at != '"' && *at != '\\') ++at;
  return at;
}

// The first byte at or after `at` that is not blank, or `end`.
const char* skip_blanks(const char* at, const char* end) {
#if defined(__SSE2__)
  for (; end - at >= 16; at += 16) {
    if (const unsigned others = nonblank_bits(load16(at))) return at + std::countr_zero(others);
  }
#endif
  while (at < end && is_blank(*at)) ++at;
  return at;
}

// Moves the bytes from `in` up to the next quote or backslash down to `out`
// (never after `in`) and returns where it stopped (`end` when there is none).
// A block without either byte is stored whole: it only covers bytes already
// read.
const char* move_plain(const char* in, const char* end, char*& out) {
#if defined(__SSE2__)
  for (; end - in >= 16; in += 16, out += 16) {
    const __m128i bytes = load16(in);
    if (const unsigned hits = quote_or_slash_bits(bytes)) {
      const int plain = std::countr_zero(hits);
      // The whole block may be stored when it ends before the stop byte.
      if (out + 16 <= in + plain) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
      } else {
        for (int i = 0; i < plain; ++i) out[i] = in[i];
      }
      out += plain;
      return in + plain;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  }
#endif
  while (in < end && *in != '"' && *in != '\\') *out++ = *in++;
  return in;
}

class Reader {
 public:
  // `text` is the document's own text; escapes are rewritten in place, which
  // never needs more room than the escape took.
  Reader(KvDocumentBuilder& document, char* text, size_t size, bool valid_utf8)
      : document_(document), data_(text), size_(size), valid_utf8_(valid_utf8) {}

  Expected<void, KvError> document() {
    skip();
    auto key = token();
    if (!key) return make_unexpected(key.error());
    skip();
    if (at_end() || peek() != '{') {
      if (!at_end() && peek() == '}') return fail(kKvUnexpectedCloseBrace, pos_);
      auto value = token();
      if (!value) return make_unexpected(value.error());
      skip();
      if (!at_end()) return fail(kKvTrailingContent, pos_);
      const KvNode only{*key, KvValue(*value)};
      document_.set_root(document_.store(&only, 1));
      return {};
    }
    ++pos_;
    // The children of every open object wait in one flat list; when an object
    // closes, its children are copied into the document's blocks in one piece.
    struct Open {
      std::string_view key;
      size_t first_child;
    };
    std::vector<Open> open;
    std::vector<KvNode> pending;
    pending.reserve(std::min<size_t>(size_ / 128, 1 << 20));
    open.push_back(Open{*key, 0});
    for (;;) {
      skip();
      if (at_end()) return fail(kKvUnclosedObject, pos_);
      if (peek() == '}') {
        ++pos_;
        const size_t first = open.back().first_child;
        const KvObject children = document_.store(pending.data() + first, pending.size() - first);
        pending.resize(first);
        if (open.size() == 1) {
          skip();
          if (!at_end()) return fail(kKvTrailingContent, pos_);
          document_.set_root(children);
          return {};
        }
        pending.push_back(KvNode{open.back().key, KvValue(children)});
        open.pop_back();
        continue;
      }
      auto child_key = token();
      if (!child_key) return make_unexpected(child_key.error());
      skip();
      if (!at_end() && peek() == '{') {
        ++pos_;
        open.push_back(Open{*child_key, pending.size()});
        continue;
      }
      if (!at_end() && peek() == '}') return fail(kKvUnexpectedCloseBrace, pos_);
      auto value = token();
      if (!value) return make_unexpected(value.error());
      pending.push_back(KvNode{*child_key, KvValue(*value)});
    }
  }

 private:
  bool at_end() const { return pos_ >= size_; }
  char peek() const { return data_[pos_]; }

  static tl::unexpected<KvError> fail(std::string_view message, size_t offset) {
    return make_unexpected(KvError{std::string(message), offset});
  }

  // A token as text. When the whole input is valid UTF-8, so is every token:
  // tokens end at ASCII bytes, and escapes only drop or replace ASCII bytes.
  // Otherwise a token with invalid sequences is kept with U+FFFD in their place.
  std::string_view text(const char* begin, const char* end) {
    const std::string_view bytes(begin, static_cast<size_t>(end - begin));
    if (valid_utf8_ || is_valid_utf8(bytes)) return bytes;
    return document_.keep(utf8_lossy(bytes));
  }

  void skip() {
    while (pos_ < size_) {
      pos_ = static_cast<size_t>(skip_blanks(data_ + pos_, data_ + size_) - data_);
      if (pos_ + 1 >= size_ || data_[pos_] != '/') return;
      if (data_[pos_ + 1] == '/') {
        const void* newline = std::memchr(data_ + pos_ + 2, '\n', size_ - pos_ - 2);
        pos_ = newline ? static_cast<size_t>(static_cast<const char*>(newline) - data_) : size_;
      } else if (data_[pos_ + 1] == '*') {
        const size_t close = std::string_view(data_, size_).find("*/", pos_ + 2);
        pos_ = close == std::string_view::npos ? size_ : close + 2;
      } else {
        return;
      }
    }
  }

  Expected<std::string_view, KvError> token() {
    if (at_end()) return fail(kKvEndOfInput, size_);
    const char c = peek();
    if (c == '{' || c == '}') return fail(kKvUnexpectedBrace, pos_);
    if (c == '"') return quoted();
    const size_t start = pos_;
    while (pos_ < size_) {
      const char b = data_[pos_];
      if (is_blank(b) || b == '"' || b == '{' || b == '}') break;
      ++pos_;
    }
    return text(data_ + start, data_ + pos_);
  }

  // A quoted string. A backslash takes the next byte with it, so \" does not
  // end the string; \" \\ \n \r \t are translated and any other pair is kept
  // as written.
  Expected<std::string_view, KvError> quoted() {
    char* const begin = data_ + pos_ + 1;
    const char* const end = data_ + size_;
    const char* in = find_quote_or_slash(begin, end);
    char* out = begin + (in - begin);
    for (;;) {
      if (in == end) return fail(kKvUnclosedString, size_);
      if (*in == '"') break;
      if (in + 1 == end) return fail(kKvUnclosedString, size_ + 1);
      switch (in[1]) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case 'n': *out++ = '\n'; break;
        case 'r': *out++ = '\r'; break;
        case 't': *out++ = '\t'; break;
        default:
          *out++ = '\\';
          *out++ = in[1];
          break;
      }
      in = move_plain(in + 2, end, out);
    }
    pos_ = static_cast<size_t>(in - data_) + 1;
    return text(begin, out);
  }

  KvDocumentBuilder& document_;
  char* data_;
  size_t size_;
  bool valid_utf8_;
  size_t pos_ = 0;
};

const KvValue* find_child(const KvObject& object, std::string_view key) {
  for (const auto& child : object) {
    if (child.key == key) return &child.value;
  }
  return nullptr;
}

const KvValue* find_child_loose(const KvObject& object, std::string_view key) {
  if (const auto* exact = find_child(object, key)) return exact;
  for (const auto& child : object) {
    if (ascii_iequals(child.key, key)) return &child.value;
  }
  return nullptr;
}

}  // namespace

Expected<KvDocument, KvError> parse_kv(std::string text) {
  const bool valid_utf8 = is_valid_utf8(text);
  // The document owns the text on the heap, so moving it keeps every view.
  auto owned = std::make_unique<std::string>(std::move(text));
  char* const data = owned->data();
  const std::size_t size = owned->size();
  KvDocument document;
  KvDocumentBuilder builder(document, std::move(owned), valid_utf8);
  auto read = Reader(builder, data, size, valid_utf8).document();
  if (!read) return make_unexpected(read.error());
  return document;
}

const KvValue* kv_child(const KvValue& value, std::string_view key) {
  const auto* object = value.object();
  return object ? find_child(*object, key) : nullptr;
}

const KvValue* kv_child(const KvObject& object, std::string_view key) { return find_child(object, key); }

const KvValue* kv_child_loose(const KvValue& value, std::string_view key) {
  const auto* object = value.object();
  return object ? find_child_loose(*object, key) : nullptr;
}

const KvValue* kv_child_loose(const KvObject& object, std::string_view key) { return find_child_loose(object, key); }

std::optional<std::string_view> kv_str(const KvValue* value) {
  if (!value) return std::nullopt;
  const auto* text = value->string();
  if (!text) return std::nullopt;
  return *text;
}

std::optional<std::uint64_t> kv_parse_uint(std::string_view text, UintWidth width) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  const std::uint64_t max = width == UintWidth::Bits32 ? 0xFFFFFFFFull : UINT64_MAX;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace zf::steam
