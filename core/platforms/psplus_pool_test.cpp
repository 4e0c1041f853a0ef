#include "core/platforms/psplus_pool.hpp"

#include <gtest/gtest.h>

namespace zf::platforms {
namespace {

TEST(PsPlusAppId, ReadsDigitTextsAndNonNegativeIntegers) {
  // The first member is JSON source text, so "730" with inner quotes is a JSON string and a bare
  // 730 a number. The two kinds differ past 32 bits: the text is refused, the number is cut down.
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {R"("730")", 730u},
      {R"("+730")", 730u},
      {R"("4294967295")", 4294967295u},
      {"730", 730u},
      {"4294967296", std::nullopt},  // low 32 bits are 0
      {"4294967297", 1u},
      {R"("4294967296")", std::nullopt},
      {R"("0")", std::nullopt},
      {R"("-5")", std::nullopt},
      {R"("7 30")", std::nullopt},
      {R"("")", std::nullopt},
      {R"("+")", std::nullopt},
      {"0", std::nullopt},
      {"-5", std::nullopt},
      {"730.0", std::nullopt},
      {"null", std::nullopt},
      {"[730]", std::nullopt},
  };
  for (const auto& [json, expected] : cases) EXPECT_EQ(psplus_app_id(Json::parse(json)), expected) << json;
}

TEST(PsPlusPool, MakesRecordsWithAppIdAndRecordId) {
  SourceBatch batch = parse_psplus_pool(
      R"({"games":[{"steamAppId":"+730","recordId":"r1"},{"steamAppId":570},{"steamAppId":"0"},)"
      R"({"steamAppId":10,"recordId":""},{"steamAppId":20,"recordId":5},"x",{"recordId":"r2"}]})",
      "https://a/b.json");
  ASSERT_EQ(batch.games.size(), 4u);
  EXPECT_EQ(batch.games[0], (PlatformGame{"psplus|r1", "psplus", "r1", "", std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, 730u, std::nullopt}));
  EXPECT_EQ(batch.games[1].media_key, "psplus|570");
  EXPECT_EQ(batch.games[2].media_key, "psplus|10");
  EXPECT_EQ(batch.games[3].media_key, "psplus|20");
  EXPECT_EQ(batch.note, "PS Plus 本月会免：4 个游戏");
  EXPECT_EQ(batch.note_detail, "数据来自 https://a/b.json");
  EXPECT_EQ(batch.note_kind, NoteKind::Info);
}

TEST(PsPlusPool, UnexpectedBodyGivesZeroRecords) {
  for (const char* body : {"<html>", "[]", R"({"games":{}})", R"({"items":[]})"}) {
    SourceBatch batch = parse_psplus_pool(body, "https://a/b.json");
    EXPECT_TRUE(batch.games.empty()) << body;
    EXPECT_EQ(batch.note, "PS Plus 会免数据的格式不对，这次没有读到游戏，稍后点「重新拉取」再试。") << body;
    EXPECT_EQ(batch.note_detail, "https://a/b.json 的内容不是会免列表") << body;
    EXPECT_EQ(batch.note_kind, NoteKind::Warning) << body;
  }
  SourceBatch empty = parse_psplus_pool(R"({"games":[]})", "https://a/b.json");
  EXPECT_EQ(empty.note, "PS Plus 本月会免：0 个游戏");
  EXPECT_EQ(empty.note_kind, NoteKind::Info);
}

}  // namespace
}  // namespace zf::platforms
