#include "core/store/steam_names.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <thread>

#include "core/store/store_test_server.hpp"

namespace zf::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// Look-ups a call gave up on run on after their test; each is joined before
// the process ends, so none is still inside the network library at exit (and
// the thread checker sees no thread left unjoined).
class JoinNameWorkersAtTheEnd : public ::testing::Environment {
 public:
  void TearDown() override {
    if (!wait_for_name_workers(std::chrono::steady_clock::now() + std::chrono::seconds(30))) {
      ADD_FAILURE() << "name look-ups were still running 30 s after the last test";
    }
  }
};

[[maybe_unused]] ::testing::Environment* const kJoinNameWorkers =
    ::testing::AddGlobalTestEnvironment(new JoinNameWorkersAtTheEnd);

// An empty name here still means a successful parse: the reply was readable but gave no usable
// name. Failed parses are tested separately below.
struct NameCase {
  const char* body;
  std::optional<std::string> name;
};

class ParseStoreName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ParseStoreName, ReadsTheTrimmedName) {
  const auto name = parse_store_name(GetParam().body, 42);
  // Must be fatal, because the next line dereferences the result.
  ASSERT_TRUE(name) << GetParam().body;
  EXPECT_EQ(*name, GetParam().name) << GetParam().body;
}

// Success has to be the boolean true, so the number 1 yields no name, and an entry under 43 does
// not count for appid 42. Valid JSON of the wrong shape is also an answer without a name, not a
// failure.
INSTANTIATE_TEST_SUITE_P(
    Answers, ParseStoreName,
    ::testing::Values(NameCase{R"({"42":{"success":true,"data":{"name":" 星海远征 "}}})", "星海远征"},
                      NameCase{R"({"42":{"success":true,"data":{"name":"Star Voyage"}}})", "Star Voyage"},
                      NameCase{R"({"42":{"success":true,"data":{"name":"   "}}})", std::nullopt},
                      NameCase{R"({"42":{"success":true,"data":{"name":7}}})", std::nullopt},
                      NameCase{R"({"42":{"success":true,"data":[]}})", std::nullopt},
                      NameCase{R"({"42":{"success":true}})", std::nullopt},
                      NameCase{R"({"42":{"success":false}})", std::nullopt},
                      NameCase{R"({"42":{"success":1,"data":{"name":"x"}}})", std::nullopt},
                      NameCase{R"({"43":{"success":true,"data":{"name":"x"}}})", std::nullopt},
                      NameCase{R"([1])", std::nullopt}, NameCase{R"("text")", std::nullopt}));

TEST(ParseStoreNameFailure, BlankOrNonJsonBodiesFail) {
  EXPECT_FALSE(parse_store_name("", 42));
  EXPECT_FALSE(parse_store_name(" \r\n", 42));
  EXPECT_FALSE(parse_store_name("<html>busy</html>", 42));
}

// The size is the count divided by eight, rounded up, and the last chunk takes the rest. 9 gives
// size 2 and so only five chunks; 100 gives 13, seven of which cover 91 and leave 9.
TEST(ChunkSizes, AtMostEightChunksOfCeilingSize) {
  EXPECT_THAT(chunk_sizes(0), IsEmpty());
  EXPECT_THAT(chunk_sizes(1), ElementsAre(1));
  EXPECT_THAT(chunk_sizes(8), ElementsAre(1, 1, 1, 1, 1, 1, 1, 1));
  EXPECT_THAT(chunk_sizes(9), ElementsAre(2, 2, 2, 2, 1));
  EXPECT_THAT(chunk_sizes(100), ElementsAre(13, 13, 13, 13, 13, 13, 13, 9));
}

// The store knows ids below 1000 as "Game <id>"; 404 it does not know; 500
// always fails; 777 fails once, then answers.
void answer(const std::string& appid, int attempt, httplib::Response& response) {
  const int id = std::stoi(appid);
  // Attempts are counted per appid, so the second request for 777 passes this check while 500
  // never does.
  if (id == 500 || (id == 777 && attempt == 1)) {
    response.status = 503;
    return;
  }
  if (id == 404 || id >= 1000) {
    response.set_content("{\"" + appid + "\":{\"success\":false}}", "application/json");
    return;
  }
  response.set_content("{\"" + appid + "\":{\"success\":true,\"data\":{\"name\":\"Game " + appid + "\"}}}",
                       "application/json");
}

