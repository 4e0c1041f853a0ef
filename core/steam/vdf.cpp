#include "core/steam/vdf.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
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
      RawBlock block = allocate_raw_block(nodes * sizeof(KvNode));
      if (!block) throw std::bad_alloc();
      document_.blocks_.push_back(std::move(block));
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
  // Blocks of two huge pages at most.
  static constexpr std::size_t kMaxBlockNodes = 2 * kHugePageBytes / sizeof(KvNode);
  KvDocument& document_;
  KvNode* free_ = nullptr;
  std::size_t left_ = 0;
  std::size_t next_block_ = 0;
};

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// What a backslash followed by each byte stands for; 0 where the pair is
// kept as written.
constexpr auto kEscapes = [] {
  std::array<char, 256> table{};
  table[static_cast<unsigned char>('"')] = '"';
  table[static_cast<unsigned char>('\\')] = '\\';
  table[static_cast<unsigned char>('n')] = '\n';
  table[static_cast<unsigned char>('r')] = '\r';
  table[static_cast<unsigned char>('t')] = '\t';
  return table;
}();

// Bytes that end a bare token: blanks, quotes and braces.
constexpr auto kBareStops = [] {
  std::array<bool, 256> table{};
  for (const char c : {' ', '\t', '\r', '\n', '"', '{', '}'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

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

template <typename Word>
[[gnu::always_inline]] inline void copy_word_pair(char* out, const char* in, std::size_t count) {
  // Two words that overlap in the middle cover any count from one word to
  // two; both are read before either is written.
  Word head, tail;
  std::memcpy(&head, in, sizeof(Word));
  std::memcpy(&tail, in + count - sizeof(Word), sizeof(Word));
  std::memcpy(out, &head, sizeof(Word));
  std::memcpy(out + count - sizeof(Word), &tail, sizeof(Word));
}

// Copies `count` (below 16) bytes from `in` down to `out` (never after `in`),
// writing nothing at or after out + count. The bytes after the copied ones
// may still be unread text.
[[gnu::always_inline]] inline void copy_short(char* out, const char* in, std::size_t count) {
  if (count >= 8) {
    copy_word_pair<std::uint64_t>(out, in, count);
  } else if (count >= 4) {
    copy_word_pair<std::uint32_t>(out, in, count);
  } else if (count >= 2) {
    copy_word_pair<std::uint16_t>(out, in, count);
  } else if (count == 1) {
    *out = *in;
  }
}

#if defined(__SSE2__)
// Stores the first `run` (below 16) of the block `bytes`, read at `in`, at
// `out` (never after `in`). The whole block is stored only where it covers
// bytes already read; the bytes after the run may still be unread text.
[[gnu::always_inline]] inline void store_run(__m128i bytes, const char* in, char* out, std::size_t run) {
  if (out + 16 <= in + run) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  } else {
    copy_short(out, in, run);
  }
}
#endif

// Moves the bytes from `in` up to the next quote or backslash down to `out`
// (never after `in`) and returns where it stopped (`end` when there is none).
// Nothing is written at or after the stop byte: a whole block is stored only
// where it covers bytes already read.
const char* move_plain(const char* in, const char* end, char*& out) {
#if defined(__SSE2__)
  for (; end - in >= 16; in += 16, out += 16) {
    const __m128i bytes = load16(in);
    if (const unsigned hits = quote_or_slash_bits(bytes)) {
      const auto plain = static_cast<std::size_t>(std::countr_zero(hits));
      store_run(bytes, in, out, plain);
      out += plain;
      return in + plain;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  }
#endif
  while (in < end && *in != '"' && *in != '\\') *out++ = *in++;
  return in;
}

// The children of the open objects, in file order: a plain growing array,
// since a push happens for every entry of the text and must stay inline.
class PendingNodes {
 public:
  explicit PendingNodes(std::size_t reserve) { grow(std::max<std::size_t>(reserve, 64)); }

  void push_back(const KvNode& node) {
    if (size_ == capacity_) grow(capacity_ * 2);
    std::memcpy(static_cast<void*>(nodes() + size_), &node, sizeof(KvNode));
    ++size_;
  }
  const KvNode* data() const { return reinterpret_cast<const KvNode*>(storage_.get()); }
  std::size_t size() const { return size_; }
  void drop_from(std::size_t first) { size_ = first; }

 private:
  KvNode* nodes() { return reinterpret_cast<KvNode*>(storage_.get()); }

  [[gnu::noinline]] void grow(std::size_t capacity) {
    RawBlock larger = allocate_raw_block(capacity * sizeof(KvNode));
    if (!larger) throw std::bad_alloc();
    if (size_ > 0) std::memcpy(larger.get(), storage_.get(), size_ * sizeof(KvNode));
    storage_ = std::move(larger);
    capacity_ = capacity;
  }

  RawBlock storage_;  // nodes are trivially copyable and never destroyed one by one
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The reader works on pointers held in locals rather than members: the
// unescaping writes through char pointers, which may alias any member and
// would make the compiler reload them after every byte written.
class Reader {
 public:
  // `text` is the document's own text; escapes are rewritten in place, which
  // never needs more room than the escape took.
  Reader(KvDocumentBuilder& document, char* text, size_t size, bool valid_utf8)
      : document_(document), begin_(text), end_(text + size), valid_utf8_(valid_utf8) {}

  Expected<void, KvError> document() {
    if (!read_document()) return make_unexpected(std::move(error_));
    return {};
  }

 private:
  bool read_document() {
    const char* at = skip(begin_);
    std::string_view key;
    if (!token(at, key)) return false;
    at = skip(at);
    if (at == end_ || *at != '{') {
      if (at != end_ && *at == '}') return fail(kKvUnexpectedCloseBrace, at);
      std::string_view value;
      if (!token(at, value)) return false;
      at = skip(at);
      if (at != end_) return fail(kKvTrailingContent, at);
      const KvNode only{key, KvValue(value)};
      document_.set_root(document_.store(&only, 1));
      return true;
    }
    ++at;
    // The children of every open object wait in one flat list; when an object
    // closes, its children are copied into the document's blocks in one piece.
    struct Open {
      std::string_view key;
      size_t first_child;
    };
    std::vector<Open> open;
    PendingNodes pending(std::min<size_t>(static_cast<size_t>(end_ - begin_) / 128, 1 << 20));
    open.push_back(Open{key, 0});
    for (;;) {
      at = skip(at);
      if (at == end_) return fail(kKvUnclosedObject, at);
      if (*at == '}') {
        ++at;
        const size_t first = open.back().first_child;
        const KvObject children = document_.store(pending.data() + first, pending.size() - first);
        pending.drop_from(first);
        if (open.size() == 1) {
          at = skip(at);
          if (at != end_) return fail(kKvTrailingContent, at);
          document_.set_root(children);
          return true;
        }
        pending.push_back(KvNode{open.back().key, KvValue(children)});
        open.pop_back();
        continue;
      }
      std::string_view child_key;
      if (!token(at, child_key)) return false;
      at = skip(at);
      if (at != end_ && *at == '{') {
        ++at;
        open.push_back(Open{child_key, pending.size()});
        continue;
      }
      if (at != end_ && *at == '}') return fail(kKvUnexpectedCloseBrace, at);
      std::string_view value;
      if (!token(at, value)) return false;
      pending.push_back(KvNode{child_key, KvValue(value)});
    }
  }

  bool fail(std::string_view message, const char* at) { return fail(message, static_cast<size_t>(at - begin_)); }
  bool fail(std::string_view message, size_t offset) {
    error_ = KvError{std::string(message), offset};
    return false;
  }

  // A token as text. When the whole input is valid UTF-8, so is every token:
  // tokens end at ASCII bytes, and escapes only drop or replace ASCII bytes.
  // Otherwise a token with invalid sequences is kept with U+FFFD in their place.
  std::string_view text(const char* begin, const char* end) {
    const std::string_view bytes(begin, static_cast<size_t>(end - begin));
    if (valid_utf8_) return bytes;
    return checked_text(bytes);
  }

  [[gnu::noinline]] std::string_view checked_text(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return bytes;
    return document_.keep(utf8_lossy(bytes));
  }

  // Skips blanks and comments; returns the first byte of anything else, or
  // the end. Most gaps are a line feed and a few tabs: one block answers.
  const char* skip(const char* at) const {
#if defined(__SSE2__)
    if (end_ - at >= 16) {
      if (const unsigned others = nonblank_bits(load16(at))) {
        at += std::countr_zero(others);
        if (*at != '/') return at;
      }
    }
#endif
    return skip_slowly(at);
  }

  [[gnu::noinline]] const char* skip_slowly(const char* at) const {
    for (;;) {
      at = skip_blanks(at, end_);
      if (end_ - at < 2 || at[0] != '/') return at;
      if (at[1] == '/') {
        const void* newline = std::memchr(at + 2, '\n', static_cast<size_t>(end_ - at - 2));
        at = newline ? static_cast<const char*>(newline) : end_;
      } else if (at[1] == '*') {
        const std::string_view rest(at + 2, static_cast<size_t>(end_ - at - 2));
        const size_t close = rest.find("*/");
        at = close == std::string_view::npos ? end_ : at + 2 + close + 2;
      } else {
        return at;
      }
    }
  }

  // Reads the token at `at` into `out` and moves `at` past it.
  bool token(const char*& at, std::string_view& out) {
    if (at == end_) return fail(kKvEndOfInput, at);
    const char c = *at;
    if (c == '{' || c == '}') return fail(kKvUnexpectedBrace, at);
    if (c == '"') return quoted(at, out);
    const char* const start = at;
    while (at != end_ && !kBareStops[static_cast<unsigned char>(*at)]) ++at;
    out = text(start, at);
    return true;
  }

  // A quoted string. A backslash takes the next byte with it, so \" does not
  // end the string; \" \\ \n \r \t are translated and any other pair is kept
  // as written.
  bool quoted(const char*& at, std::string_view& out_text) {
    const char* const begin = at + 1;
    const char* const stop = find_quote_or_slash(begin, end_);
    // Most strings hold no escape: nothing to rewrite.
    if (stop != end_ && *stop == '"') {
      at = stop + 1;
      out_text = text(begin, stop);
      return true;
    }
    return unescape(at, stop, out_text);
  }

  // The rest of a quoted string from its first backslash (or the end of the
  // text) at `first`.
  [[gnu::noinline]] bool unescape(const char*& at, const char* first, std::string_view& out_text) {
    char* const begin = begin_ + (at - begin_) + 1;
    char* const end = end_;
    const char* in = first;
    char* out = begin_ + (first - begin_);
#if defined(__SSE2__)
    // Texts such as escaped JSON hold a pair every few bytes. While a pair
    // and a whole block after it lie before the end, each pair costs one
    // block: the pair is read before anything is written over it, and
    // writing both of its bytes stays on bytes already read (out <= in).
    while (end - in >= 18 && *in == '\\') {
      const char escaped = in[1];
      const char plain = kEscapes[static_cast<unsigned char>(escaped)];
      out[0] = plain ? plain : '\\';
      out[1] = escaped;
      out += plain ? 1 : 2;
      in += 2;
      __m128i bytes = load16(in);
      unsigned hits = quote_or_slash_bits(bytes);
      while (hits == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        in += 16;
        out += 16;
        if (end - in < 16) break;
        bytes = load16(in);
        hits = quote_or_slash_bits(bytes);
      }
      if (hits == 0) {
        // Fewer than 16 bytes are left: the run ends byte by byte.
        in = move_plain(in, end, out);
        continue;
      }
      const auto run = static_cast<std::size_t>(std::countr_zero(hits));
      store_run(bytes, in, out, run);
      in += run;
      out += run;
    }
    // Near the end, the same byte by byte.
#endif
    for (;;) {
      if (in == end) return fail(kKvUnclosedString, end);
      if (*in == '"') break;
      if (in + 1 == end) return fail(kKvUnclosedString, static_cast<size_t>(end - begin_) + 1);
      const char escaped = in[1];
      if (const char plain = kEscapes[static_cast<unsigned char>(escaped)]) {
        *out++ = plain;
      } else {
        out[0] = '\\';
        out[1] = escaped;
        out += 2;
      }
      in = move_plain(in + 2, end, out);
    }
    at = in + 1;
    out_text = text(begin, out);
    return true;
  }

  KvDocumentBuilder& document_;
  char* const begin_;
  char* const end_;
  const bool valid_utf8_;
  KvError error_;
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
