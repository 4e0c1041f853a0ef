#include "desktop/src/lib/deadline_timer.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

namespace zf {
namespace {

TEST(DeadlineTimer, RunsActionsInTheOrderOfTheirTimes) {
  DeadlineTimer timer;
  const auto now = DeadlineTimer::Clock::now();
  std::mutex lock;
  std::vector<int> order;
  std::promise<void> last;
  timer.at(now + std::chrono::milliseconds(60), [&] {
    std::lock_guard guard(lock);
    order.push_back(3);
    last.set_value();
  });
  timer.at(now + std::chrono::milliseconds(20), [&] {
    std::lock_guard guard(lock);
    order.push_back(2);
  });
  timer.at(now - std::chrono::seconds(1), [&] {
    std::lock_guard guard(lock);
    order.push_back(1);
  });
  ASSERT_EQ(last.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  std::lock_guard guard(lock);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(DeadlineTimer, DropsActionsNotYetDueWhenDestroyed) {
  bool ran = false;
  {
    DeadlineTimer timer;
    timer.at(DeadlineTimer::Clock::now() + std::chrono::hours(1), [&ran] { ran = true; });
  }
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace zf
