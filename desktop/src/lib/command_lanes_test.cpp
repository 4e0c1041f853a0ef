#include "desktop/src/lib/command_lanes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zf {
namespace {

TEST(WorkerPool, OneThreadRunsJobsInPostingOrder) {
  std::vector<int> order;
  std::mutex lock;
  {
    WorkerPool pool(1);
    for (int i = 0; i < 200; ++i) {
      pool.post([&, i] {
        std::lock_guard guard(lock);
        order.push_back(i);
      });
    }
  }  // the destructor runs what was posted
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
}

TEST(WorkerPool, RunsJobsOffTheCallingThread) {
  WorkerPool pool(2);
  std::promise<std::thread::id> ran_on;
  pool.post([&] { ran_on.set_value(std::this_thread::get_id()); });
  // get() blocks until the job has run, so the references it captured are still alive.
  EXPECT_NE(ran_on.get_future().get(), std::this_thread::get_id());
}

TEST(WorkerPool, AThrowingJobDoesNotEndTheThread) {
  WorkerPool pool(1);
  pool.post([] { throw std::runtime_error("broken job"); });
  std::promise<void> ran;
  pool.post([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

// Unknown names and names in the wrong case, such as Platforms, belong to the local lane.
TEST(CommandLanes, NamesTheNetworkCommands) {
  struct Row {
    const char* command;
    CommandLane lane;
  };
  const Row rows[] = {
      {"core_info", CommandLane::Local},          {"steam_root", CommandLane::Local},
      {"library", CommandLane::Local},            {"collections", CommandLane::Local},
      {"game_achievements", CommandLane::Local},  {"open_external", CommandLane::Local},
      {"no_such_command", CommandLane::Local},    {"Platforms", CommandLane::Local},
      {"platforms", CommandLane::Network},        {"import_platforms", CommandLane::Network},
      {"game_badges", CommandLane::Network},      {"steam_names", CommandLane::Network},
      {"check_update", CommandLane::Network},     {"install_update", CommandLane::Network},
  };
  for (const Row& row : rows) EXPECT_EQ(lane_of(row.command), row.lane) << row.command;
}

TEST(CommandLanes, LocalCommandRunsWhileNetworkCommandsWait) {
  CommandLanes lanes;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<std::promise<void>> started(3);
  // Each job signals that it started and then holds its worker. It keeps its own copy of released,
  // because the local one is destroyed before lanes joins its threads.
  lanes.post("platforms", [&, released] { started[0].set_value(), released.wait(); });
  lanes.post("steam_names", [&, released] { started[1].set_value(), released.wait(); });
  lanes.post("game_badges", [&, released] { started[2].set_value(), released.wait(); });
  // Waiting for all three starts proves that they run side by side, since none can finish yet.
  for (auto& promise : started) promise.get_future().wait();
  std::promise<void> library;
  lanes.post("library", [&] { library.set_value(); });
  // The three network commands are all still held.
  EXPECT_EQ(library.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  release.set_value();
}

TEST(CommandLanes, LocalCommandsRunInArrivalOrder) {
  std::vector<int> order;
  {
    CommandLanes lanes;
    // order needs no lock: both names go to the local lane, whose single thread does every push,
    // and the block's end joins it before the checks.
    for (int i = 0; i < 100; ++i) lanes.post(i % 2 ? "library" : "collections", [&order, i] { order.push_back(i); });
  }
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST(CommandLanes, DropsAJobWhoseCallerHasGoneBeforeItStarts) {
  std::vector<std::string> seen;
  {
    CommandLanes lanes;
    const auto job = [&seen](std::string name, bool gone) {
      CommandJob job;
      job.run = [&seen, name] { seen.push_back("ran " + name); };
      job.drop = [&seen, name] { seen.push_back("dropped " + name); };
      job.abandoned = [gone] { return gone; };
      return job;
    };
    lanes.post("library", job("kept", false));
    lanes.post("library", job("gone", true));
    CommandJob plain;
    plain.run = [&seen] { seen.push_back("ran plain"); };
    lanes.post("library", std::move(plain));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"ran kept", "dropped gone", "ran plain"}));
}

TEST(CommandDeadline, HoldsForTheScopeOnItsThreadOnly) {
  EXPECT_FALSE(command_deadline());
  const auto deadline = CommandClock::now() + std::chrono::seconds(5);
  {
    const CommandDeadlineScope scope(deadline);
    EXPECT_EQ(command_deadline(), deadline);
    std::optional<CommandClock::time_point> elsewhere = deadline;
    std::thread([&elsewhere] { elsewhere = command_deadline(); }).join();
    EXPECT_FALSE(elsewhere);
  }
  EXPECT_FALSE(command_deadline());
}

}  // namespace
}  // namespace zf
