#include "desktop/src/updater/update_progress_log.hpp"

#include <gtest/gtest.h>

#include "core/util/json.hpp"

namespace zf {
namespace {

Json poll(const UpdateProgressLog& log, std::uint64_t after) { return Json::parse(log.since(after)); }

std::string event(int downloaded) { return "{\"downloaded\":" + std::to_string(downloaded) + "}"; }

TEST(UpdateProgressLog, AnswersTheEventsAfterTheGivenCount) {
  UpdateProgressLog log;
  EXPECT_EQ(poll(log, 0), Json::parse(R"({"next":0,"running":false,"events":[]})"));
  log.install_started();
  for (int i = 1; i <= 3; ++i) log.add(event(i * 100));
  EXPECT_EQ(poll(log, 0), Json::parse(R"({"next":3,"running":true,"events":[
      {"downloaded":100},{"downloaded":200},{"downloaded":300}]})"));
  EXPECT_EQ(poll(log, 2)["events"], Json::parse(R"([{"downloaded":300}])"));
  EXPECT_EQ(poll(log, 3)["events"], Json::array());
  EXPECT_EQ(poll(log, 99)["events"], Json::array());
  log.install_ended();
  EXPECT_FALSE(poll(log, 3)["running"].get<bool>());
}

TEST(UpdateProgressLog, KeepsOnlyTheNewestEvents) {
  UpdateProgressLog log;
  const int count = static_cast<int>(UpdateProgressLog::kKept) + 10;
  for (int i = 0; i < count; ++i) log.add(event(i));
  const Json answer = poll(log, 0);
  EXPECT_EQ(answer["next"].get<int>(), count);
  ASSERT_EQ(answer["events"].size(), UpdateProgressLog::kKept);
  EXPECT_EQ(answer["events"].front()["downloaded"].get<int>(), 10);
  EXPECT_EQ(answer["events"].back()["downloaded"].get<int>(), count - 1);
  EXPECT_EQ(poll(log, count - 2)["events"].size(), 2u);
}

}  // namespace
}  // namespace zf
