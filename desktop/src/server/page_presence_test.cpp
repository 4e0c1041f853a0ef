#include "desktop/src/server/page_presence.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace zf {
namespace {

using std::chrono::milliseconds;

// Both limits are 200 ms, so the waits of 600 and 1000 ms below span three and five of them.
PagePresence::Settings quick(std::size_t max_pages = 4) {
  return {milliseconds(200), milliseconds(200), milliseconds(20), max_pages};
}

TEST(PagePresence, EndsWhenNoPageEverArrives) {
  PagePresence presence(quick());
  EXPECT_EQ(presence.wait_for_end(), PagePresence::End::Idle);
}

TEST(PagePresence, WaitsLongerForTheFirstPageThanAfterTheLast) {
  // The idle limit is 100 ms, so after 800 ms only the first-page limit can still be holding the
  // wait.
  PagePresence presence({milliseconds(100), milliseconds(60'000), milliseconds(20), 4});
  auto end = std::async(std::launch::async, [&presence] { return presence.wait_for_end(); });
  // Many idle limits pass before the first page.
  EXPECT_EQ(end.wait_for(milliseconds(800)), std::future_status::timeout);
  // The visit ends in the same statement: the count goes 0, 1, 0, but any_page_ stays set, so the
  // remaining wait drops from a minute to 100 ms.
  presence.arrive().reset();
  EXPECT_EQ(end.get(), PagePresence::End::Idle);
}

TEST(PagePresence, HeldVisitKeepsItOpenAndTheIdleLimitRunsFromTheLastDeparture) {
  PagePresence presence(quick());
  std::optional<PagePresence::Visit> first = presence.arrive();
  std::optional<PagePresence::Visit> second = presence.arrive();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(presence.pages(), 2u);

  auto end = std::async(std::launch::async, [&presence] { return presence.wait_for_end(); });
  // Many idle limits pass while a page is held.
  EXPECT_EQ(end.wait_for(milliseconds(1000)), std::future_status::timeout);
  first.reset();
  // One visit is left, so three more idle limits must pass without an end; the clock may start
  // only when the count reaches zero.
  EXPECT_EQ(end.wait_for(milliseconds(600)), std::future_status::timeout);
  EXPECT_EQ(presence.pages(), 1u);
  second.reset();
  EXPECT_EQ(end.get(), PagePresence::End::Idle);
  EXPECT_EQ(presence.pages(), 0u);
}

TEST(PagePresence, PageArrivingInTimeCancelsTheIdleEnd) {
  PagePresence presence({milliseconds(300), milliseconds(300), milliseconds(20), 4});
  auto end = std::async(std::launch::async, [&presence] { return presence.wait_for_end(); });
  // Has to happen within 300 ms of construction, or the wait would already have ended as Idle.
  auto visit = presence.arrive();
  ASSERT_TRUE(visit);
  EXPECT_EQ(end.wait_for(milliseconds(900)), std::future_status::timeout);
  visit.reset();
  EXPECT_EQ(end.get(), PagePresence::End::Idle);
}

TEST(PagePresence, CloseEndsTheWaitTheHeartbeatsAndLaterArrivals) {
  PagePresence presence({milliseconds(60'000), milliseconds(60'000), milliseconds(60'000), 4});
  auto visit = presence.arrive();
  ASSERT_TRUE(visit);
  // Nobody closes this temporary instance, so its 1 ms heartbeat runs out and gives true.
  EXPECT_TRUE(PagePresence({milliseconds(60'000), milliseconds(60'000), milliseconds(1), 4}).wait_heartbeat());
  auto end = std::async(std::launch::async, [&presence] { return presence.wait_for_end(); });
  auto heartbeat = std::async(std::launch::async, [&presence] { return presence.wait_heartbeat(); });
  presence.close();
  // Both return at once, long before the minute of either setting.
  EXPECT_EQ(end.get(), PagePresence::End::Closed);
  EXPECT_FALSE(heartbeat.get());
  EXPECT_TRUE(presence.closed());
  EXPECT_FALSE(presence.arrive());
  // The visit is still held here: closed_ is checked before the page count, so a held page does
  // not block the return.
  EXPECT_EQ(presence.wait_for_end(), PagePresence::End::Closed);
}

TEST(PagePresence, RefusesPagesBeyondItsLimitUntilOneLeaves) {
  PagePresence presence(quick(2));
  auto a = presence.arrive();
  auto b = presence.arrive();
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(presence.arrive());
  // The optional a still contains a visit after this, but one without an owner, so resetting it
  // leaves the count at 2.
  PagePresence::Visit moved(std::move(*a));
  a.reset();  // the moved-from visit ends nothing
  EXPECT_EQ(presence.pages(), 2u);
  { PagePresence::Visit gone(std::move(moved)); }
  EXPECT_EQ(presence.pages(), 1u);
  // One of the two places is free again, so the count of 1 is below the limit.
  EXPECT_TRUE(presence.arrive());
}

// A clock that moves only when the test moves it.
struct FakeClock {
  std::shared_ptr<std::chrono::steady_clock::time_point> now =
      std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::time_point{} +
                                                              std::chrono::hours(1));
  void advance(std::chrono::steady_clock::duration by) { *now += by; }
  PagePresence::Settings settings() const {
    PagePresence::Settings s;
    s.idle_limit = std::chrono::seconds(60);
    s.first_page_limit = std::chrono::seconds(120);
    s.beat_window = std::chrono::minutes(5);
    s.clock = [now = now] { return *now; };
    return s;
  }
};

TEST(PagePresence, BeatsKeepAPagePresentUntilFiveMinutesAfterTheLast) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  FakeClock clock;
  PagePresence presence(clock.settings());
  ASSERT_TRUE(presence.beat());
  // A page beating every 20 s for a quarter of an hour is present throughout,
  // long past the idle limit and the first page limit.
  for (int i = 0; i < 45; ++i) {
    clock.advance(seconds(20));
    EXPECT_FALSE(presence.idle()) << i;
    ASSERT_TRUE(presence.beat());
  }
  // A hidden tab whose timer is throttled to one beat in four minutes too.
  clock.advance(minutes(4));
  EXPECT_FALSE(presence.idle());
  ASSERT_TRUE(presence.beat());
  // Then it stops beating: present until five minutes after the last beat.
  clock.advance(minutes(5) - seconds(1));
  EXPECT_FALSE(presence.idle());
  clock.advance(seconds(1));
  EXPECT_TRUE(presence.idle());
  EXPECT_EQ(presence.wait_for_end(), PagePresence::End::Idle);
}

TEST(PagePresence, HeldRequestsKeepTheirIdleLimitBesideBeats) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  FakeClock clock;
  PagePresence presence(clock.settings());
  // Without any page, the first page limit.
  clock.advance(seconds(119));
  EXPECT_FALSE(presence.idle());
  clock.advance(seconds(1));
  EXPECT_TRUE(presence.idle());

  // A held request: present while held, then the idle limit of a minute.
  auto visit = presence.arrive();
  ASSERT_TRUE(visit);
  clock.advance(minutes(30));
  EXPECT_FALSE(presence.idle());
  visit.reset();
  clock.advance(seconds(59));
  EXPECT_FALSE(presence.idle());
  clock.advance(seconds(1));
  EXPECT_TRUE(presence.idle());

  // A beat outlasts the held request that ended just before it.
  {
    auto again = presence.arrive();
    ASSERT_TRUE(again);
    ASSERT_TRUE(presence.beat());
  }
  clock.advance(minutes(4));
  EXPECT_FALSE(presence.idle());
  clock.advance(minutes(1));
  EXPECT_TRUE(presence.idle());

  presence.close();
  EXPECT_FALSE(presence.beat());
  EXPECT_EQ(presence.wait_for_end(), PagePresence::End::Closed);
}

TEST(PagePresence, ABeatWakesTheWaitForTheEnd) {
  PagePresence::Settings settings = quick();
  settings.beat_window = milliseconds(600);
  PagePresence presence(settings);
  const auto started = std::chrono::steady_clock::now();
  auto end = std::async(std::launch::async, [&presence] { return presence.wait_for_end(); });
  std::this_thread::sleep_for(milliseconds(50));
  ASSERT_TRUE(presence.beat());
  EXPECT_EQ(end.get(), PagePresence::End::Idle);
  // It waited out the beat's window, not the idle limit of 200 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - started, milliseconds(600));
}

}  // namespace
}  // namespace zf
