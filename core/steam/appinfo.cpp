#include "core/steam/appinfo.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "core/steam/appinfo_records.hpp"

namespace zf::steam {

AppInfoMap parse_app_info(std::string_view bytes) {
  using namespace appinfo_detail;
  AppInfoMap map;
  const auto layout = app_info_layout(bytes, bytes.size());
  if (!layout) return map;
  const auto keys = layout->has_key_table() ? read_key_table(bytes.substr(layout->records_end))
                                            : std::optional<KeyIndices>(inline_key_indices(layout->magic));
  if (!keys) return map;
  reserve_for_records(map, layout->records_end - layout->records_begin);
  // Every record ends before the key table, so the bytes after the header
  // hold them all; each is read as it is framed.
  RecordFramer framer(layout->records_begin, layout->records_end, keys->record_fixed);
  framer.frame(bytes.substr(framer.next_offset(), layout->records_end - framer.next_offset()), &*keys, &map);
  map.shrink_to_fit();
  return map;
}

namespace {

struct FileStamp {
  std::uint64_t mtime = 0;
  std::uint64_t size = 0;
  bool operator==(const FileStamp&) const = default;
};

// The process-wide cache of the last reading. Created on first use and never
// destroyed (commands may still run while the process exits); every access
// holds `lock`, which is never held while the file is read or parsed.
// Besides the modification second and size, the reading remembers the file's
// path, so that another Steam root with a file of the same stamp is not
// answered from this one.
struct AppInfoCache {
  std::mutex lock;
  std::filesystem::path path;
  std::optional<FileStamp> stamp;
  SharedAppInfoMap map;
};

AppInfoCache& app_info_cache() {
  static auto* cache = new AppInfoCache();
  return *cache;
}

std::optional<FileStamp> stamp_of(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  const auto written = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  const auto system_time = std::chrono::file_clock::to_sys(written);
  const auto seconds = std::chrono::floor<std::chrono::seconds>(system_time).time_since_epoch().count();
  return FileStamp{seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0, static_cast<std::uint64_t>(size)};
}

}  // namespace

SharedAppInfoMap load_app_info(const std::filesystem::path& steam_root) {
  const auto path = steam_root / "appcache" / "appinfo.vdf";
  const auto stamp = stamp_of(path);
  if (!stamp) return std::make_shared<const AppInfoMap>();
  auto& cache = app_info_cache();
  {
    std::lock_guard guard(cache.lock);
    if (cache.map && cache.stamp == stamp && cache.path == path) return cache.map;
  }
  auto map = std::make_shared<const AppInfoMap>(appinfo_detail::read_app_info_file(path, appinfo_detail::kWindowBytes));
  SharedAppInfoMap replaced;  // freed after the lock is released
  {
    std::lock_guard guard(cache.lock);
    cache.path = path;
    cache.stamp = stamp;
    replaced = std::exchange(cache.map, map);
  }
  return map;
}

}  // namespace zf::steam
