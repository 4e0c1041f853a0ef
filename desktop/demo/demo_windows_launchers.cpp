#include "desktop/demo/demo_windows_launchers.hpp"

#include <fmt/format.h>

#include <string_view>
#include <vector>

#include "core/platforms/launcher_file_writers.hpp"
#include "core/platforms/launcher_schemas.hpp"
#include "core/util/json.hpp"
#include "core/util/path_text.hpp"
#include "desktop/demo/demo_files.hpp"

namespace zf::demo {
namespace {
namespace fs = std::filesystem;
namespace writers = platforms::writers;

// The install folders the records name: named under the final location,
// written under the output folder.
class Installs {
 public:
  Installs(const fs::path& out_dir, const fs::path& final_dir)
      : out_(out_dir / "launchers" / "Games"), final_(final_dir / "launchers" / "Games") {}

  // The final path of the folder `launcher`/`name` of the games folder,
  // which write() makes.
  std::string folder(std::string_view launcher, std::string_view name) {
    const fs::path relative = path_from_utf8(launcher) / path_from_utf8(name);
    written_.push_back(out_ / relative);
    return path_to_utf8(final_ / relative);
  }

  // Each folder with a small file in it, so that opening it shows something.
  Expected<void, std::string> write() const {
    for (const fs::path& folder : written_) {
      auto done = write_demo_file(folder / "zenfold-demo.txt",
                                  "禅叠馆演示机里的一个安装目录。\nAn install folder of the Zenfold demo machine.\n");
      if (!done) return done;
    }
    return {};
  }

 private:
  fs::path out_;
  fs::path final_;
  std::vector<fs::path> written_;
};

// GOG GALAXY's library over its linked stores: GOG games (two of them Steam
// games of the demo library, named among their releases), an Epic release, an
// Xbox release the Xbox app has installed, a Steam release only used to
// match; play time and last played for some, two installed through Galaxy.
std::string galaxy_rows(Installs& installs) {
  const std::string witcher = sql_quoted(installs.folder("GOG Galaxy", "The Witcher 3 Wild Hunt"));
  const std::string fogharbor = sql_quoted(installs.folder("GOG Galaxy", "Fogharbor Echoes"));
  return fmt::format(
      "INSERT INTO GamePieceTypes VALUES (1, 'title'), (2, 'originalImages'), (3, 'allGameReleases'),"
      " (4, 'originalTitle'), (5, 'meta');"
      "INSERT INTO LibraryReleases(userId, releaseKey, acquisitionDate) VALUES"
      " (1, 'gog_1207664663', '2023-06-18 10:00:00'), (1, 'gog_1423049311', '2024-01-05 10:00:00'),"
      " (1, 'gog_1740310942', '2025-03-02 10:00:00'), (1, 'gog_1598432107', '2025-09-14 10:00:00'),"
      " (1, 'epic_Marigold', '2024-07-11 10:00:00'), (1, 'xboxone_9PZ4T7DW1KQ8', '2025-05-20 10:00:00'),"
      " (1, 'steam_292030', '2022-11-30 10:00:00');"
      "INSERT INTO GamePieces(releaseKey, gamePieceTypeId, userId, value) VALUES"
      " ('gog_1207664663', 1, 1, '{{\"title\":\"巫师 3：狂猎\"}}'),"
      " ('gog_1207664663', 3, 1, '{{\"releases\":[\"gog_1207664663\",\"steam_292030\"]}}'),"
      " ('gog_1423049311', 1, 1, '{{\"title\":\"赛博朋克 2077\"}}'),"
      " ('gog_1423049311', 3, 1, '{{\"releases\":[\"gog_1423049311\",\"steam_1091500\"]}}'),"
      " ('gog_1740310942', 1, 1, '{{\"title\":\"雾港回声\"}}'),"
      " ('gog_1598432107', 4, 1, '{{\"title\":\"青石灯塔\"}}'),"
      " ('epic_Marigold', 1, 1, '{{\"title\":\"星砂旅团\"}}'),"
      " ('xboxone_9PZ4T7DW1KQ8', 1, 1, '{{\"title\":\"潮汐工坊\"}}');"
      "INSERT INTO GameTimes VALUES (1, 'gog_1207664663', 2140), (1, 'gog_1740310942', 385),"
      " (1, 'epic_Marigold', 95), (1, 'gog_1423049311', 0);"
      "INSERT INTO LastPlayedDates VALUES (1, 'gog_1207664663', '2026-10-03 21:40:00'),"
      " (1, 'gog_1740310942', '2026-11-21 19:05:00');"
      "INSERT INTO InstalledBaseProducts VALUES (1207664663, {}, '2023-06-18 10:20:00'),"
      " (1740310942, {}, '2025-03-02 11:00:00');",
      witcher, fogharbor);
}

// Battle.net's agent: three games and the client's own two entries, which
// are not listed.
std::string battlenet_product_db(Installs& installs) {
  const auto install = [&installs](std::string_view uid, std::string_view code, std::string_view folder) {
    const std::string path = folder.empty() ? "" : installs.folder("Battle.net", folder);
    return writers::bytes_field(1, writers::battlenet_install(uid, code, path, true));
  };
  return install("wow", "wow", "World of Warcraft") + install("battle.net", "bna", "Battle.net") +
         install("agent", "agent", "") + install("prometheus", "pro", "Overwatch") +
         install("hs_beta", "hs_beta", "Hearthstone");
}

std::string amazon_rows(Installs& installs) {
  return fmt::format(
      "INSERT INTO DbSet(Id, InstallDirectory, InstallDate, Installed, ProductAsin, ProductTitle, ProductVersion)"
      " VALUES"
      " ('amzn1.adg.product.7c2f9e14-demo-4b8a-a3d6-demo00000002', {}, '2025-12-24 09:00:00', 1, 'B0DEMO0002',"
      "  '雪境邮差', '1.4.2'),"
      " ('amzn1.adg.product.51b0d7aa-demo-4e21-8f90-demo00000003', '', NULL, 0, 'B0DEMO0003', '琉璃迷城', '');",
      sql_quoted(installs.folder("Amazon Games", "Snowbound Courier")));
}

// One Xbox game's two files: its configuration and its package manifest.
struct XboxGame {
  std::string_view folder;
  std::string_view identity;
  std::string_view publisher;
  std::string_view publisher_name;
  std::string_view display_name;
  std::string_view executable;
  std::string_view store_id;
};

constexpr XboxGame kXboxGames[] = {
    {"Tidewright Workshop", "LanternHollow.TidewrightWorkshop", "CN=6A3F2C1E-4B5D-4E8F-9A0B-1C2D3E4F5A6B",
     "Lantern Hollow", "潮汐工坊", "Tidewright.exe", "9PZ4T7DW1KQ8"},
    {"Stardew Valley", "ZenfoldDemo.StardewValley", "CN=0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", "ConcernedApe",
     "Stardew Valley", "Stardew Valley.exe", "9MWR1NC6VQ6L"},
};

std::string microsoft_game_config(const XboxGame& game) {
  return fmt::format(R"(<?xml version="1.0" encoding="utf-8"?>
<Game configVersion="1">
  <Identity Name="{0}" Publisher="{1}" Version="1.2.0.0"/>
  <ExecutableList>
    <Executable Name="{2}" Id="Game" TargetDeviceFamily="PC"/>
  </ExecutableList>
  <ShellVisuals DefaultDisplayName="{3}" PublisherDisplayName="{4}" StoreLogo="StoreLogo.png"/>
  <StoreId>{5}</StoreId>
</Game>
)",
                     game.identity, game.publisher, game.executable, game.display_name, game.publisher_name,
                     game.store_id);
}

std::string appx_manifest(const XboxGame& game) {
  return fmt::format(R"(<?xml version="1.0" encoding="utf-8"?>
<Package xmlns="http://schemas.microsoft.com/appx/manifest/foundation/windows10">
  <Identity Name="{0}" Publisher="{1}" Version="1.2.0.0" ProcessorArchitecture="x64"/>
  <Properties>
    <DisplayName>{2}</DisplayName>
    <PublisherDisplayName>{3}</PublisherDisplayName>
  </Properties>
  <Applications>
    <Application Id="Game" Executable="{4}" EntryPoint="Windows.FullTrustApplication"/>
  </Applications>
</Package>
)",
                     game.identity, game.publisher, game.display_name, game.publisher_name, game.executable);
}

