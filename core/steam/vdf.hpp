#pragma once
// The text KeyValues format the Steam client writes its settings and
// manifests in: nested quoted keys and values. A pure reader: it takes the
// file's text and returns a tree or an error with a byte offset.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/util/result.hpp"

namespace zf::steam {

struct KvNode;
// An object: children in file order; keys may repeat and all are kept.
using KvObject = std::vector<KvNode>;

// A string or an object. Destroying a deeply nested tree does not recurse, so
// hostile nesting cannot exhaust the stack. Copying is not offered for the
// same reason.
class KvValue {
 public:
  KvValue();
  explicit KvValue(std::string text);
  explicit KvValue(KvObject children);
  KvValue(KvValue&&) noexcept;
  KvValue& operator=(KvValue&&) noexcept;
  KvValue(const KvValue&) = delete;
  KvValue& operator=(const KvValue&) = delete;
  ~KvValue();

  bool is_string() const { return std::holds_alternative<std::string>(data_); }
  bool is_object() const { return std::holds_alternative<KvObject>(data_); }
  const std::string* string() const { return std::get_if<std::string>(&data_); }
  const KvObject* object() const { return std::get_if<KvObject>(&data_); }
  KvObject* object() { return std::get_if<KvObject>(&data_); }

 private:
  std::variant<std::string, KvObject> data_;
};

struct KvNode {
  std::string key;
  KvValue value;
};

// Defined once KvNode is complete.
inline KvValue::KvValue() = default;
inline KvValue::KvValue(std::string text) : data_(std::move(text)) {}
inline KvValue::KvValue(KvObject children) : data_(std::move(children)) {}
inline KvValue::KvValue(KvValue&&) noexcept = default;
inline KvValue& KvValue::operator=(KvValue&&) noexcept = default;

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
// reader keeps its own stack and runs in time linear in the input.
Expected<KvObject, KvError> parse_kv(std::string_view text);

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
