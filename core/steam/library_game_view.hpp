#pragma once
// One game of the library as views into what it was made from: the files'
// contents a LibraryRead holds, or a SteamGame. The join of manifests, play
// times, licences and appinfo is written once (view_of_app), and the JSON of
// a game once (append_game_json), whichever of the two the game comes from;
// SteamGame records are built from views (game_of).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/steam/library.hpp"

namespace zf::steam::library_detail {

// A game's developers or publishers: a SteamGame's names, or the NUL-joined
// text of the app-information map (for_each_joined). One of the two is empty.
struct NameList {
  std::span<const std::string> names;
  std::string_view joined;

  template <class Each>
  void for_each(Each&& each) const {
    for (const auto& name : names) each(std::string_view(name));
    for_each_joined(joined, each);
  }
};

// The members of SteamGame, as views.
struct GameView {
  std::uint32_t appid = 0;
  std::optional<std::string_view> name;
  std::optional<std::string_view> name_zh;
  std::optional<std::uint64_t> playtime_minutes;
  std::optional<std::string_view> last_played_at;
  std::optional<bool> installed;
  std::optional<std::string_view> cover_url;
  std::optional<bool> steam_owned;
  std::optional<std::string_view> app_type;
  std::optional<std::string_view> install_dir;
  std::optional<std::uint64_t> size_on_disk;
  std::optional<InstallState> install_state;
  std::optional<bool> family_shared;
  std::span<const std::uint16_t> genres;
  std::span<const std::uint16_t> features;
  NameList developers;
  NameList publishers;
  std::optional<std::string_view> release_date;
  std::optional<std::uint32_t> review_percent;
  std::optional<std::string_view> deck_status;
  std::optional<ChineseSupport> chinese_support;
  const std::filesystem::path* steamapps_folder = nullptr;
};

// The texts a view made from files points into that are not in the files:
// the dates, written out. Each view made with it is valid until the next.
struct GameScratch {
  std::optional<std::string> last_played_at;
  std::optional<std::string> release_date;
};

// The game of one of `read`'s apps.
GameView view_of_app(const LibraryRead& read, const LibraryRead::App& app, GameScratch& scratch);
// The game of a shortcut that is shown.
GameView view_of_shortcut(const Shortcut& shortcut, GameScratch& scratch);
// A SteamGame as a view (valid while the game is).
GameView view_of(const SteamGame& game);
// The SteamGame of a view, owning copies of its texts.
SteamGame game_of(const GameView& view);

// Appends the JSON object of `game`, members as to_json(SteamGame) gives them.
void append_game_json(std::string& out, const GameView& game);

}  // namespace zf::steam::library_detail
