#pragma once
// Writers for the three file formats of the Steam client that the demo
// machine needs: text KeyValues (manifests, library and login lists, local
// configuration), binary KeyValues (the achievement caches) and the
// app-information cache with its key-string table.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zf::demo {

// Text KeyValues the way the client writes it: quoted keys and values, tab
// indentation, braces on their own lines.
class KvTextWriter {
 public:
  KvTextWriter& begin(std::string_view key);
  KvTextWriter& value(std::string_view key, std::string_view text);
  KvTextWriter& end();
  const std::string& text() const { return out_; }

 private:
  void indent();
  std::string out_;
  int depth_ = 0;
};

// The key strings of an app-information cache, each stored once; records
// refer to them by index.
class KeyTable {
 public:
  std::uint32_t index_of(std::string_view key);
  const std::vector<std::string>& strings() const { return strings_; }

 private:
  std::vector<std::string> strings_;
  std::map<std::string, std::uint32_t, std::less<>> index_;
};

// Binary KeyValues. Keys are NUL-terminated texts, or, with a key table (the
// app-information cache), 4-byte indices into that table.
class KvBinaryWriter {
 public:
  KvBinaryWriter() = default;
  explicit KvBinaryWriter(KeyTable* key_table) : key_table_(key_table) {}

  KvBinaryWriter& begin(std::string_view key);
  KvBinaryWriter& string(std::string_view key, std::string_view text);
  KvBinaryWriter& int32(std::string_view key, std::int32_t number);
  KvBinaryWriter& uint64(std::string_view key, std::uint64_t number);
  KvBinaryWriter& end();
  const std::string& bytes() const { return out_; }

 private:
  void key(std::string_view text);
  std::string out_;
  KeyTable* key_table_ = nullptr;
};

// One app of the app-information cache: its binary KeyValues data, written
// with a KvBinaryWriter that shares the file's key table.
struct AppInfoRecord {
  std::uint32_t appid = 0;
  std::uint32_t last_updated = 0;
  std::uint32_t change_number = 0;
  std::string data;
};

// The whole cache file in the layout with a key-string table
// (magic 0x07564429).
std::string appinfo_file(const std::vector<AppInfoRecord>& records, const KeyTable& key_table);

}  // namespace zf::demo
