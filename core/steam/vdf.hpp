#pragma once
// The text KeyValues format the Steam client writes its settings and
// manifests in: nested quoted keys and values. A pure reader: it takes the
// file's text and returns a tree or an error with a byte offset.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/util/memory.hpp"
#include "core/util/result.hpp"

namespace zf::steam {

struct KvNode;

// An object: its children in file order; keys may repeat and all are kept.
// A view of nodes that the KvDocument it came from owns.
class KvObject {
 public:
  KvObject() = default;
  KvObject(const KvNode* first, std::size_t count) : first_(first), count_(count) {}

  const KvNode* begin() const { return first_; }
  const KvNode* end() const;
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const KvNode& operator[](std::size_t index) const;
  const KvNode& at(std::size_t index) const;

 private:
  const KvNode* first_ = nullptr;
  std::size_t count_ = 0;
};

// A string or an object, both views into the KvDocument the value came from.
class KvValue {
 public:
  KvValue() = default;
  explicit KvValue(std::string_view text) : data_(text) {}
  explicit KvValue(KvObject children) : data_(children) {}

  bool is_string() const { return std::holds_alternative<std::string_view>(data_); }
  bool is_object() const { return std::holds_alternative<KvObject>(data_); }
  const std::string_view* string() const { return std::get_if<std::string_view>(&data_); }
  const KvObject* object() const { return std::get_if<KvObject>(&data_); }

 private:
  std::variant<std::string_view, KvObject> data_;
};

struct KvNode {
  std::string_view key;
  KvValue value;
};

inline const KvNode* KvObject::end() const { return first_ + count_; }
inline const KvNode& KvObject::operator[](std::size_t index) const { return first_[index]; }
inline const KvNode& KvObject::at(std::size_t index) const {
  if (index >= count_) throw std::out_of_range("KvObject::at");
  return first_[index];
}

// A parsed text: the top-level children and the storage that every key,
// string and object of the tree points into. Nodes hold no resources, so the
// tree is freed block by block whatever its depth. Moving keeps every view
// valid; the document reads as its top-level object.
class KvDocument {
 public:
  KvDocument() = default;
  KvDocument(KvDocument&&) noexcept = default;
  KvDocument& operator=(KvDocument&&) noexcept = default;

  const KvObject& root() const { return root_; }
  operator const KvObject&() const { return root_; }  // NOLINT: reads as its object
  std::size_t size() const { return root_.size(); }
  bool empty() const { return root_.empty(); }
  const KvNode& operator[](std::size_t index) const { return root_[index]; }
  const KvNode& at(std::size_t index) const { return root_.at(index); }
  const KvNode* begin() const { return root_.begin(); }
  const KvNode* end() const { return root_.end(); }
  // False when the text held invalid UTF-8 (read with U+FFFD in its place).
  bool was_valid_utf8() const { return valid_utf8_; }

 private:
  friend class KvDocumentBuilder;
  std::unique_ptr<std::string> text_;                // the input, unescaped in place
  std::vector<RawBlock> blocks_;                     // the nodes of every object
  std::vector<std::unique_ptr<std::string>> fixed_;  // texts with replaced bytes
  KvObject root_;
  bool valid_utf8_ = true;
};

struct KvError {
  std::string message;  // one of the six texts below
  std::size_t offset = 0;
  bool operator==(const KvError&) const = default;
};

inline constexpr std::string_view kKvEndOfInput = "读到文件末尾";
inline constexpr std::string_view kKvUnclosedString = "字符串未闭合";
inline constexpr std::string_view kKvUnexpectedBrace = "不该出现的括号";
inline constexpr std::string_view kKvUnexpectedCloseBrace = "不该出现的右括号";
inline constexpr std::string_view kKvUnclosedObject = "容器未闭合";
inline constexpr std::string_view kKvTrailingContent = "尾部有多余内容";

// Parses one top-level entry. When its value is an object, the result is that
// object's children (the top-level key is dropped); when it is a string, the
// result holds that one entry. Nesting depth is limited only by memory: the
// reader keeps its own stack and runs in time linear in the input. Texts are
// UTF-8; invalid sequences read as U+FFFD. The document keeps the text and
// points into it.
Expected<KvDocument, KvError> parse_kv(std::string text);

// The value of the first child whose key equals `key` byte for byte; null when
// there is none or when `value` is a string.
const KvValue* kv_child(const KvValue& value, std::string_view key);
const KvValue* kv_child(const KvObject& object, std::string_view key);

// As kv_child, but when no key matches exactly, the first child whose key
// matches ignoring ASCII letter case. The Steam client spells some keys in
// different cases across versions ("Playtime"/"playtime").
const KvValue* kv_child_loose(const KvValue& value, std::string_view key);
const KvValue* kv_child_loose(const KvObject& object, std::string_view key);

// The string of a string value; none for an object or a null pointer.
std::optional<std::string_view> kv_str(const KvValue* value);

enum class UintWidth { Bits32, Bits64 };

// An optional "+", then one or more ASCII digits and nothing else; none when
// the number does not fit the width.
std::optional<std::uint64_t> kv_parse_uint(std::string_view text, UintWidth width);

}  // namespace zf::steam
