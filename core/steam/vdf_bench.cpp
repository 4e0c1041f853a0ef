// parse_kv on localconfig-like texts of about 5 MB and 50 MB. The text is
// handed over as the library scan hands over a file it has read, so the copy
// made for each run is not timed.
#include <benchmark/benchmark.h>

#include "core/steam/vdf.hpp"
#include "core/testing/steam_machine.hpp"

namespace {

void BM_ParseKv(benchmark::State& state) {
  const auto megabytes = static_cast<std::uint64_t>(state.range(0));
  const std::string text = zf::testing::generate_local_config(20000, megabytes * 1000 * 1000);
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = text;
    state.ResumeTiming();
    auto parsed = zf::steam::parse_kv(std::move(copy));
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseKv)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
