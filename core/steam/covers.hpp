#pragma once
// Cover pictures the Steam client already keeps on disk, so that the poster
// wall needs no network for them. For one app the index looks, in this order,
// for:
//   1. the cover the user chose in Steam: userdata/<account>/config/grid/
//      <appid>p.png or <appid>p.jpg (a non-Steam shortcut's under its own
//      appid), of the account the library shows: the chosen one, else the
//      one pick_login_account chooses;
//   2. appcache/librarycache/<appid>/library_600x900.jpg, the newest
//      <appid>/<folder>/library_600x900.jpg one level deeper (clients since
//      2024), then <appid>_library_600x900.jpg (older clients);
//   3. the same three places for header.jpg.
// Only regular files whose real path (links and ".." resolved) lies inside the
// real grid folder or the real library cache are ever answered.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zf::steam {

// The appid of a cover request: 1 to 10 ASCII digits without a leading zero,
// from 1 to 4294967295. Anything else (signs, dots, slashes, blanks) is none.
std::optional<std::uint32_t> parse_cover_appid(std::string_view text);

// "image/jpeg", "image/png", "image/webp" or "image/gif" from the first
// bytes of a picture; none for anything else.
std::optional<std::string_view> picture_content_type(std::string_view bytes);

class CoverIndex {
 public:
  // Resolves the real paths of the grid folder of `account` (none: no grid
  // folder) and of the library cache under `steam_root`. Folders that do not
  // exist are left out.
  CoverIndex(const std::filesystem::path& steam_root, std::optional<std::uint32_t> account);

  // The picture file for `appid`, or none. Each appid is looked up once; the
  // answer (also a miss) is kept for the life of the index. Safe to call
  // from several threads; the lock is not held while the disk is asked.
  std::optional<std::filesystem::path> find(std::uint32_t appid) const;

 private:
  std::optional<std::filesystem::path> look_up(std::uint32_t appid) const;
  // `candidate` itself when its real path is a regular file inside `folder`.
  static std::optional<std::filesystem::path> accept(const std::filesystem::path& candidate,
                                                     const std::filesystem::path& folder);

  std::optional<std::filesystem::path> grid_;   // real path of the grid folder
  std::optional<std::filesystem::path> cache_;  // real path of the library cache
  mutable std::mutex lock_;
  mutable std::unordered_map<std::uint32_t, std::optional<std::filesystem::path>> found_;
};

// The process-wide index of `steam_root` for `account`, the account whose grid
// folder is read (none: the login account of that root, as scan_library
// chooses it). One index per root, created on first use; it lives until
// refresh_cover_index drops it or another account is asked for, which builds
// a new index in its place, so a change of the chosen account shows at the
// next look-up.
std::shared_ptr<const CoverIndex> cover_index(const std::filesystem::path& steam_root,
                                              std::optional<std::uint32_t> account = std::nullopt);

// Drops the index of `steam_root`, so that the next look-up sees the folders
// anew. The library command calls it on every scan.
void refresh_cover_index(const std::filesystem::path& steam_root);

struct CoverPicture {
  std::string bytes;
  std::string_view content_type;
  // Changes whenever the file's size or modification time does.
  std::string etag;
};

// Pictures larger than this are not served.
inline constexpr std::uint64_t kCoverSizeLimit = 16u << 20;

// Reads a picture found by the index; none when it is gone, unreadable,
// larger than kCoverSizeLimit or not a picture of a known type.
std::optional<CoverPicture> read_cover_picture(const std::filesystem::path& path);

}  // namespace zf::steam
