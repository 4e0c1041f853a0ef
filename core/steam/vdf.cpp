#include "core/steam/vdf.hpp"

#include <cstring>

#include "core/util/utf8.hpp"

namespace zf::steam {

KvValue::~KvValue() {
  auto* children = std::get_if<KvObject>(&data_);
  if (!children || children->empty()) return;
  // Detach nested objects into a work list so that no destructor below this
  // one sees a non-empty object: the tree is torn down without recursion.
  std::vector<KvObject> pending;
  pending.push_back(std::move(*children));
  while (!pending.empty()) {
    KvObject current = std::move(pending.back());
    pending.pop_back();
    for (auto& child : current) {
      if (auto* nested = child.value.object(); nested && !nested->empty()) pending.push_back(std::move(*nested));
    }
  }
}

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Expected<KvObject, KvError> document() {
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
      KvObject result;
      result.push_back(KvNode{std::move(*key), KvValue(std::move(*value))});
      return result;
    }
    ++pos_;
    // Each open object: its key and the children read so far.
    std::vector<KvNode> stack;
    stack.push_back(KvNode{std::move(*key), KvValue(KvObject{})});
    for (;;) {
      skip();
      if (at_end()) return fail(kKvUnclosedObject, pos_);
      if (peek() == '}') {
        ++pos_;
        if (stack.size() == 1) break;
        KvNode finished = std::move(stack.back());
        stack.pop_back();
        stack.back().value.object()->push_back(std::move(finished));
        continue;
      }
      auto child_key = token();
      if (!child_key) return make_unexpected(child_key.error());
      skip();
      if (!at_end() && peek() == '{') {
        ++pos_;
        stack.push_back(KvNode{std::move(*child_key), KvValue(KvObject{})});
        continue;
      }
      if (!at_end() && peek() == '}') return fail(kKvUnexpectedCloseBrace, pos_);
      auto value = token();
      if (!value) return make_unexpected(value.error());
      stack.back().value.object()->push_back(KvNode{std::move(*child_key), KvValue(std::move(*value))});
    }
    skip();
    if (!at_end()) return fail(kKvTrailingContent, pos_);
    return std::move(*stack.front().value.object());
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  static tl::unexpected<KvError> fail(std::string_view message, size_t offset) {
    return make_unexpected(KvError{std::string(message), offset});
  }

  void skip() {
    const size_t size = text_.size();
    while (pos_ < size) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < size && text_[pos_ + 1] == '/') {
        const void* newline = std::memchr(text_.data() + pos_ + 2, '\n', size - pos_ - 2);
        if (!newline) {
          pos_ = size;
          return;
        }
        pos_ = static_cast<size_t>(static_cast<const char*>(newline) - text_.data());
      } else if (c == '/' && pos_ + 1 < size && text_[pos_ + 1] == '*') {
        const size_t close = text_.find("*/", pos_ + 2);
        pos_ = close == std::string_view::npos ? size : close + 2;
      } else {
        return;
      }
    }
  }

  Expected<std::string, KvError> token() {
    if (at_end()) return fail(kKvEndOfInput, text_.size());
    const char c = peek();
    if (c == '{' || c == '}') return fail(kKvUnexpectedBrace, pos_);
    if (c == '"') return quoted();
    const size_t start = pos_;
    while (pos_ < text_.size()) {
      const char b = text_[pos_];
      if (b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == '"' || b == '{' || b == '}') break;
      ++pos_;
    }
    return utf8_lossy(text_.substr(start, pos_ - start));
  }

  Expected<std::string, KvError> quoted() {
    const size_t start = pos_ + 1;
    size_t scan = start;
    bool escaped = false;
    const char* data = text_.data();
    const size_t size = text_.size();
    for (;;) {
      // Jump to the next quote or backslash.
      const char* quote = static_cast<const char*>(std::memchr(data + scan, '"', size - scan));
      const size_t quote_at = quote ? static_cast<size_t>(quote - data) : size;
      const char* slash = static_cast<const char*>(std::memchr(data + scan, '\\', quote_at - scan));
      if (slash) {
        escaped = true;
        scan = static_cast<size_t>(slash - data) + 2;
        if (scan > size) return fail(kKvUnclosedString, scan);
        continue;
      }
      if (!quote) return fail(kKvUnclosedString, size);
      scan = quote_at;
      break;
    }
    const std::string_view content = text_.substr(start, scan - start);
    pos_ = scan + 1;
    if (!escaped) return utf8_lossy(content);
    std::string unescaped;
    unescaped.reserve(content.size());
    for (size_t i = 0; i < content.size(); ++i) {
      const char ch = content[i];
      if (ch != '\\' || i + 1 >= content.size()) {
        unescaped += ch;
        continue;
      }
      const char next = content[i + 1];
      switch (next) {
        case '"': unescaped += '"'; break;
        case '\\': unescaped += '\\'; break;
        case 'n': unescaped += '\n'; break;
        case 'r': unescaped += '\r'; break;
        case 't': unescaped += '\t'; break;
        default:
          unescaped += '\\';
          unescaped += next;
          break;
      }
      ++i;
    }
    return utf8_lossy(unescaped);
  }

  std::string_view text_;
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

Expected<KvObject, KvError> parse_kv(std::string_view text) { return Reader(text).document(); }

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
  return std::string_view(*text);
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
