#include "desktop/src/window/shared/work_queues.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace zf {
namespace {

TEST(OrderedHandOff, DeliversFromManyThreadsInEachThreadsOrder) {
  std::mutex wake_lock;
  int wakes = 0;
  OrderedHandOff hand_off([&] {
    std::lock_guard guard(wake_lock);
    ++wakes;
  });
  std::vector<std::vector<int>> seen(4);
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) hand_off.post([&, t, i] { seen[t].push_back(i); });
    });
  }
  for (auto& producer : producers) producer.join();
  hand_off.drain();
  for (int t = 0; t < 4; ++t) {
    ASSERT_EQ(seen[t].size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[t][i], i);
  }
  EXPECT_GE(wakes, 1);
}

TEST(OrderedHandOff, WakesAgainAfterADrainEmptiedTheQueue) {
  int wakes = 0;
  OrderedHandOff hand_off([&] { ++wakes; });
  hand_off.post([] {});
  hand_off.post([] {});
  EXPECT_EQ(wakes, 1);
  hand_off.drain();
  hand_off.post([] {});
  EXPECT_EQ(wakes, 2);
}

TEST(OrderedHandOff, RunsClosuresPostedWhileDraining) {
  std::vector<int> order;
  OrderedHandOff hand_off([] {});
  hand_off.post([&] {
    order.push_back(1);
    hand_off.post([&] { order.push_back(2); });
  });
  hand_off.drain();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace zf