class SteamNames : public ::testing::Test {
 protected:
  // Collecting into a map sorts by appid, so the tests need not care in which order threads
  // deliver, and folds repeated ids into one entry.
  std::map<std::uint32_t, std::string> names(const std::vector<std::uint32_t>& ids) {
    std::map<std::uint32_t, std::string> result;
    for (auto& [appid, name] : steam_names(ids, *client_, cache_)) result[appid] = name;
    return result;
  }

  // Declared before the client because the client is built from it; destruction then runs the
  // other way round, client first.
  storetest::StoreTestServer store_{answer};
  std::unique_ptr<net::HttpClient> client_ = store_.client();
  SteamNameCache cache_;
};

TEST_F(SteamNames, EmptyListMakesNoRequest) {
  EXPECT_THAT(names({}), IsEmpty());
  EXPECT_EQ(store_.server().request_count(), 0u);
}

TEST_F(SteamNames, HundredIdsOnAtMostEightThreadsThenFromTheCache) {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t id = 1; id <= 100; ++id) ids.push_back(id);
  const auto first = names(ids);
  ASSERT_EQ(first.size(), 100u);
  EXPECT_EQ(first.at(57), "Game 57");
  EXPECT_EQ(store_.server().request_count(), 100u);
  // Only an upper bound, since how many requests really overlap depends on scheduling.
  EXPECT_LE(store_.max_in_flight(), 8);
  EXPECT_EQ(names(ids), first);
  EXPECT_EQ(store_.server().request_count(), 100u);
}

