#include "desktop/src/lib/launcher_cover_route.hpp"

#include <map>
#include <mutex>

#include "core/platforms/lutris_library.hpp"
#include "core/steam/covers.hpp"
#include "core/util/file.hpp"

namespace zf {
namespace {

struct CoverPlace {
  std::filesystem::path folder;
  std::filesystem::path file;
};

// The covers of the last platform assembly by media key: process-wide,
// replaced whole by each assembly and kept until exit. The lock guards only
// the map, never a file read.
struct CoverIndex {
  std::mutex lock;
  std::map<std::string, CoverPlace, std::less<>> places;
};

CoverIndex& index() {
  static auto* instance = new CoverIndex;  // never destroyed: used until exit
  return *instance;
}

constexpr char kHexDigits[] = "0123456789abcdef";

std::optional<std::string> media_key_of(std::string_view hex) {
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::string key;
  key.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const char* high = std::char_traits<char>::find(kHexDigits, 16, hex[i]);
    const char* low = std::char_traits<char>::find(kHexDigits, 16, hex[i + 1]);
    if (high == nullptr || low == nullptr) return std::nullopt;
    key += static_cast<char>((high - kHexDigits) * 16 + (low - kHexDigits));
  }
  return key;
}

LauncherCoverReply not_found() {
  return LauncherCoverReply{404, "text/plain; charset=utf-8", "Not Found", {{"Cache-Control", "no-store"}}};
}

}  // namespace

std::string launcher_cover_address(std::string_view media_key) {
  std::string address(kLauncherCoverRoutePrefix);
  for (const char c : media_key) {
    const auto byte = static_cast<unsigned char>(c);
    address += kHexDigits[byte >> 4];
    address += kHexDigits[byte & 0xF];
  }
  return address;
}

void publish_launcher_covers(std::vector<platforms::PlatformGame>& games) {
  std::map<std::string, CoverPlace, std::less<>> places;
  for (platforms::PlatformGame& game : games) {
    if (!game.cover_file || !game.cover_folder) continue;
    places.insert_or_assign(game.media_key, CoverPlace{*game.cover_folder, *game.cover_file});
    if (!game.cover_url) game.cover_url = launcher_cover_address(game.media_key);
  }
  CoverIndex& covers = index();
  std::lock_guard guard(covers.lock);
  covers.places = std::move(places);
}

LauncherCoverReply launcher_cover_reply(std::string_view path) {
  if (!path.starts_with(kLauncherCoverRoutePrefix)) return not_found();
  const auto key = media_key_of(path.substr(kLauncherCoverRoutePrefix.size()));
  if (!key) return not_found();
  std::optional<CoverPlace> place;
  {
    CoverIndex& covers = index();
    std::lock_guard guard(covers.lock);
    const auto found = covers.places.find(*key);
    if (found != covers.places.end()) place = found->second;
  }
  if (!place) return not_found();
  // Checked again now: the folder may have changed since the reader looked.
  const auto file = platforms::lutris_cover_file(place->folder, place->file.filename());
  if (!file || *file != place->file) return not_found();
  auto bytes = read_file_limited(*file, steam::kCoverSizeLimit);
  if (!bytes) return not_found();
  const auto type = steam::picture_content_type(*bytes);
  if (!type) return not_found();
  return LauncherCoverReply{200,
                            std::string(*type),
                            std::move(*bytes),
                            {{"Cache-Control", "private, no-store"}, {"X-Content-Type-Options", "nosniff"}}};
}

}  // namespace zf
