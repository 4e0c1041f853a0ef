// The library scan on a generated machine: 5,000 installed apps in 3 library
// folders, 20,000 play-time records and a 150,000-app information cache (warm
// after the first call), and writing a 25,000-game answer as JSON, whole or
// in pieces.
#include <benchmark/benchmark.h>

#include "core/steam/library.hpp"
#include "core/testing/steam_machine.hpp"
#include "core/testing/temp_dir.hpp"

namespace {

struct BigMachine {
  zf::testing::TempDir dir;
  zf::testing::MachinePaths paths;
  BigMachine() {
    zf::testing::MachineShape shape;
    shape.apps = 150000;
    shape.library_folders = 3;
    shape.installed = 5000;
    shape.played = 20000;
    shape.collections = 1000;
    paths = zf::testing::generate_steam_machine(dir.path(), shape);
  }
};

// Built on first use and destroyed at exit, which removes its folder.
BigMachine& machine() {
  static BigMachine data;
  return data;
}

void BM_ScanLibraryWarm(benchmark::State& state) {
  const auto& root = machine().paths.root;
  std::size_t games = zf::steam::scan_library(root).games.size();
  for (auto _ : state) games = zf::steam::scan_library(root).games.size();
  state.counters["games"] = static_cast<double>(games);
}
BENCHMARK(BM_ScanLibraryWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole command body after root discovery: scan and JSON text.
void BM_LibraryAnswerWarm(benchmark::State& state) {
  const auto& root = machine().paths.root;
  zf::steam::scan_library(root);
  for (auto _ : state) {
    const auto scan = zf::steam::scan_library(root);
    benchmark::DoNotOptimize(zf::steam::games_json_text(scan.games));
  }
}
BENCHMARK(BM_LibraryAnswerWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same answer as the command line writes it: read, then written in
// pieces (here counted, not kept) without SteamGame records.
void BM_LibraryAnswerInPiecesWarm(benchmark::State& state) {
  const auto& root = machine().paths.root;
  zf::steam::read_library(root);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    const auto count = [&bytes](std::string_view piece) { bytes += piece.size(); };
    zf::steam::write_games_json(zf::steam::read_library(root), count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_LibraryAnswerInPiecesWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<zf::steam::SteamGame> many_games(std::uint32_t count) {
  std::vector<zf::steam::SteamGame> games(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto& game = games[i];
    game.appid = 10 + i * 10;
    game.name = "Dark Legend Chronicles " + std::to_string(i);
    if (i % 8 == 0) game.name_zh = "黑暗传说编年史";
    game.playtime_minutes = i * 7;
    game.last_played_at = "2023-11-14T22:13:20Z";
    if (i % 5 == 0) {
      game.installed = true;
      game.steam_owned = true;
      game.install_dir = "Dark Legend Chronicles";
      game.size_on_disk = 12345678900ull;
    }
    game.app_type = "game";
  }
  return games;
}

void BM_GamesJsonText(benchmark::State& state) {
  const auto games = many_games(25000);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = zf::steam::games_json_text(games).size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_GamesJsonText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same answer built as a JSON tree, for comparison.
void BM_GamesJsonTree(benchmark::State& state) {
  const auto games = many_games(25000);
  for (auto _ : state) {
    zf::Json array = zf::Json::array();
    for (const auto& game : games) array.push_back(zf::steam::to_json(game));
    benchmark::DoNotOptimize(zf::to_json_text(array));
  }
}
BENCHMARK(BM_GamesJsonTree)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