TEST_F(SteamNames, NineIdsAreAllFetched) {
  const auto result = names({1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(result.size(), 9u);
  EXPECT_EQ(store_.server().request_count(), 9u);
}

TEST_F(SteamNames, CachedIdsAreNotAskedAgain) {
  // An empty cached name records that the id has none: 6 is neither returned nor requested, which
  // leaves 7 as the only request.
  cache_.store({{5, "Cached Five"}, {6, ""}});
  EXPECT_THAT(names({5, 6, 7}), ElementsAre(Pair(5u, "Cached Five"), Pair(7u, "Game 7")));
  const auto requests = store_.server().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/api/appdetails?appids=7&l=schinese");
}

// An answer without a name is cached too, so the second call returns nothing and the attempt count
// stays at 1.
TEST_F(SteamNames, UnknownIdIsAskedOnce) {
  EXPECT_THAT(names({404, 1}), ElementsAre(Pair(1u, "Game 1")));
  EXPECT_THAT(names({404}), IsEmpty());
  EXPECT_EQ(store_.attempts("404"), 1);
}

TEST_F(SteamNames, SecondAttemptFollowsAfterThePause) {
  EXPECT_THAT(names({777}), ElementsAre(Pair(777u, "Game 777")));
  const auto times = store_.times("777");
  ASSERT_EQ(times.size(), 2u);
  EXPECT_GE(times[1] - times[0], kNameRetryPause);
}

// Each call tries a failing id twice and caches nothing, hence 2 attempts after the first call and
// 4 after the second.
TEST_F(SteamNames, FailedLookupIsLeftOutAndAskedAgainLater) {
  EXPECT_THAT(names({500, 2}), ElementsAre(Pair(2u, "Game 2")));
  EXPECT_EQ(store_.attempts("500"), 2);
  EXPECT_THAT(names({500}), IsEmpty());
  EXPECT_EQ(store_.attempts("500"), 4);
}

TEST_F(SteamNames, IdGivenTwiceIsFetchedTwice) {
  EXPECT_THAT(names({3, 3}), ElementsAre(Pair(3u, "Game 3")));
  EXPECT_EQ(store_.attempts("3"), 2);
}

// Within one store call the later pair wins. A lookup passes repeated unknown ids through
// unmerged, which is why duplicates in a request are fetched twice.
TEST(SteamNameCacheTest, LaterStoreReplaces) {
  SteamNameCache cache;
  cache.store({{1, ""}, {1, "Now Named"}});
  std::vector<std::pair<std::uint32_t, std::string>> known;
  std::vector<std::uint32_t> missing;
  const std::vector<std::uint32_t> ids = {1, 2, 2};
  cache.lookup(ids, known, missing);
  EXPECT_THAT(known, ElementsAre(Pair(1u, "Now Named")));
  EXPECT_THAT(missing, ElementsAre(2u, 2u));
}

TEST(SteamNamesBudget, AnswersWhatArrivedInTimeAndCachesTheRestLater) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  storetest::StoreTestServer store([released](const std::string& appid, int attempt, httplib::Response& response) {
    if (appid == "900") released.wait();
    answer(appid, attempt, response);
  });
  const auto client = store.client();
  SteamNameCache cache;
  const std::vector<std::uint32_t> ids{1, 900};
  // 900 hangs until the call has answered.
  const auto found = steam_names(ids, *client, cache, std::chrono::steady_clock::now() + std::chrono::seconds(5));
  EXPECT_THAT(found, ElementsAre(Pair(1u, "Game 1")));
  release.set_value();
  // The lookup that was still running ends in the cache.
  std::vector<std::pair<std::uint32_t, std::string>> known;
  for (int i = 0; i < 1200 && known.empty(); ++i) {
    std::vector<std::uint32_t> missing;
    cache.lookup(std::vector<std::uint32_t>{900}, known, missing);
    if (known.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_THAT(known, ElementsAre(Pair(900u, "Game 900")));
}

// Calls that gave up while every lookup hangs: the first two start their
// eight workers each; later ones find every place taken, wait out their
// budget and answer without starting any, so the threads never pile up.
// Once the hung lookups end, a new call has its workers again.
TEST(SteamNamesBudget, CallsThatGaveUpCannotPileUpLookupThreads) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  storetest::StoreTestServer store([released](const std::string& appid, int attempt, httplib::Response& response) {
    if (std::stoi(appid) >= 1000) released.wait();
    answer(appid, attempt, response);
  });
  const auto client = store.client();
  SteamNameCache cache;
  for (std::uint32_t call = 0; call < 4; ++call) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < 16; ++i) ids.push_back(1000 + call * 16 + i);
    const auto found = steam_names(ids, *client, cache, std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
    EXPECT_THAT(found, IsEmpty());
    EXPECT_EQ(live_name_workers(), std::min<std::size_t>(kMaxLiveNameWorkers, (call + 1) * kMaxNameWorkers)) << call;
  }
  EXPECT_LE(store.max_in_flight(), static_cast<int>(kMaxLiveNameWorkers));
  release.set_value();
  for (int i = 0; i < 1200 && live_name_workers() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(live_name_workers(), 0u);
  const std::vector<std::uint32_t> ids{1, 2};
  EXPECT_THAT(steam_names(ids, *client, cache, std::chrono::steady_clock::now() + std::chrono::seconds(10)),
              ElementsAre(Pair(1u, "Game 1"), Pair(2u, "Game 2")));
}

// The workers of a call that gave up can be waited for: not while their
// lookups hang, and joined once they have ended, so that a program (or a
// test) ends with none of them still inside libcurl.
TEST(SteamNamesBudget, WaitingForWorkersJoinsThemOnceTheirLookupsEnd) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  storetest::StoreTestServer store([released](const std::string& appid, int attempt, httplib::Response& response) {
    if (std::stoi(appid) >= 3000) released.wait();
    answer(appid, attempt, response);
  });
  const auto client = store.client();
  SteamNameCache cache;
  const std::vector<std::uint32_t> ids{3000, 3001, 3002};
  EXPECT_THAT(steam_names(ids, *client, cache, std::chrono::steady_clock::now() + std::chrono::milliseconds(300)),
              IsEmpty());
  EXPECT_FALSE(wait_for_name_workers(std::chrono::steady_clock::now() + std::chrono::milliseconds(200)));
  EXPECT_EQ(live_name_workers(), ids.size());
  release.set_value();
  EXPECT_TRUE(wait_for_name_workers(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
  EXPECT_EQ(live_name_workers(), 0u);
  // Nothing left to wait for.
  EXPECT_TRUE(wait_for_name_workers(std::chrono::steady_clock::now()));
  // Their lookups ended in the cache (the store has no name for these ids).
  std::vector<std::pair<std::uint32_t, std::string>> known;
  std::vector<std::uint32_t> missing;
  cache.lookup(ids, known, missing);
  EXPECT_THAT(missing, IsEmpty());
}

}  // namespace
}  // namespace zf::store
