// load_app_info on a generated cache of 150,000 apps: cold (the cache is stale,
// so the file is read and parsed) and warm (a cache hit).
#include <benchmark/benchmark.h>

#include "core/steam/appinfo.hpp"
#include "core/testing/steam_machine.hpp"
#include "core/testing/temp_dir.hpp"

namespace {

struct BigAppInfo {
  zf::testing::TempDir dir;
  std::string bytes;
  BigAppInfo() {
    zf::testing::MachineShape shape;
    shape.apps = 150000;
    bytes = zf::testing::generate_app_info(shape);
    zf::testing::write_file(dir / "appcache" / "appinfo.vdf", bytes);
  }
};

// Built on first use and destroyed at exit, which removes its folder.
BigAppInfo& big() {
  static BigAppInfo data;
  return data;
}

void BM_LoadAppInfoCold(benchmark::State& state) {
  auto& data = big();
  const auto path = data.dir / "appcache" / "appinfo.vdf";
  auto stamp = std::filesystem::last_write_time(path);
  std::size_t apps = 0;
  for (auto _ : state) {
    // A new modification second makes the cached reading stale.
    state.PauseTiming();
    stamp += std::chrono::seconds(1);
    std::filesystem::last_write_time(path, stamp);
    state.ResumeTiming();
    apps = zf::steam::load_app_info(data.dir.path())->size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.bytes.size()));
  state.counters["apps"] = static_cast<double>(apps);
  state.counters["file_MB"] = static_cast<double>(data.bytes.size()) / 1e6;
}
BENCHMARK(BM_LoadAppInfoCold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseAppInfoInMemory(benchmark::State& state) {
  auto& data = big();
  for (auto _ : state) benchmark::DoNotOptimize(zf::steam::parse_app_info(data.bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.bytes.size()));
}
BENCHMARK(BM_ParseAppInfoInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadAppInfoWarm(benchmark::State& state) {
  auto& data = big();
  zf::steam::load_app_info(data.dir.path());
  for (auto _ : state) benchmark::DoNotOptimize(zf::steam::load_app_info(data.dir.path()));
}
BENCHMARK(BM_LoadAppInfoWarm)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
