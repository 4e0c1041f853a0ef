#include "core/steam/appinfo_records.hpp"

// The record frames between the header and the key table: each record's app
// id and size are checked against the records' end before its data is handed
// to read_record (appinfo_facts.cpp).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/steam/appinfo_format.hpp"

namespace zf::steam::appinfo_detail {
namespace {

// A record is its app id, its size (of what follows), then 40 (0x27) or 60
// bytes of state, hashes and change number, then the data.
constexpr std::uint64_t kRecordHead = 8;

// Average record size of real files, to guess the app count from the file;
// a rough guess saves most rehashing.
constexpr std::uint64_t kTypicalRecordBytes = 1024;

}  // namespace

RecordFramer::RecordFramer(std::uint64_t begin, std::uint64_t end, std::uint32_t record_fixed)
    : table_offset_(end), record_fixed_(record_fixed), next_(begin) {
  done_ = next_ + kRecordHead + record_fixed_ > table_offset_;
}

std::size_t RecordFramer::frame(std::string_view window, const KeyIndices* keys, AppInfoMap* map) {
  const auto* base = reinterpret_cast<const Byte*>(window.data());
  const std::uint64_t size = window.size();
  std::uint64_t at = 0;  // in the window
  while (!done_) {
    if (size - at < kRecordHead) {
      wanted_ = kRecordHead;
      break;
    }
    const std::uint32_t appid = load_u32(base + at);
    const std::uint32_t record_size = load_u32(base + at + 4);
    const std::uint64_t record_end = next_ + kRecordHead + record_size;
    if (appid == 0 || record_size < record_fixed_ || record_end > table_offset_) {
      done_ = true;
      break;
    }
    if (size - at < kRecordHead + record_size) {
      wanted_ = kRecordHead + record_size;
      break;
    }
    if (keys && map) {
      read_record(appid, base + at + kRecordHead + record_fixed_, base + at + kRecordHead + record_size, *keys, *map);
    }
    at += kRecordHead + record_size;
    next_ = record_end;
    done_ = next_ + kRecordHead + record_fixed_ > table_offset_;
  }
  return static_cast<std::size_t>(at);
}

void reserve_for_records(AppInfoMap& map, std::uint64_t record_bytes) {
  // About 64 bytes of kept texts (names, types, companies) and 12 ids per
  // record; parse_app_info shrinks the map when it is done, the file reader
  // leaves the unwritten room as it is.
  const auto records = static_cast<std::size_t>(record_bytes / kTypicalRecordBytes);
  map.reserve(records, records * 64, records * 12);
}

void read_records(std::string_view records, const KeyIndices& keys, AppInfoMap& map) {
  const auto* base = reinterpret_cast<const Byte*>(records.data());
  const std::uint64_t size = records.size();
  const std::uint64_t fixed = keys.record_fixed;
  std::uint64_t at = 0;
  // The framer has checked every header; only the bounds are checked again.
  while (size - at >= kRecordHead + fixed) {
    const std::uint32_t appid = load_u32(base + at);
    const std::uint32_t record_size = load_u32(base + at + 4);
    if (record_size < fixed || size - at - kRecordHead < record_size) break;
    const Byte* data = base + at + kRecordHead + fixed;
    read_record(appid, data, base + at + kRecordHead + record_size, keys, map);
    at += kRecordHead + record_size;
  }
}

}  // namespace zf::steam::appinfo_detail
