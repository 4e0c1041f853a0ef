#include "desktop/src/lib/screenshot_route.hpp"

#include <fmt/format.h>

#include <charconv>
#include <optional>

#include "core/steam/screenshots.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"
#include "desktop/src/lib/steam_account_setting.hpp"
#include "desktop/src/lib/steam_root_setting.hpp"

namespace zf {
namespace {

// Screenshots are camera-sized; a file far past that is not one.
constexpr std::uint64_t kScreenshotFileCap = 64 * kMebibyte;

struct ScreenshotPath {
  std::uint32_t appid = 0;
  std::string key;
  bool thumbnail = false;
};

std::optional<ScreenshotPath> parse_path(std::string_view path) {
  if (!path.starts_with(kScreenshotRoutePrefix)) return std::nullopt;
  path.remove_prefix(kScreenshotRoutePrefix.size());
  ScreenshotPath out;
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view digits = path.substr(0, slash);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out.appid);
  if (error != std::errc{} || end != digits.data() + digits.size() || out.appid == 0) return std::nullopt;
  std::string_view rest = path.substr(slash + 1);
  constexpr std::string_view kThumbnail = "/thumbnail";
  if (rest.ends_with(kThumbnail)) {
    out.thumbnail = true;
    rest.remove_suffix(kThumbnail.size());
  }
  if (rest.empty() || rest.find('/') != std::string_view::npos) return std::nullopt;
  out.key = std::string(rest);
  return out;
}

std::string_view picture_type(std::string_view name) {
  const std::string lower = ascii_lower(name);
  if (lower.ends_with(".png")) return "image/png";
  if (lower.ends_with(".webp")) return "image/webp";
  return "image/jpeg";
}

ScreenshotReply not_found() {
  return ScreenshotReply{404, "text/plain; charset=utf-8", "Not Found", {{"Cache-Control", "no-store"}}};
}

}  // namespace

std::string screenshot_address(std::uint32_t appid, std::string_view key, bool thumbnail) {
  return fmt::format("{}{}/{}{}", kScreenshotRoutePrefix, appid, key, thumbnail ? "/thumbnail" : "");
}

ScreenshotReply screenshot_reply(std::string_view path) {
  const auto wanted = parse_path(path);
  if (!wanted) return not_found();
  const auto root = configured_steam_root();
  if (!root) return not_found();
  const std::filesystem::path steam_root = path_from_utf8(root->path);
  const auto account = shown_steam_account(steam_root);
  if (!account) return not_found();
  // Only a name the index gives this entry is opened, and only inside the
  // account's folder; nothing of the request becomes part of a path.
  for (const auto& shot : steam::read_screenshots(steam_root, *account, wanted->appid)) {
    if (shot.key != wanted->key) continue;
    const auto& name = wanted->thumbnail ? shot.thumbnail : std::optional<std::string>(shot.filename);
    if (!name) return not_found();
    const auto file = steam::screenshot_file(steam::screenshot_folder(steam_root, *account), *name);
    if (!file) return not_found();
    auto bytes = read_file_limited(*file, kScreenshotFileCap);
    if (!bytes) return not_found();
    return ScreenshotReply{200,
                           std::string(picture_type(*name)),
                           std::move(*bytes),
                           {{"Cache-Control", "private, no-store"}, {"X-Content-Type-Options", "nosniff"}}};
  }
  return not_found();
}

}  // namespace zf
