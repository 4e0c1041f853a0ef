// collect_platform_games over 20,000 imported entries against a 2,000-game
// library, with the network sources switched off and no launcher folders.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "core/platforms/collect.hpp"
#include "core/testing/appinfo_writer.hpp"
#include "core/testing/temp_dir.hpp"

namespace {

using namespace zf::platforms;

// App ids run 10, 20 and so on to 20000, and each title carries its id. make_imported relies on
// that to build titles that match.
std::vector<zf::steam::SteamGame> make_library() {
  std::vector<zf::steam::SteamGame> library;
  for (std::uint32_t appid = 10; appid < 20010; appid += 10) {
    zf::steam::SteamGame game;
    game.appid = appid;
    game.name = fmt::format("Library Game {}: The Sequel", appid);
    library.push_back(std::move(game));
  }
  return library;
}

std::vector<ImportedGame> make_imported() {
  static constexpr const char* kSources[] = {"epic", "ubisoft", "ea"};
  std::vector<ImportedGame> imported;
  for (std::uint32_t i = 0; i < 20000; ++i) {
    ImportedGame entry;
    entry.source = kSources[i % 3];
    // Ids count down from id-20000 while the three sources alternate, so the entries arrive out of
    // order and sorting has real work to do.
    entry.source_id = fmt::format("id-{}", 20000 - i);
    // A quarter match a library title, a quarter carry an appid, the rest
    // match nothing.
    switch (i % 4) {
      // Case and punctuation differ from the library title, so an exact comparison would miss it.
      // For i = 4 the number is (4 % 2000 + 1) * 10 = 50; over the whole run 500 library titles
      // come up ten times each.
      case 0: entry.title = fmt::format("LIBRARY GAME {} - the sequel", (i % 2000 + 1) * 10); break;
      case 1: entry.title = fmt::format("Imported {}", i); entry.steam_app_id = 30000 + i; break;
      default: entry.title = fmt::format("Another Store Game（版本 {}）", i); break;
    }
    entry.owned = true;
    imported.push_back(std::move(entry));
  }
  return imported;
}

void BM_CollectImported(benchmark::State& state) {
  zf::testing::TempDir root;
  zf::testing::AppInfoFile appinfo;
  for (std::uint32_t appid = 30000; appid < 35000; ++appid) {
    appinfo.records.push_back(zf::testing::simple_app(appid, fmt::format("App {}", appid), "game"));
  }
  zf::testing::write_file(root / "appcache/appinfo.vdf", zf::testing::write_app_info(appinfo));

  // Each reader gets a callable, because calling an empty std::function throws
  // std::bad_function_call.
  PlatformSources sources;
  sources.epic_manifests = [] { return SourceBatch{}; };
  sources.legendary_metadata = [](const std::unordered_set<std::string>&) { return SourceBatch{}; };
  sources.xbox_catalog = [](const std::filesystem::path&) { return SourceBatch{}; };
  sources.psplus_pool = [](net::RequestDeadline) { return SourceBatch{}; };
  sources.gog_profile = [](std::string_view, net::RequestDeadline) { return SourceBatch{}; };

  // Built before the loop, so that only the assembly itself is timed.
  const auto library = make_library();
  const auto imported = make_imported();
  for (auto _ : state) {
    auto result = collect_platform_games(root.path(), std::nullopt, std::nullopt, library, imported, sources);
    // Keeps the optimiser from discarding a result that nothing else reads.
    benchmark::DoNotOptimize(result);
  }
  // Makes the reported rate count imported entries rather than whole assemblies.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(imported.size()));
}
BENCHMARK(BM_CollectImported)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
