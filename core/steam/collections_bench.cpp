// read_collections on an account with 1,000 collections.
#include <benchmark/benchmark.h>

#include "core/steam/collections.hpp"
#include "core/testing/steam_machine.hpp"
#include "core/testing/temp_dir.hpp"

namespace {

// The file is written once, before the timed loop, so an iteration covers listing, reading,
// parsing and sorting. Bytes processed are iterations times the file's size, which gives
// throughput.
void BM_ReadCollections(benchmark::State& state) {
  zf::testing::TempDir dir;
  const std::string text = zf::testing::generate_cloud_storage(1000);
  zf::testing::write_file(dir / "userdata" / "1" / "config" / "cloudstorage" / "cloud-storage-namespace-1.json", text);
  std::size_t count = 0;
  for (auto _ : state) count = zf::steam::read_collections(dir.path())->size();
  state.counters["collections"] = static_cast<double>(count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// Wall-clock time is used because reading the file can involve waiting that CPU time leaves out.
BENCHMARK(BM_ReadCollections)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
