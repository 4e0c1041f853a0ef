/*
 * Runs lists of chunks through a fresh ProgressCounter and compares the full series of events,
 * then checks the JSON text of single events. Because run appends the final event, each expected
 * list is one entry longer than its chunks.
 */
#include "desktop/src/updater/progress.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace zf::updater {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

struct Chunk {
  std::uint64_t length;
  std::optional<std::uint64_t> content_length;
};

std::vector<UpdateProgress> run(const std::vector<Chunk>& chunks) {
  ProgressCounter counter;
  std::vector<UpdateProgress> events;
  for (const auto& chunk : chunks) events.push_back(counter.on_chunk(chunk.length, chunk.content_length));
  events.push_back(counter.on_finish());
  return events;
}

TEST(UpdateProgress, ThousandBytesWithKnownLength) {
  EXPECT_EQ(run({{300, 1000}, {300, 1000}, {400, 1000}}),
            (std::vector<UpdateProgress>{{300, 1000, 30, false},
                                         {600, 1000, 60, false},
                                         {1000, 1000, 100, false},
                                         {1000, 1000, 100, true}}));
}

TEST(UpdateProgress, ThousandBytesWithoutLength) {
  // Without a length the percentage stays empty for each chunk, yet the final event still reports
  // 100.
  EXPECT_EQ(run({{300, std::nullopt}, {300, std::nullopt}, {400, std::nullopt}}),
            (std::vector<UpdateProgress>{{300, std::nullopt, std::nullopt, false},
                                         {600, std::nullopt, std::nullopt, false},
                                         {1000, std::nullopt, std::nullopt, false},
                                         {1000, std::nullopt, 100, true}}));
}

TEST(UpdateProgress, EdgeArithmetic) {
  // The last known total stays; a zero total gives no percent; more bytes
  // than announced stop at 100; sums and products saturate (so a huge
  // count shows 1 percent rather than 0).
  EXPECT_EQ(run({{10, 40}, {10, std::nullopt}}),
            (std::vector<UpdateProgress>{{10, 40, 25, false}, {20, 40, 50, false}, {20, 40, 100, true}}));
  // A total of 0 is kept and reported, but must not be used as a divisor.
  EXPECT_EQ(run({{5, 0}}), (std::vector<UpdateProgress>{{5, 0, std::nullopt, false}, {5, 0, 100, true}}));
  EXPECT_EQ(run({{150, 100}}), (std::vector<UpdateProgress>{{150, 100, 100, false}, {150, 100, 100, true}}));
  // Both products with 100 saturate at kMax, and kMax / kMax is 1. The second chunk also saturates
  // the sum: kMax - 1 + 5 becomes kMax instead of wrapping to 3.
  EXPECT_EQ(run({{kMax - 1, kMax}, {5, kMax}}),
            (std::vector<UpdateProgress>{{kMax - 1, kMax, 1, false}, {kMax, kMax, 1, false}, {kMax, kMax, 100, true}}));
  // A download without chunks still gives the final event.
  EXPECT_EQ(run({}), (std::vector<UpdateProgress>{{0, std::nullopt, 100, true}}));
}

TEST(UpdateProgress, JsonMembersInOrder) {
  EXPECT_EQ(to_json_text(to_json({300, 1000, 30, false})),
            R"({"downloaded":300,"total":1000,"percent":30,"done":false})");
  EXPECT_EQ(to_json_text(to_json({600, std::nullopt, std::nullopt, false})),
            R"({"downloaded":600,"total":null,"percent":null,"done":false})");
  // The largest 64-bit count must appear with all its digits; passing through a double would round
  // it.
  EXPECT_EQ(to_json_text(to_json({kMax, std::nullopt, 100, true})),
            R"({"downloaded":18446744073709551615,"total":null,"percent":100,"done":true})");
}

}  // namespace
}  // namespace zf::updater
