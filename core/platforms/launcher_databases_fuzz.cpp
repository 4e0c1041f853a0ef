// The readers of the other launchers' files on arbitrary bytes: the bytes as
// a database for each SQLite reader (Lutris, itch, GOG GALAXY, Amazon Games),
// as Battle.net's product.db, as each of Heroic's JSON files, as a
// .GamingRoot file and as an Xbox game's configuration and manifest. Each must
// give records (or nothing) without crashing, every record carrying a media
// key of its source; the user's marks (Lutris's categories, GOG GALAXY's tags
// and hidden flags, read with the rest) name the launcher they came from and
// hold no blank tag, and a cover a pure reader names is one plain file name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/platforms/amazon_games.hpp"
#include "core/platforms/battlenet_products.hpp"
#include "core/platforms/gog_galaxy.hpp"
#include "core/platforms/heroic_stores.hpp"
#include "core/platforms/itch_caves.hpp"
#include "core/platforms/lutris_library.hpp"
#include "core/platforms/xbox_installs.hpp"

namespace {

using namespace zf::platforms;

void check_keys(const std::vector<PlatformGame>& games) {
  for (const PlatformGame& game : games) {
    if (game.source.empty() || game.source_id.empty() || game.media_key != make_media_key(game.source, game.source_id)) {
      __builtin_trap();
    }
    if (game.install && game.install->app_name.empty()) __builtin_trap();
    if ((game.favorite || game.hidden || !game.tags.empty()) && game.marks_by.empty()) __builtin_trap();
    for (const std::string& tag : game.tags) {
      if (tag.empty()) __builtin_trap();
    }
    if (game.cover_file && (game.cover_file->has_parent_path() || game.cover_file->filename() == "..")) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto tables = read_sqlite_bytes(bytes, lutris_tables())) check_keys(lutris_games_from_tables(*tables));
  if (auto tables = read_sqlite_bytes(bytes, itch_tables())) check_keys(itch_games_from_tables(*tables));
  if (auto tables = read_sqlite_bytes(bytes, gog_galaxy_tables())) check_keys(gog_galaxy_games_from_tables(*tables).games);
  if (auto tables = read_sqlite_bytes(bytes, amazon_games_tables())) check_keys(amazon_games_from_tables(*tables));
  if (auto games = battlenet_games_from_product_db(bytes)) check_keys(*games);
  const std::string text(bytes);
  check_keys(heroic_store_games({text, text, text, text, text}));
  if (auto folders = parse_gaming_root(bytes)) {
    for (const std::string& folder : *folders) {
      if (folder.empty()) __builtin_trap();
    }
  }
  if (auto game = parse_xbox_game(text, text)) check_keys({xbox_game_record(*game, "D:/XboxGames/x")});
  return 0;
}
