#include "core/steam/appinfo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "core/steam/appinfo_records.hpp"

namespace zf::steam {

using appinfo_detail::kHeaderSize;
using appinfo_detail::RecordStream;

AppInfoMap parse_app_info(std::string_view bytes) {
  AppInfoMap map;
  const auto table_offset = appinfo_detail::key_table_offset(bytes, bytes.size());
  if (!table_offset) return map;
  const auto keys = appinfo_detail::read_key_table(bytes.substr(*table_offset));
  if (!keys) return map;
  RecordStream records(*keys, *table_offset, map);
  // Every record ends before the key table, so one window holds them all.
  records.feed(bytes.substr(records.next_offset()), records.next_offset());
  return map;
}

namespace {

// The one platform-specific part of the reader: a file opened for reading at
// given offsets. POSIX here; another platform only needs these three members.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat info {};
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
      size_ = static_cast<std::uint64_t>(info.st_size);
#ifdef POSIX_FADV_SEQUENTIAL
      // Doubles the read-ahead when the file is not in the page cache.
      ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    }
  }
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // The length when opened; 0 when the file could not be opened or is not a
  // regular file.
  std::uint64_t size() const { return size_; }

  // Reads up to `length` bytes at `offset`; fewer only where the file ends.
  // None on a read error.
  std::optional<std::size_t> read_at(std::uint64_t offset, char* into, std::size_t length) const {
    std::size_t filled = 0;
    while (filled < length) {
      const ssize_t got = ::pread(fd_, into + filled, length - filled, static_cast<off_t>(offset + filled));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return std::nullopt;
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
    }
    return filled;
  }

 private:
  int fd_;
  std::uint64_t size_ = 0;
};

// A buffer that is not zero-filled on allocation and only grows.
class ReadBuffer {
 public:
  char* reserve(std::size_t length) {
    if (length > capacity_) {
      data_ = std::make_unique_for_overwrite<char[]>(length);
      capacity_ = length;
    }
    return data_.get();
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
};

}  // namespace

namespace appinfo_detail {

// Reads the file a window at a time rather than whole: the header, the key
// table at the end, then the records in windows of `window_bytes` (or one
// record, when a record is larger). Each window is walked while it is still
// in the processor's cache, and no buffer the size of the file is allocated,
// whose page faults cost more than the copy itself. A memory mapping would
// save the copy too, but a file the client truncates meanwhile would then
// crash the process; reads only ever see a shorter file, and a file that
// ends early gives the records read so far.
AppInfoMap read_app_info_file(const std::filesystem::path& path, std::size_t window_bytes) {
  const ReadOnlyFile file(path);
  const std::uint64_t size = file.size();
  char header[kHeaderSize];
  if (size < kHeaderSize || file.read_at(0, header, kHeaderSize) != kHeaderSize) return {};
  const auto table_offset = key_table_offset(std::string_view(header, kHeaderSize), size);
  if (!table_offset) return {};

  ReadBuffer buffer;
  char* table = buffer.reserve(static_cast<std::size_t>(size - *table_offset));
  const auto table_read = file.read_at(*table_offset, table, static_cast<std::size_t>(size - *table_offset));
  if (!table_read) return {};
  const auto keys = read_key_table(std::string_view(table, *table_read));
  if (!keys) return {};

  AppInfoMap map;
  RecordStream records(*keys, *table_offset, map);
  while (!records.done()) {
    const std::uint64_t start = records.next_offset();
    const auto length = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>(window_bytes, records.bytes_wanted()), *table_offset - start));
    char* window = buffer.reserve(length);
    const auto got = file.read_at(start, window, length);
    if (!got) return {};
    if (*got < records.bytes_wanted()) break;  // the file ended early
    records.feed(std::string_view(window, *got), start);
  }
  return map;
}

}  // namespace appinfo_detail

namespace {

// Large enough that read calls are few, small enough to stay in the cache.
constexpr std::size_t kWindowBytes = 256 * 1024;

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
  auto map = std::make_shared<const AppInfoMap>(appinfo_detail::read_app_info_file(path, kWindowBytes));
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
