#include "core/steam/screenshots.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "core/steam/kv_file.hpp"
#include "core/steam/shortcuts.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"

namespace zf::steam {
namespace {

std::optional<std::string> forward_slashes(std::optional<std::string> text) {
  if (text) std::replace(text->begin(), text->end(), '\\', '/');
  return text;
}

// True when `inner` is `outer` or lies below it (both canonical).
bool is_inside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  auto a = outer.begin();
  auto b = inner.begin();
  for (; a != outer.end(); ++a, ++b) {
    if (b == inner.end() || *a != *b) return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint64_t> screenshot_game_ids(std::uint32_t appid) {
  if ((appid & 0x80000000u) == 0) return {appid};
  return {shortcut_game_id(appid), appid};
}

std::vector<Screenshot> screenshots_of(const KvDocument& index, std::uint64_t game_id) {
  std::vector<Screenshot> shots;
  // The document is the root "Screenshots" section's children.
  const KvValue* game = kv_get(index, std::to_string(game_id));
  if (!game || !game->object()) return shots;
  for (const auto& entry : *game->object()) {
    if (!entry.value.object()) continue;
    auto filename = forward_slashes(kv_nonempty_text(kv_get(&entry.value, "filename")));
    if (!filename) continue;
    Screenshot& shot = shots.emplace_back();
    shot.key = std::string(entry.key);
    shot.filename = std::move(*filename);
    shot.thumbnail = forward_slashes(kv_nonempty_text(kv_get(&entry.value, "thumbnail")));
    if (const auto width = kv_number(kv_get(&entry.value, "width"), UintWidth::Bits32); width && *width != 0) {
      shot.width = static_cast<std::uint32_t>(*width);
    }
    if (const auto height = kv_number(kv_get(&entry.value, "height"), UintWidth::Bits32); height && *height != 0) {
      shot.height = static_cast<std::uint32_t>(*height);
    }
    shot.created = kv_number(kv_get(&entry.value, "creation"), UintWidth::Bits64).value_or(0);
    shot.caption = kv_nonempty_text(kv_get(&entry.value, "caption"));
  }
  return shots;
}

std::filesystem::path screenshot_folder(const std::filesystem::path& steam_root, std::uint32_t account) {
  return steam_root / "userdata" / std::to_string(account) / "760" / "remote";
}

std::optional<std::filesystem::path> screenshot_file(const std::filesystem::path& folder, const std::string& relative) {
  const std::filesystem::path name = path_from_utf8(relative);
  if (relative.empty() || name.has_root_path()) return std::nullopt;
  std::error_code error;
  const auto base = std::filesystem::canonical(folder, error);
  if (error) return std::nullopt;
  const auto file = std::filesystem::canonical(base / name, error);
  if (error || !is_inside(file, base) || file == base) return std::nullopt;
  if (!is_readable_regular_file(file)) return std::nullopt;
  return file;
}

Expected<std::filesystem::path, ScreenshotFolderError> game_screenshot_folder(const std::filesystem::path& steam_root,
                                                                               std::uint32_t account,
                                                                               std::uint64_t game_id) {
  const std::filesystem::path folder = screenshot_folder(steam_root, account) / std::to_string(game_id) / "screenshots";
  if (!is_directory_at(folder)) return make_unexpected(ScreenshotFolderError::Missing);
  std::error_code error;
  const auto base = std::filesystem::canonical(screenshot_folder(steam_root, account), error);
  const auto real = error ? std::filesystem::path() : std::filesystem::canonical(folder, error);
  if (error) return make_unexpected(ScreenshotFolderError::Missing);
  if (!is_inside(real, base) || real == base) return make_unexpected(ScreenshotFolderError::LeadsOutside);
  return real;
}

std::vector<Screenshot> read_screenshots(const std::filesystem::path& steam_root, std::uint32_t account,
                                         std::uint32_t appid) {
  const auto index = read_kv_file(steam_root / "userdata" / std::to_string(account) / "760" / "screenshots.vdf");
  if (!index) return {};
  std::vector<Screenshot> shots;
  const std::vector<std::uint64_t> game_ids = screenshot_game_ids(appid);
  for (std::size_t i = 0; i < game_ids.size(); ++i) {
    for (auto& shot : screenshots_of(*index, game_ids[i])) {
      // Both sections number their entries from 0.
      if (i > 0) shot.key = fmt::format("{}-{}", game_ids[i], shot.key);
      shots.push_back(std::move(shot));
    }
  }
  const auto folder = screenshot_folder(steam_root, account);
  std::erase_if(shots, [&](const Screenshot& shot) { return !screenshot_file(folder, shot.filename); });
  for (auto& shot : shots) {
    if (shot.thumbnail && !screenshot_file(folder, *shot.thumbnail)) shot.thumbnail.reset();
  }
  return shots;
}

}  // namespace zf::steam
