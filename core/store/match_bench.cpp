// Title matching at library scale: indexing 20,000 library games and
// matching 20,000 platform titles against them (half find a game, half do
// not). Goal: each under 30 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/store/match.hpp"

namespace {

const char* const kWords[] = {"Star",   "Voyage", "Iron",  "Gate",   "Hollow", "Deep",  "Quiet", "Field",
                              "Harbor", "Tides",  "Ember", "Crown",  "Shadow", "Forge", "Last",  "Light",
                              "River",  "Stone",  "Night", "Garden", "Echo",   "Sky",   "Frost", "Legend"};
const char* const kHanzi[] = {"星海", "远征", "铁门", "深渊", "静谧", "原野", "港湾", "潮汐", "余烬", "王冠"};

// Builds a distinct title per seed: five-bit steps of the seed pick the words, and the appended
// number separates seeds whose words coincide. Seed 100 picks 100 % 24 = 4, 3 % 24 = 3 and 0,
// giving "The Hollow Gate Star 100: Deluxe™ Edition", which exercises article, sign and
// punctuation handling at once.
std::string latin_title(unsigned seed) {
  std::string title = "The ";
  for (int word = 0; word < 3; ++word) {
    title += kWords[(seed >> (word * 5)) % 24];
    title += ' ';
  }
  title += std::to_string(seed);
  title += ": Deluxe™ Edition";
  return title;
}

std::vector<zf::steam::SteamGame> library() {
  std::vector<zf::steam::SteamGame> games;
  games.reserve(20'000);
  for (unsigned i = 0; i < 20'000; ++i) {
    zf::steam::SteamGame game;
    // Starts at 10 because build_steam_index skips appid 0.
    game.appid = 10 + i * 10;
    game.name = latin_title(i);
    // Every third game gets a second key in the name index; i = 21 gives "远征铁门21".
    if (i % 3 == 0) game.name_zh = std::string(kHanzi[i % 10]) + kHanzi[(i / 10) % 10] + std::to_string(i);
    games.push_back(std::move(game));
  }
  return games;
}

std::vector<std::string> titles() {
  std::vector<std::string> result;
  result.reserve(20'000);
  for (unsigned i = 0; i < 20'000; ++i) {
    if (i % 2 == 0) {
      // Differs in case and punctuation only: found on the first candidate.
      std::string title = latin_title(i);
      // Touches ASCII letters only, so the UTF-8 bytes of ™ stay intact.
      for (auto& c : title) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      result.push_back("【" + title + "】");
    } else {
      // The worst case for matching: the whole title, the ideograph run and the Latin run are each
      // looked up and miss.
      result.push_back("未收录 Unknown Game (" + std::to_string(i + 50'000) + ")");
    }
  }
  return result;
}

void BM_BuildSteamIndex(benchmark::State& state) {
  const auto games = library();
  for (auto _ : state) benchmark::DoNotOptimize(zf::store::build_steam_index(games));
}
BENCHMARK(BM_BuildSteamIndex)->Unit(benchmark::kMillisecond);

void BM_MatchSteam(benchmark::State& state) {
  // Built outside the timed loop, so the figure covers matching alone.
  const auto index = zf::store::build_steam_index(library());
  const auto queries = titles();
  for (auto _ : state) {
    std::size_t owned = 0;
    // Without an appid, steam_owned has a value exactly when a candidate matched, so this counts
    // the hits, and the sum keeps the calls from being optimised away.
    for (const auto& title : queries) owned += zf::store::match_steam(index, title, std::nullopt).steam_owned.has_value();
    benchmark::DoNotOptimize(owned);
  }
}
BENCHMARK(BM_MatchSteam)->Unit(benchmark::kMillisecond);

void BM_NormalizeTitles(benchmark::State& state) {
  const auto queries = titles();
  for (auto _ : state) {
    for (const auto& title : queries) benchmark::DoNotOptimize(zf::store::normalize_title(title));
  }
}
BENCHMARK(BM_NormalizeTitles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
