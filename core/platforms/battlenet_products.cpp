#include "core/platforms/battlenet_products.hpp"

#include <fmt/format.h>

#include <unordered_set>

#include "core/platforms/launcher_folders.hpp"
#include "core/platforms/protobuf_wire.hpp"
#include "core/util/file.hpp"
#include "core/util/path_text.hpp"
#include "core/util/utf8.hpp"

namespace zf::platforms {

namespace {

struct Install {
  std::string_view product_code;
  std::string_view install_path;
  bool installed = false;
};

// The first Bytes field `number` of `message`, or none (also for a
// malformed message).
std::optional<std::string_view> bytes_field(std::string_view message, std::uint32_t number) {
  WireReader reader(message);
  while (auto field = reader.next()) {
    if (field->number == number && field->type == WireType::Bytes) return field->bytes;
  }
  return std::nullopt;
}

std::optional<Install> install_of(std::string_view message) {
  Install install;
  WireReader reader(message);
  while (auto field = reader.next()) {
    if (field->type != WireType::Bytes) continue;
    if (field->number == 2) {
      install.product_code = field->bytes;
    } else if (field->number == 3) {
      install.install_path = bytes_field(field->bytes, 1).value_or("");
    } else if (field->number == 4) {
      const auto base = bytes_field(field->bytes, 1);
      if (!base) continue;
      WireReader state(*base);
      while (auto flag = state.next()) {
        if (flag->number == 1 && flag->type == WireType::Varint) install.installed = flag->integer != 0;
      }
    }
  }
  if (reader.failed()) return std::nullopt;
  return install;
}

// Product codes of Battle.net's games as the agent writes them, with the
// games' names. Codes that are not here are shown as they are.
struct Product {
  std::string_view code;
  std::string_view name;
};
constexpr Product kProducts[] = {
    {"anbs", "Diablo Immortal"},
    {"auks", "Call of Duty"},
    {"d3", "Diablo III"},
    {"fenris", "Diablo IV"},
    {"fore", "Call of Duty: Vanguard"},
    {"gryphon", "Warcraft Rumble"},
    {"hero", "Heroes of the Storm"},
    {"hs_beta", "Hearthstone"},
    {"lazr", "Call of Duty: Modern Warfare 2 Campaign Remastered"},
    {"odin", "Call of Duty: Modern Warfare"},
    {"osi", "Diablo II: Resurrected"},
    {"pro", "Overwatch 2"},
    {"rtro", "Blizzard Arcade Collection"},
    {"s1", "StarCraft"},
    {"s2", "StarCraft II"},
    {"viper", "Call of Duty: Black Ops 4"},
    {"w3", "Warcraft III: Reforged"},
    {"wlby", "Crash Bandicoot 4: It's About Time"},
    {"wow", "World of Warcraft"},
    {"wow_classic", "World of Warcraft Classic"},
    {"wow_classic_era", "World of Warcraft Classic Era"},
    {"zeus", "Call of Duty: Black Ops Cold War"},
};

}  // namespace

std::optional<std::string_view> battlenet_product_name(std::string_view product_code) {
  for (const Product& product : kProducts) {
    if (product.code == product_code) return product.name;
  }
  return std::nullopt;
}

std::optional<std::vector<PlatformGame>> battlenet_games_from_product_db(std::string_view bytes) {
  std::vector<PlatformGame> games;
  std::unordered_set<std::string_view> seen;
  WireReader reader(bytes);
  while (auto field = reader.next()) {
    if (field->number != 1 || field->type != WireType::Bytes) continue;
    const auto install = install_of(field->bytes);
    if (!install) return std::nullopt;
    const std::string_view code = install->product_code;
    // The agent and the desktop client list themselves among the installs.
    if (code.empty() || code == "agent" || code == "bna" || !is_valid_utf8(code) || !seen.insert(code).second) continue;
    PlatformGame game;
    game.source = "battlenet";
    game.source_id = code;
    game.media_key = make_media_key(game.source, game.source_id);
    game.title = battlenet_product_name(code).value_or(code);
    game.owned = true;
    if (install->installed) {
      game.install = LauncherInstall{Launcher::Battlenet, "", "", std::string(code)};
      if (!install->install_path.empty() && is_valid_utf8(install->install_path)) {
        game.install_dir = path_from_utf8(install->install_path);
      }
    }
    games.push_back(std::move(game));
  }
  if (reader.failed()) return std::nullopt;
  return games;
}

SourceBatch read_battlenet_product_db(const std::filesystem::path& product_db) {
  SourceBatch batch;
  if (!is_regular_file_at(product_db)) return batch;
  auto bytes = read_file_limited(product_db, kBattlenetFileCap);
  std::optional<std::vector<PlatformGame>> games;
  if (bytes) games = battlenet_games_from_product_db(*bytes);
  if (!games) {
    batch.note = "Battle.net：安装记录读不了或已损坏，这次没有列出它的游戏。";
    batch.note_detail = bytes ? path_to_utf8(product_db) : fmt::format("{}：{}", path_to_utf8(product_db), bytes.error().message);
    batch.note_kind = NoteKind::Warning;
    return batch;
  }
  batch.games = std::move(*games);
  batch.note = fmt::format("Battle.net：本机装了 {} 个游戏", batch.games.size());
  batch.note_detail = fmt::format("安装记录 {}", path_to_utf8(product_db));
  return batch;
}

SourceBatch read_battlenet_products() {
  const auto program_data = program_data_dir();
  if (!program_data) return {};
  return read_battlenet_product_db(*program_data / "Battle.net" / "Agent" / "product.db");
}

}  // namespace zf::platforms
