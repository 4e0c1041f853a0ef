#include "core/testing/appinfo_writer.hpp"

#include <algorithm>

namespace zf::testing {

TableKeys::TableKeys(std::vector<std::string> strings) : strings_(std::move(strings)) {
  // A repeated string keeps its first index but still occupies its own slot: for "a", "a", "b" the
  // indices are a = 0 and b = 2.
  for (std::size_t i = 0; i < strings_.size(); ++i) index_.try_emplace(strings_[i], static_cast<std::uint32_t>(i));
}

void TableKeys::write_key(std::string& out, const std::string& key) {
  // The current table size is the index a new key will get, so it must be read before the push.
  const auto [slot, added] = index_.try_emplace(key, static_cast<std::uint32_t>(strings_.size()));
  if (added) strings_.push_back(key);
  append_u32(out, slot->second);
}

AppInfoRecord app_record(std::uint32_t appid, std::vector<BinKvEntry> children) {
  AppInfoRecord record;
  record.appid = appid;
  record.data.push_back(kv_section("appinfo", std::move(children)));
  record.data.push_back(kv_raw("\x08"));
  return record;
}

AppInfoRecord simple_app(std::uint32_t appid, std::string name, std::string type,
                         std::optional<std::string> schinese_localized) {
  std::vector<BinKvEntry> common{kv_string("name", std::move(name)), kv_string("type", std::move(type))};
  if (schinese_localized) {
    common.push_back(kv_section("name_localized", {kv_string("schinese", std::move(*schinese_localized))}));
  }
  return app_record(appid, {kv_int32("appid", static_cast<std::int32_t>(appid)),
                            kv_section("common", std::move(common))});
}

namespace {

// The layouts before the key table (0x27, 0x28): keys written out, no table;
// 0x27 has no SHA-1 of the binary data.
std::string write_inline_app_info(const AppInfoFile& file) {
  std::string out;
  append_u32(out, file.magic);
  append_u32(out, 1);  // universe
  const bool with_binary_sha = file.magic != kAppInfoV27Magic;
  for (const auto& record : file.records) {
    InlineKeys keys;
    std::string data;
    append_binary_kv(data, record.data, keys);
    append_u32(out, record.appid);
    append_u32(out, record.size_override.value_or(static_cast<std::uint32_t>((with_binary_sha ? 60 : 40) + data.size())));
    append_u32(out, 2);           // info state
    append_u32(out, 1700000000);  // last updated
    append_u64(out, 0);           // access token
    out.append(20, '\x11');       // text checksum
    append_u32(out, 12345);       // change number
    if (with_binary_sha) out.append(20, '\x22');
    out += data;
  }
  if (file.end_marker) append_u32(out, 0);
  return out;
}

}  // namespace

std::string write_app_info(const AppInfoFile& file) {
  if (file.magic == kAppInfoV27Magic || file.magic == kAppInfoV28Magic) return write_inline_app_info(file);
  std::string out;
  append_u32(out, file.magic);
  append_u32(out, 1);  // universe
  const std::size_t offset_at = out.size();
  append_u64(out, 0);  // patched below
  TableKeys keys(file.strings);
  for (const auto& record : file.records) {
    std::string data;
    append_binary_kv(data, record.data, keys);
    append_u32(out, record.appid);
    append_u32(out, record.size_override.value_or(static_cast<std::uint32_t>(60 + data.size())));
    append_u32(out, 2);           // info state
    append_u32(out, 1700000000);  // last updated
    append_u64(out, 0);           // access token
    out.append(20, '\x11');       // text checksum
    append_u32(out, 12345);       // change number
    out.append(20, '\x22');       // binary checksum
    out += data;
  }
  if (file.end_marker) append_u32(out, 0);
  const std::uint64_t table_offset = file.string_table_offset_override.value_or(out.size());
  for (int i = 0; i < 8; ++i) out[offset_at + i] = static_cast<char>((table_offset >> (8 * i)) & 0xFF);
  const auto& strings = keys.strings();
  append_u32(out, file.string_count_override.value_or(static_cast<std::uint32_t>(strings.size())));
  for (std::size_t i = 0; i < strings.size(); ++i) {
    out += strings[i];
    if (file.terminate_last_string || i + 1 < strings.size()) out += '\0';
  }
  return out;
}

}  // namespace zf::testing
