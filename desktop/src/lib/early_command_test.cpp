/*
 * Checks how the early answer passes from the worker thread to a request: who gets it, how often
 * the command runs, and what happens when the request comes first.
 */
#include "desktop/src/lib/early_command.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <vector>

namespace zf {
namespace {

TEST(EarlyCommand, FirstMatchingRequestTakesTheEarlyAnswerLaterOnesRunAsUsual) {
  std::atomic<int> runs{0};
  EarlyCommand early("library", [&](Responder respond) {
    ++runs;
    respond(CommandReply{ReplyKind::Success, "[1,2,3]"});
  });
  struct Case {
    const char* name;
    Json args;
    bool answered;
  };
  // The rows run in order against one object. The first two must leave the answer untaken, or the
  // third would get nothing. The last has null arguments, which also count as none, so it is
  // refused only because the answer is gone.
  const std::vector<Case> cases = {
      {"collections", Json::object(), false},         // another command
      {"library", Json{{"appid", 1}}, false},         // with arguments
      {"library", Json::object(), true},              // the first plain request
      {"library", Json::object(), false},             // already taken
      {"library", Json(), false},
  };
  for (const auto& c : cases) {
    std::vector<CommandReply> replies;
    const bool answered = early.answer_first(c.name, c.args, [&](CommandReply r) { replies.push_back(std::move(r)); });
    EXPECT_EQ(answered, c.answered) << c.name << " " << c.args.dump();
    ASSERT_EQ(replies.size(), c.answered ? 1u : 0u);
    if (c.answered) {
      EXPECT_EQ(replies[0].kind, ReplyKind::Success);
      EXPECT_EQ(replies[0].text, "[1,2,3]");
    }
  }
  // Refused requests must not start the command again; running it is left to the caller.
  EXPECT_EQ(runs.load(), 1);
}

TEST(EarlyCommand, ARequestBeforeTheAnswerWaitsForIt) {
  std::promise<void> release;
  auto released = release.get_future().share();
  EarlyCommand early("library", [released](Responder respond) {
    released.wait();
    respond(CommandReply{ReplyKind::Failure, "{\"code\":\"steam_not_found\"}"});
  });
  std::promise<CommandReply> got;
  auto answer = std::async(std::launch::async, [&] {
    return early.answer_first("library", Json(), [&](CommandReply r) { got.set_value(std::move(r)); });
  });
  auto reply = got.get_future();
  // The timeout cannot fail by chance: the worker answers only after release is set below, so no
  // reply can exist yet, however slowly the threads start.
  EXPECT_EQ(reply.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  release.set_value();
  EXPECT_TRUE(answer.get());
  const CommandReply r = reply.get();
  EXPECT_EQ(r.kind, ReplyKind::Failure);
  EXPECT_EQ(r.text, "{\"code\":\"steam_not_found\"}");
}

}  // namespace
}  // namespace zf
