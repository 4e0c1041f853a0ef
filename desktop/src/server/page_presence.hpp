#pragma once
// Which pages of the browser mode are still open, and when the process
// should end because none is.
//
// A page says it is there in one of two ways:
//   - it holds one streaming request (GET /v1/presence) for as long as it
//     lives (where the browser has shared workers, one worker holds it for
//     all its tabs); the server keeps one Visit per such request;
//   - in a browser without shared workers, where a request held by every tab
//     would use up the browser's six connections per host, it beats: a short
//     request every 20 s (beat()). Browsers throttle the timers of hidden
//     tabs, so a page that beat counts as present for a long beat window
//     after its last beat.
// When the last visit ends (or when no page ever arrived), the idle limit
// starts to run; a page that arrives in time stops it. The process ends once
// that limit and the beat window of the last beat have both passed. Before
// the first page arrives the wait is longer: a browser that starts cold may
// take a while to load it. Thread-safe.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>

namespace zf {

class PagePresence {
 public:
  struct Settings {
    // How long the process stays without any page.
    std::chrono::milliseconds idle_limit{std::chrono::seconds(60)};
    // How long it waits for the first page (at least the idle limit).
    std::chrono::milliseconds first_page_limit{std::chrono::seconds(120)};
    // How often a held request sends a line: a page that went away is
    // noticed when a write to its connection fails.
    std::chrono::milliseconds heartbeat{std::chrono::seconds(2)};
    // Pages held at once; each holds one of the server's threads.
    std::size_t max_pages = 16;
    // How long a page that beat counts as present after its last beat.
    std::chrono::milliseconds beat_window{std::chrono::minutes(5)};
    // The time the idle end is reckoned in; tests give their own.
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
  };

  enum class End { Idle, Closed };

  // One held request. Moving leaves the source empty; the destructor ends the
  // visit.
  class Visit {
   public:
    Visit(Visit&& other) noexcept;
    Visit& operator=(Visit&&) = delete;
    Visit(const Visit&) = delete;
    ~Visit();

   private:
    friend class PagePresence;
    explicit Visit(PagePresence* owner) : owner_(owner) {}
    PagePresence* owner_;
  };

  explicit PagePresence(Settings settings);
  PagePresence(const PagePresence&) = delete;
  PagePresence& operator=(const PagePresence&) = delete;

  const Settings& settings() const { return settings_; }

  // A new visit, or none when max_pages are held or after close().
  std::optional<Visit> arrive();

  // A page's beat: it is present until the beat window has passed. False
  // after close().
  bool beat();

  // True when no request is held and both the idle limit (the first page
  // limit while none has arrived) and the last beat's window have passed.
  bool idle() const;

  // Waits one heartbeat; false as soon as close() has been called.
  bool wait_heartbeat();

  // Blocks until no page has been present for the idle limit (End::Idle; the
  // first page limit while none has arrived yet) or until close()
  // (End::Closed).
  End wait_for_end();

  // Ends the wait and every held request; later arrivals are refused.
  void close();

  bool closed() const;
  std::size_t pages() const;

 private:
  void leave();
  // When the process ends if nothing changes; call with lock_ held and no
  // request held.
  std::chrono::steady_clock::time_point idle_end() const;

  const Settings settings_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::size_t pages_ = 0;
  bool any_page_ = false;
  bool closed_ = false;
  std::chrono::steady_clock::time_point empty_since_;
  std::optional<std::chrono::steady_clock::time_point> last_beat_;
};

}  // namespace zf
