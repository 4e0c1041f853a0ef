#include "core/steam/appinfo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>

#include "core/util/utf8.hpp"

namespace zf::steam {
namespace {

using Byte = unsigned char;

std::uint32_t load_u32(const Byte* at) {
  std::uint32_t value;
  std::memcpy(&value, at, 4);
  return value;  // the file is little-endian, like every host we build for
}

std::uint64_t load_u64(const Byte* at) {
  std::uint64_t value;
  std::memcpy(&value, at, 8);
  return value;
}

// The first NUL in [at, end), or null. Most texts of the file are short, so
// eight bytes are tested at a time inline rather than calling memchr.
const Byte* find_nul(const Byte* at, const Byte* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  while (end - at >= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    const std::uint64_t zeros = (word - kOnes) & ~word & kHighs;
    if (zeros != 0) return at + (__builtin_ctzll(zeros) >> 3);
    at += 8;
  }
  for (; at < end; ++at) {
    if (*at == 0) return at;
  }
  return nullptr;
}

// A key index that no key of the file can have, for keys absent from the table.
constexpr std::uint64_t kNoKey = UINT64_MAX;

struct KeyIndices {
  std::uint64_t common = kNoKey;
  std::uint64_t name = kNoKey;
  std::uint64_t type = kNoKey;
  std::uint64_t schinese = kNoKey;
  std::uint64_t sc_schinese = kNoKey;
  std::uint64_t name_localized = kNoKey;
};

// Texts seen in one record, still pointing into the file buffer.
struct RecordTexts {
  bool has_common = false;
  std::optional<std::string_view> name;
  std::optional<std::string_view> type;
  std::optional<std::string_view> schinese;
  std::optional<std::string_view> sc_schinese;
  std::optional<std::string_view> localized_schinese;
  std::optional<std::string_view> localized_sc_schinese;
};

// Walks the binary KeyValues of one record. Every read is checked against
// `end_`, the end of the record: a walk that would leave the record fails.
class RecordWalker {
 public:
  RecordWalker(const Byte* begin, const Byte* end, const KeyIndices& keys) : at_(begin), end_(end), keys_(keys) {}

  // Reads the entries of the record's first section, from just after its key
  // index up to its end entry.
  bool walk_top(RecordTexts& texts) {
    for (;;) {
      if (at_ >= end_) return false;
      const Byte type = *at_++;
      if (type == 8) return true;
      std::uint32_t key;
      if (!read_key(key)) return false;
      if (type == 0 && key == keys_.common) {
        texts.has_common = true;
        if (!walk_common(texts)) return false;
      } else if (!skip_value(type)) {
        return false;
      }
    }
  }

 private:
  bool read_key(std::uint32_t& key) {
    if (end_ - at_ < 4) return false;
    key = load_u32(at_);
    at_ += 4;
    return true;
  }

  bool read_string(std::string_view& text) {
    const Byte* stop = find_nul(at_, end_);
    if (!stop) return false;
    text = std::string_view(reinterpret_cast<const char*>(at_), static_cast<size_t>(stop - at_));
    at_ = stop + 1;
    return true;
  }

  bool walk_common(RecordTexts& texts) {
    for (;;) {
      if (at_ >= end_) return false;
      const Byte type = *at_++;
      if (type == 8) return true;
      std::uint32_t key;
      if (!read_key(key)) return false;
      if (type == 1) {
        std::string_view text;
        if (!read_string(text)) return false;
        if (key == keys_.name) {
          texts.name = text;
        } else if (key == keys_.type) {
          texts.type = text;
        } else if (key == keys_.schinese) {
          texts.schinese = text;
        } else if (key == keys_.sc_schinese) {
          if (!texts.sc_schinese) texts.sc_schinese = text;
        }
      } else if (type == 0 && key == keys_.name_localized) {
        if (!walk_localized(texts)) return false;
      } else if (!skip_value(type)) {
        return false;
      }
    }
  }

  // The section of localised names inside "common"; only its two Chinese
  // texts are kept.
  bool walk_localized(RecordTexts& texts) {
    for (;;) {
      if (at_ >= end_) return false;
      const Byte type = *at_++;
      if (type == 8) return true;
      std::uint32_t key;
      if (!read_key(key)) return false;
      if (type == 1) {
        std::string_view text;
        if (!read_string(text)) return false;
        if (key == keys_.schinese) {
          texts.localized_schinese = text;
        } else if (key == keys_.sc_schinese) {
          if (!texts.localized_sc_schinese) texts.localized_sc_schinese = text;
        }
      } else if (!skip_value(type)) {
        return false;
      }
    }
  }

  // Skips the value of an entry whose type byte and key were consumed.
  bool skip_value(Byte type) {
    if (type == 0) return skip_section();
    return skip_scalar(type);
  }

  bool skip_scalar(Byte type) {
    const auto left = static_cast<size_t>(end_ - at_);
    switch (type) {
      case 1: {
        const Byte* nul = find_nul(at_, end_);
        if (!nul) return false;
        at_ = nul + 1;
        return true;
      }
      case 2:
      case 3:
      case 4:
      case 6:
        if (left < 4) return false;
        at_ += 4;
        return true;
      case 7:
      case 9:
        if (left < 8) return false;
        at_ += 8;
        return true;
      case 10:
        return true;
      case 5:
        return skip_wide_string();
      default:
        return false;
    }
  }

  // A wide string ends after the first pair of zero bytes; when that pair
  // starts at an odd distance from the value's start, the value ends one
  // byte later.
  bool skip_wide_string() {
    const Byte* start = at_;
    const Byte* scan = at_;
    while (end_ - scan >= 2) {
      if (scan[0] == 0 && scan[1] == 0) {
        const bool even = ((scan - start) % 2) == 0;
        const Byte* stop = scan + (even ? 2 : 3);
        if (stop > end_) return false;
        at_ = stop;
        return true;
      }
      ++scan;
    }
    return false;
  }

