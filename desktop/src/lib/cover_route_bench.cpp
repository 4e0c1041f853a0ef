// Serving one cover from the Steam client's cache through the route both the
// window and the local API server use: root discovery, the index look-up
// (remembered after the first request) and reading a 120 KB picture; also the
// first look-up of an appid in a fresh index.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/steam/covers.hpp"
#include "core/testing/temp_dir.hpp"
#include "desktop/src/lib/cover_route.hpp"

namespace {

struct CachedCovers {
  zf::testing::TempDir dir;
  std::filesystem::path root = dir / "Steam";
  CachedCovers() {
    zf::testing::write_file(root / "steamapps" / "libraryfolders.vdf", "\"libraryfolders\" {}\n");
    zf::testing::write_file(root / "config" / "config.vdf", "\"InstallConfigStore\" {}\n");
    std::string picture = "\xFF\xD8\xFF\xE0";
    picture.resize(120 * 1024, 'x');
    for (int appid = 1; appid <= 200; ++appid) {
      zf::testing::write_file(root / "appcache" / "librarycache" / std::to_string(appid) / "a1b2" / "library_600x900.jpg",
                              picture);
    }
    ::setenv("STEAM_ROOT", root.c_str(), 1);
    ::unsetenv("STEAM_PATH");
  }
};

CachedCovers& covers() {
  static CachedCovers data;
  return data;
}

void BM_ServeCachedCover(benchmark::State& state) {
  covers();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = zf::cover_reply("/covers/7").body.size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ServeCachedCover)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FirstLookUpInAFreshIndex(benchmark::State& state) {
  const auto root = covers().root;
  for (auto _ : state) {
    zf::steam::CoverIndex index(root, std::nullopt);
    benchmark::DoNotOptimize(index.find(42));
  }
}
BENCHMARK(BM_FirstLookUpInAFreshIndex)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
