#pragma once
// Writes app-information cache files (the layout with a key string table, or
// by `magic` the two before it) from a description:
//
//   AppInfoFile file;
//   file.records.push_back(app_record(10, {kv_section("common", {kv_string("name", "Ten")})}));
//   std::string bytes = write_app_info(file);
//
// Every field a damaged file may get wrong can be overridden.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/testing/binary_kv_writer.hpp"

namespace zf::testing {

inline constexpr std::uint32_t kAppInfoV29Magic = 0x07564429;
// The layouts before the key table: keys are written out (0x28 adds a SHA-1
// of each record's data, which 0x27 lacks).
inline constexpr std::uint32_t kAppInfoV28Magic = 0x07564428;
inline constexpr std::uint32_t kAppInfoV27Magic = 0x07564427;

struct AppInfoRecord {
  std::uint32_t appid = 0;
  // The record's data: normally one section (the app) and one extra end byte.
  std::vector<BinKvEntry> data;
  // Replaces the written size field (bytes after it, normally 60 + data).
  std::optional<std::uint32_t> size_override;
};

struct AppInfoFile {
  std::uint32_t magic = kAppInfoV29Magic;
  std::vector<AppInfoRecord> records;
  // Writes the uint32 0 that ends the record list.
  bool end_marker = true;
  // Strings placed first in the table, before the keys met in the records
  // (which are appended in order of first use unless already present).
  std::vector<std::string> strings;
  std::optional<std::uint64_t> string_table_offset_override;
  std::optional<std::uint32_t> string_count_override;
  // Leaves the NUL off the table's last string.
  bool terminate_last_string = true;
};

// A record holding one section "appinfo" with `children`, and the extra end
// byte the client writes after it.
AppInfoRecord app_record(std::uint32_t appid, std::vector<BinKvEntry> children);

// A typical record: "appinfo" / "common" with "name", "type" and, when given,
// "name_localized" / "schinese".
AppInfoRecord simple_app(std::uint32_t appid, std::string name, std::string type,
                         std::optional<std::string> schinese_localized = std::nullopt);

std::string write_app_info(const AppInfoFile& file);

// Writes keys as indices into a string table that grows as keys are met.
class TableKeys final : public KeyWriter {
 public:
  explicit TableKeys(std::vector<std::string> strings);
  void write_key(std::string& out, const std::string& key) override;
  const std::vector<std::string>& strings() const { return strings_; }

 private:
  std::vector<std::string> strings_;
  std::unordered_map<std::string, std::uint32_t> index_;  // first index of each string
};

}  // namespace zf::testing