  // Skips a section whose type byte and key were consumed, up to and
  // including its end entry. Nesting is counted rather than recursed into, so
  // deep nesting costs no stack.
  bool skip_section() {
    std::size_t depth = 1;
    for (;;) {
      if (at_ >= end_) return false;
      const Byte type = *at_++;
      if (type == 8) {
        if (--depth == 0) return true;
        continue;
      }
      if (end_ - at_ < 4) return false;
      at_ += 4;
      if (type == 0) {
        ++depth;
      } else if (!skip_scalar(type)) {
        return false;
      }
    }
  }

  const Byte* at_;
  const Byte* end_;
  const KeyIndices& keys_;
};

// Cuts the key strings after the count and finds the indices of the wanted
// keys. None when the count does not match or a required key is missing.
std::optional<KeyIndices> read_key_table(const Byte* data, std::size_t size, std::uint64_t table_offset) {
  const std::size_t left = size - table_offset;
  const std::uint32_t declared = left >= 4 ? load_u32(data + table_offset) : 0;
  KeyIndices keys;
  std::uint64_t count = 0;
  std::size_t at = left >= 4 ? table_offset + 4 : size;
  auto assign_first = [](std::uint64_t& slot, std::uint64_t index) {
    if (slot == kNoKey) slot = index;
  };
  while (at < size) {
    const void* nul = std::memchr(data + at, 0, size - at);
    const std::size_t stop = nul ? static_cast<std::size_t>(static_cast<const Byte*>(nul) - data) : size;
    const std::string_view text(reinterpret_cast<const char*>(data + at), stop - at);
    if (text == "common") {
      assign_first(keys.common, count);
    } else if (text == "name") {
      assign_first(keys.name, count);
    } else if (text == "type") {
      assign_first(keys.type, count);
    } else if (text == "schinese") {
      assign_first(keys.schinese, count);
    } else if (text == "sc_schinese") {
      assign_first(keys.sc_schinese, count);
    } else if (text == "name_localized") {
      assign_first(keys.name_localized, count);
    }
    ++count;
    if (!nul) break;
    at = stop + 1;
  }
  if (count != declared) return std::nullopt;
  if (keys.common == kNoKey || keys.name == kNoKey || keys.type == kNoKey) return std::nullopt;
  return keys;
}

std::optional<std::string> to_text(const std::optional<std::string_view>& bytes) {
  if (!bytes) return std::nullopt;
  return utf8_lossy(*bytes);
}

}  // namespace

AppInfoMap parse_app_info(std::string_view bytes) {
  AppInfoMap map;
  const auto* data = reinterpret_cast<const Byte*>(bytes.data());
  const std::size_t size = bytes.size();
  if (size < 16) return map;
  if (load_u32(data) != kAppInfoMagic) return map;
  const std::uint64_t table_offset = load_u64(data + 8);
  if (table_offset == 0 || table_offset >= size) return map;
  const auto keys = read_key_table(data, size, table_offset);
  if (!keys) return map;

  // A rough guess of the number of apps saves rehashing on large files.
  map.reserve(static_cast<std::size_t>(table_offset / 1024));
  std::uint64_t at = 16;
  while (at + 68 <= table_offset) {
    const std::uint32_t appid = load_u32(data + at);
    if (appid == 0) break;
    const std::uint32_t record_size = load_u32(data + at + 4);
    if (record_size < 60) break;
    const std::uint64_t record_end = at + 8 + record_size;
    if (record_end > table_offset) break;
    const std::uint64_t data_start = at + 68;
    at = record_end;
    if (record_size == 60 || data[data_start] != 0) continue;
    // The first section's type byte and key index come before its entries.
    if (record_end - data_start < 5) continue;
    RecordTexts texts;
    RecordWalker walker(data + data_start + 5, data + record_end, *keys);
    if (!walker.walk_top(texts) || !texts.has_common) continue;
    AppInfoEntry entry;
    entry.name = to_text(texts.name);
    entry.app_type = to_text(texts.type);
    // Real files keep the Chinese name in "common"/"name_localized"; a
    // direct text in "common" still comes first.
    if (texts.schinese) {
      entry.name_zh = to_text(texts.schinese);
    } else if (texts.sc_schinese) {
      entry.name_zh = to_text(texts.sc_schinese);
    } else if (texts.localized_schinese) {
      entry.name_zh = to_text(texts.localized_schinese);
    } else {
      entry.name_zh = to_text(texts.localized_sc_schinese);
    }
    map.insert_or_assign(appid, std::move(entry));
  }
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

// Reads the whole file with one read into a buffer sized from its length
// (not zero-filled first) and walks that buffer in place. A mapping would save
// the copy but turns a file the client truncates meanwhile into a crash.
AppInfoMap read_and_parse(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    ::close(fd);
    return {};
  }
  const auto capacity = static_cast<std::size_t>(info.st_size);
  auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
  std::size_t filled = 0;
  while (filled < capacity) {
    const ssize_t got = ::read(fd, buffer.get() + filled, capacity - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return {};
    }
    if (got == 0) break;  // the file shrank meanwhile: parse what is there
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return parse_app_info(std::string_view(buffer.get(), filled));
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
  auto map = std::make_shared<const AppInfoMap>(read_and_parse(path));
  {
    std::lock_guard guard(cache.lock);
    cache.path = path;
    cache.stamp = stamp;
    cache.map = map;
  }
  return map;
}

}  // namespace zf::steam
