#include "core/steam/covers.hpp"

#include <fmt/format.h>

#include <array>
#include <map>

#include "core/steam/library.hpp"
#include "core/util/file.hpp"

namespace zf::steam {
namespace fs = std::filesystem;
namespace {

// A picture folder holds a few entries per app; a folder with far more
// sub-folders than that is not walked to the end.
constexpr int kSubfolderLimit = 64;
// Remembered answers per index; past this many the memory starts afresh
// (only a client asking for arbitrary appids gets there).
constexpr std::size_t kRememberedLimit = 200'000;

std::optional<fs::path> real_folder(const fs::path& folder) {
  std::error_code error;
  fs::path real = fs::canonical(folder, error);
  if (error || !fs::is_directory(real, error) || error) return std::nullopt;
  return real;
}

// True when `path` is `folder` or lies below it; both are real paths.
bool lies_inside(const fs::path& path, const fs::path& folder) {
  auto inner = path.begin();
  for (auto outer = folder.begin(); outer != folder.end(); ++outer, ++inner) {
    if (outer->empty()) continue;  // the empty element after a trailing separator
    if (inner == path.end() || *inner != *outer) return false;
  }
  return true;
}

// An index with the account it was asked for (none: the login account).
struct KeptIndex {
  std::optional<std::uint32_t> asked;
  std::shared_ptr<const CoverIndex> index;
};

// Process-wide indexes, one per Steam root; created on first use and kept
// until the library command refreshes them or another account is asked for.
// The lock guards only the map.
struct IndexRegistry {
  std::mutex lock;
  std::map<fs::path, KeptIndex> indexes;
};

IndexRegistry& registry() {
  static auto* instance = new IndexRegistry;  // never destroyed: used until exit
  return *instance;
}

}  // namespace

std::optional<std::uint32_t> parse_cover_appid(std::string_view text) {
  if (text.empty() || text.size() > 10 || text.front() == '0') return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::string_view> picture_content_type(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
  if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "image/webp";
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "image/gif";
  return std::nullopt;
}

CoverIndex::CoverIndex(const fs::path& steam_root, std::optional<std::uint32_t> account) {
  if (account) grid_ = real_folder(steam_root / "userdata" / std::to_string(*account) / "config" / "grid");
  cache_ = real_folder(steam_root / "appcache" / "librarycache");
}

std::optional<fs::path> CoverIndex::find(std::uint32_t appid) const {
  {
    std::lock_guard guard(lock_);
    if (const auto known = found_.find(appid); known != found_.end()) return known->second;
  }
  auto result = look_up(appid);
  std::lock_guard guard(lock_);
  if (found_.size() >= kRememberedLimit) found_.clear();
  return found_.try_emplace(appid, std::move(result)).first->second;
}

std::optional<fs::path> CoverIndex::accept(const fs::path& candidate, const fs::path& folder) {
  std::error_code error;
  const fs::path real = fs::canonical(candidate, error);
  if (error || !lies_inside(real, folder)) return std::nullopt;
  if (!fs::is_regular_file(real, error) || error) return std::nullopt;
  return real;
}

std::optional<fs::path> CoverIndex::look_up(std::uint32_t appid) const {
  const std::string id = std::to_string(appid);
  if (grid_) {
    for (const char* extension : {"png", "jpg"}) {
      if (auto file = accept(*grid_ / fmt::format("{}p.{}", id, extension), *grid_)) return file;
    }
  }
  if (!cache_) return std::nullopt;
  const fs::path app_folder = *cache_ / id;
  std::error_code error;
  const bool has_app_folder = fs::is_directory(app_folder, error);
  for (const char* name : {"library_600x900.jpg", "header.jpg"}) {
    if (has_app_folder) {
      if (auto file = accept(app_folder / name, *cache_)) return file;
      // One level deeper, the newest copy wins.
      std::optional<fs::path> newest;
      fs::file_time_type newest_time{};
      int seen = 0;
      for (fs::directory_iterator entry(app_folder, error), end; !error && entry != end && seen < kSubfolderLimit;
           entry.increment(error), ++seen) {
        if (!entry->is_directory(error)) continue;
        auto file = accept(entry->path() / name, *cache_);
        if (!file) continue;
        const auto time = fs::last_write_time(*file, error);
        if (error) continue;
        if (!newest || time > newest_time) {
          newest = std::move(file);
          newest_time = time;
        }
      }
      if (newest) return newest;
    }
    if (auto file = accept(*cache_ / fmt::format("{}_{}", id, name), *cache_)) return file;
  }
  return std::nullopt;
}

std::shared_ptr<const CoverIndex> cover_index(const fs::path& steam_root, std::optional<std::uint32_t> account) {
  auto& shared = registry();
  {
    std::lock_guard guard(shared.lock);
    const auto known = shared.indexes.find(steam_root);
    if (known != shared.indexes.end() && known->second.asked == account) return known->second.index;
  }
  // Built outside the lock: it may read the login-user file, and it resolves
  // paths. Of two builds for the same account the first one kept wins; a
  // build for another account replaces the kept one.
  auto index = std::make_shared<const CoverIndex>(steam_root, account ? account : pick_login_account(steam_root));
  std::lock_guard guard(shared.lock);
  auto& kept = shared.indexes[steam_root];
  if (!kept.index || kept.asked != account) kept = KeptIndex{account, std::move(index)};
  return kept.index;
}

void refresh_cover_index(const fs::path& steam_root) {
  auto& shared = registry();
  std::lock_guard guard(shared.lock);
  shared.indexes.erase(steam_root);
}

std::optional<CoverPicture> read_cover_picture(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error) || error) return std::nullopt;
  const auto modified = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  auto bytes = read_file_limited(path, kCoverSizeLimit);
  if (!bytes) return std::nullopt;
  const auto type = picture_content_type(*bytes);
  if (!type) return std::nullopt;
  std::string etag = fmt::format("\"{:x}-{:x}\"", bytes->size(),
                                 static_cast<std::uint64_t>(modified.time_since_epoch().count()));
  return CoverPicture{std::move(*bytes), *type, std::move(etag)};
}

}  // namespace zf::steam
