// The achievement overview of a generated machine whose stats cache holds the
// definition files of 2,000 games (most with the account's progress file),
// from listing the cache to the answer's JSON text.
#include <benchmark/benchmark.h>

#include "core/steam/achievements_overview.hpp"
#include "core/testing/steam_machine.hpp"
#include "core/testing/temp_dir.hpp"

namespace {

struct CachedMachine {
  zf::testing::TempDir dir;
  zf::testing::MachinePaths paths;
  CachedMachine() {
    zf::testing::MachineShape shape;
    shape.apps = 20000;
    shape.installed = 1000;
    shape.played = 6000;
    shape.achievement_games = 2000;
    paths = zf::testing::generate_steam_machine(dir.path(), shape);
  }
};

// Built on first use and destroyed at exit, which removes its folder.
CachedMachine& machine() {
  static CachedMachine data;
  return data;
}

void BM_AchievementOverview(benchmark::State& state) {
  const auto& root = machine().paths.root;
  std::size_t apps = 0;
  std::uint32_t unreadable = 0;
  for (auto _ : state) {
    const auto overview = zf::steam::read_achievement_overview(root);
    benchmark::DoNotOptimize(zf::steam::achievement_overview_json_text(overview));
    apps = overview.apps.size();
    unreadable = overview.unreadable;
  }
  state.counters["apps"] = static_cast<double>(apps);
  state.counters["unreadable"] = static_cast<double>(unreadable);
}
BENCHMARK(BM_AchievementOverview)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