// Legendary's list of what it installed: one game of its metadata.
std::string legendary_installed(Installs& installs) {
  Json game = Json::object();
  game["app_name"] = "Jaguar";
  game["title"] = "Subnautica";
  game["install_path"] = installs.folder("Legendary", "Subnautica");
  game["install_size"] = 7340032000ULL;
  game["is_dlc"] = false;
  game["platform"] = "Windows";
  game["version"] = "1.0.71288";
  game["executable"] = "Subnautica.exe";
  Json file = Json::object();
  file["Jaguar"] = std::move(game);
  return file.dump(2);
}

}  // namespace

Expected<void, std::string> write_demo_windows_launchers(const fs::path& out_dir, const fs::path& final_dir) {
  Installs installs(out_dir, final_dir);
  const fs::path home = out_dir / "launchers";
  const fs::path program_data = home / "ProgramData";
  auto done = write_demo_database(program_data / "GOG.com" / "Galaxy" / "storage" / "galaxy-2.0.db",
                                  std::string(platforms::kGogGalaxySchema) + galaxy_rows(installs));
  if (!done) return done;
  done = write_demo_file(program_data / "Battle.net" / "Agent" / "product.db", battlenet_product_db(installs));
  if (!done) return done;
  const fs::path amazon = home / "AppData" / "Local" / "Amazon Games" / "Data" / "Games" / "Sql";
  done = write_demo_database(amazon / "GameInstallInfo.sqlite",
                             std::string(platforms::kAmazonGamesSchema) + amazon_rows(installs));
  if (!done) return done;

  const fs::path drive = home / "drives" / "D";
  done = write_demo_file(drive / ".GamingRoot", writers::gaming_root({u"XboxGames"}));
  if (!done) return done;
  for (const XboxGame& game : kXboxGames) {
    const fs::path content = drive / "XboxGames" / path_from_utf8(game.folder) / "Content";
    done = write_demo_file(content / "MicrosoftGame.config", microsoft_game_config(game));
    if (done) done = write_demo_file(content / "appxmanifest.xml", appx_manifest(game));
    if (!done) return done;
  }

  done = write_demo_file(out_dir / "legendary" / "installed.json", legendary_installed(installs));
  if (!done) return done;
  return installs.write();
}

}  // namespace zf::demo
