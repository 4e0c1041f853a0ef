// zf-make-machine: writes a large, deterministic machine for whole-process
// measurements — a Steam installation, Epic manifests, a Legendary folder and
// library-export files — below one folder, and prints the environment that
// points the program at it.
//
//   zf-make-machine OUT [--apps N] [--installed N] [--played N]
//                       [--collections N] [--achievements N] [--licences N]
//                       [--licensed-apps N] [--epic N] [--legendary N] [--exports N]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/testing/steam_machine.hpp"
#include "core/util/json.hpp"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as given on every system. The stream is a temporary, so the file is
// closed when the statement ends.
void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Gives a repeatable 32-digit id from a record number and a salt. Each kind of id in this tool
// passes its own salt (1 to 9), so record 5 has different namespace, item and file ids.
std::string hex_id(std::uint32_t n, std::uint32_t salt) {
  char buffer[33];
  // The multiplier is odd, so different n give different first eight digits even after 32-bit
  // wrap-around. For n = 1 and salt = 3 the result is 9e3779b1 00000003 5bd1e994 00000004, without
  // the spaces; the buffer holds those 32 digits and the terminator.
  std::snprintf(buffer, sizeof buffer, "%08x%08x%08x%08x", n * 2654435761u, salt, n ^ 0x5bd1e995u, n + salt);
  return buffer;
}

// Writes one manifest per game, each in its own .item file named by a third id, separate from the
// two ids inside it.
void write_epic(const fs::path& program_data, std::uint32_t count) {
  const fs::path folder = program_data / "Epic/EpicGamesLauncher/Data/Manifests";
  for (std::uint32_t i = 0; i < count; ++i) {
    zf::Json manifest = zf::Json::object();
    manifest["FormatVersion"] = 0;
    manifest["DisplayName"] = "Epic Adventure " + std::to_string(i);
    manifest["AppName"] = "EpicApp" + std::to_string(i);
    manifest["CatalogNamespace"] = hex_id(i, 1);
    manifest["CatalogItemId"] = hex_id(i, 2);
    manifest["InstallLocation"] = "C:\\Games\\Epic\\Adventure" + std::to_string(i);
    write_text(folder / (hex_id(i, 3) + ".item"), manifest.dump(1, '\t'));
  }
}

// Writes one metadata file per game; the file's stem and the app_name inside are the same text, so
// the two must change together.
void write_legendary(const fs::path& config, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    zf::Json image = {{"type", "DieselGameBoxTall"},
                      {"url", "https://cdn1.epicgames.com/offer/" + hex_id(i, 4) + "/box.jpg"}};
    zf::Json meta = zf::Json::object();
    meta["app_name"] = "Codename" + std::to_string(i);
    meta["app_title"] = "Legendary Quest " + std::to_string(i);
    // The title is repeated here as in app_title, and Json::array keeps keyImages a list though it
    // holds one image.
    meta["metadata"] = {{"title", "Legendary Quest " + std::to_string(i)},
                        {"namespace", hex_id(i, 5)},
                        {"id", hex_id(i, 6)},
                        {"keyImages", zf::Json::array({image})}};
    write_text(config / "metadata" / ("Codename" + std::to_string(i) + ".json"), meta.dump());
  }
}

// Fills three export files in one pass. The epic list gets every record, the other two a quarter
// each: a count of 12 gives 12 epic games, ubisoft records 0, 4 and 8, and ea records 1, 5 and 9.
void write_exports(const fs::path& folder, std::uint32_t count) {
  zf::Json epic = {{"source", "epic-library-service"}, {"games", zf::Json::array()}};
  zf::Json ubisoft = {{"source", "ubisoft-ubiconnect-entitlements"}, {"games", zf::Json::array()}};
  zf::Json ea = {{"source", "ea-juno-entitlements"}, {"games", zf::Json::array()}};
  for (std::uint32_t i = 0; i < count; ++i) {
    // Uses the same appid sequence as the Steam generator, so imports can match its apps; the
    // index wraps, and record 20001 maps to app 1 again.
    const std::uint32_t steam = zf::testing::machine_appid(i % 20000);
    zf::Json entry = {{"namespace", hex_id(i, 7)}, {"catalogItemId", hex_id(i, 8)}, {"name", "Imported Title " + std::to_string(i)}};
    // Optional fields follow different periods, so all mixes occur: record 0 has both, 3 only the
    // appid, 4 only the play time, 1 neither.
    if (i % 3 == 0) entry["steamAppId"] = steam;
    // Minutes are written as a JSON string, not a number, and stay within 0 to 4999.
    if (i % 4 == 0) entry["playtimeMinutes"] = std::to_string(i % 5000);
    epic["games"].push_back(entry);
    if (i % 4 == 0) ubisoft["games"].push_back({{"spaceId", hex_id(i, 9)}, {"name", "Ubisoft Title " + std::to_string(i)}});
    if (i % 4 == 1) ea["games"].push_back({{"gameSlug", "ea-title-" + std::to_string(i)}, {"name", "EA Title " + std::to_string(i)}});
  }
  write_text(folder / "epic-library.json", epic.dump());
  write_text(folder / "ubisoft-library.json", ubisoft.dump());
  write_text(folder / "ea-library.json", ea.dump());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: zf-make-machine OUT [--apps N] [--installed N] [--played N] [--collections N] "
               "[--achievements N] [--licences N] [--licensed-apps N] [--epic N] [--legendary N] [--exports N]\n",
               stderr);
    return 64;
  }
  const fs::path out = argv[1];
  zf::testing::MachineShape shape;
  shape.apps = 150000;
  shape.installed = 5000;
  shape.played = 20000;
  shape.collections = 1000;
  shape.achievement_games = 2000;
  shape.licences = 5000;
  shape.licensed_apps = 20000;
  std::uint32_t epic = 2000, legendary = 2000, exports = 20000;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const auto value = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    if (flag == "--apps") shape.apps = value;
    else if (flag == "--installed") shape.installed = value;
    else if (flag == "--played") shape.played = value;
    else if (flag == "--collections") shape.collections = value;
    else if (flag == "--achievements") shape.achievement_games = value;
    else if (flag == "--licences") shape.licences = value;
    else if (flag == "--licensed-apps") shape.licensed_apps = value;
    else if (flag == "--epic") epic = value;
    else if (flag == "--legendary") legendary = value;
    else if (flag == "--exports") exports = value;
    else {
      std::fprintf(stderr, "unknown flag %s\n", flag.c_str());
      return 64;
    }
  }
  const auto paths = zf::testing::generate_steam_machine(out / "steam", shape);
  write_epic(out / "ProgramData", epic);
  write_legendary(out / "legendary", legendary);
  write_exports(out / "exports", exports);
  std::printf("STEAM_ROOT=%s ProgramData=%s LEGENDARY_CONFIG_PATH=%s\n", paths.root.c_str(),
              (out / "ProgramData").c_str(), (out / "legendary").c_str());
  return 0;
}
