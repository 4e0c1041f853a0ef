// The browser mode in this process: a real server on 127.0.0.1, the opener
// replaced by a recorder, the instance file in a scratch folder.
#include "desktop/src/server/browser_mode.hpp"
#include "desktop/src/server/launch_page.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/nettest/loopback_socket.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/json.hpp"
#include "desktop/src/server/api_server.hpp"
#include "desktop/src/server/browser_instance.hpp"
#include "desktop/src/lib/private_file.hpp"

namespace zf {
namespace {

using std::chrono::milliseconds;

// The addresses handed to the "browser", in order.
class RecordingOpener {
 public:
  // The address is recorded before a failure is reported, so wait_for() also wakes for an opener
  // that fails.
  Expected<void, std::string> operator()(const std::string& url) {
    std::lock_guard guard(lock_);
    urls_.push_back(url);
    changed_.notify_all();
    if (failing_) return make_unexpected(std::string("no browser here"));
    return {};
  }
  // Waits (a generous while) until `count` addresses were opened.
  std::vector<std::string> wait_for(std::size_t count) {
    // After 30 s this returns whatever is there, so callers check the size or use at(), which
    // throws on a missing entry.
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, std::chrono::seconds(30), [&] { return urls_.size() >= count; });
    return urls_;
  }
  std::size_t count() {
    std::lock_guard guard(lock_);
    return urls_.size();
  }
  void fail() { failing_ = true; }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> urls_;
  // Atomic because fail() sets it without the lock while a server thread may be in the call
  // operator.
  std::atomic<bool> failing_{false};
};

struct Address {
  int port;
  std::string code;
};

Address parse_address(const std::string& url) {
  const std::string prefix = "http://127.0.0.1:";
  EXPECT_TRUE(url.starts_with(prefix)) << url;
  const auto slash = url.find("/#code=");
  EXPECT_NE(slash, std::string::npos) << url;
  return {std::stoi(url.substr(prefix.size(), slash - prefix.size())), url.substr(slash + 7)};
}

// One page in the browser: trades its code for the token and holds
// /v1/presence on a thread of its own until close().
class Page {
 public:
  explicit Page(const std::string& url) : address_(parse_address(url)) {
    httplib::Client client("127.0.0.1", address_.port);
    const httplib::Headers origin{{"Origin", "http://127.0.0.1:" + std::to_string(address_.port)}};
    auto session = client.Post("/v1/session", origin, R"({"code":")" + address_.code + R"("})", "application/json");
    EXPECT_TRUE(session && session->status == 200);
    if (session) token_ = Json::parse(session->body, nullptr, false).value("token", "");
  }
  ~Page() { close(); }

  const std::string& token() const { return token_; }
  int port() const { return address_.port; }
  httplib::Headers bearer() const { return {{"Authorization", "Bearer " + token_}}; }

  // Opens the held request and waits for its first line.
  void open() {
    // The promise moves into the thread, and waiting on its future keeps open() from returning
    // before the server has sent something or the request has ended.
    std::promise<std::string> first_line;
    auto first = first_line.get_future();
    holder_ = std::thread([this, promise = std::move(first_line)]() mutable {
      httplib::Client client("127.0.0.1", address_.port);
      client.set_read_timeout(60, 0);
      bool greeted = false;
      auto res = client.Get("/v1/presence", bearer(), [&](const char* data, std::size_t length) {
        // A promise can be set only once, so the first chunk fulfils it and later chunks merely
        // give a chance to look at closing_.
        if (!greeted) {
          greeted = true;
          promise.set_value(std::string(data, length));
        }
        // Returning false makes the client drop the connection. This runs only when data arrives,
        // which is why closing has to wait for a heartbeat.
        return !closing_.load();
      });
      status_ = res ? res->status : -1;
      // A request that ended without data still has to fulfil the promise, or open() would not get
      // its greeting; an empty one makes the test's comparison fail.
      if (!greeted) promise.set_value("");
    });
    greeting_ = first.get();
  }
  // The page goes away: its connection closes at the next heartbeat.
  void close() {
    // Can be called again, as the destructor does after an explicit close: the thread is then no
    // longer joinable.
    closing_ = true;
    if (holder_.joinable()) holder_.join();
  }
  const std::string& greeting() const { return greeting_; }
  int status() const { return status_; }

 private:
  Address address_;
  std::string token_;
  std::thread holder_;
  std::atomic<bool> closing_{false};
  std::string greeting_;
  std::atomic<int> status_{0};
};

class BrowserModeTest : public ::testing::Test {
 protected:
  // The opener is held by reference, so tests declare it before the mode. The default limit of 300
  // ms comes with the smallest heartbeat, 100 ms.
  BrowserModeOptions options(RecordingOpener& opener, milliseconds idle = milliseconds(300)) {
    BrowserModeOptions result;
    result.presence.idle_limit = idle;
    result.presence.heartbeat = heartbeat_for(idle);
    result.open_page = [&opener](const std::string& url) { return opener(url); };
    result.instance_file = dir_ / "state" / "browser-mode.json";
    result.log = [this](std::string_view line) {
      // The mode logs from the thread in run() and from its ender thread, while the test reads
      // from a third.
      std::lock_guard guard(log_lock_);
      log_ += std::string(line) + "\n";
    };
    return result;
  }

  std::optional<BrowserInstance> instance_on_file() {
    auto text = read_private_file(dir_ / "state" / "browser-mode.json");
    return text ? parse_browser_instance(*text) : std::nullopt;
  }

  std::string log() {
    std::lock_guard guard(log_lock_);
    return log_;
  }

  // Modes made in the same test share this folder, which is how a second start finds the first.
  zf::testing::TempDir dir_;
  std::mutex log_lock_;
  std::string log_;
};

// The limit is 300 ms, so the 1500 ms wait below covers five of them: a mode that did not count
// the held request would have ended by then.
TEST_F(BrowserModeTest, StaysWhileAPageHoldsItsPresenceAndEndsIdleAfterwards) {
  RecordingOpener opener;
  BrowserMode mode(options(opener));
  // A future from std::async waits in its destructor. Declared after mode, it keeps mode alive
  // until run() has returned, even when an assertion leaves the test early.
  auto run = std::async(std::launch::async, [&mode] { return mode.run(); });
  const auto urls = opener.wait_for(1);
  ASSERT_EQ(urls.size(), 1u);
  const Address address = parse_address(urls[0]);
  // Needs no waiting: the file is written before the opener gets the address.
  const auto instance = instance_on_file();
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->port, address.port);

  Page page(urls[0]);
  ASSERT_FALSE(page.token().empty());
  page.open();
  EXPECT_EQ(page.greeting(), "{\"mode\":\"browser\"}\n");
  // Many idle limits pass while the page is open.
  EXPECT_EQ(run.wait_for(milliseconds(1500)), std::future_status::timeout);
  httplib::Client client("127.0.0.1", address.port);
  auto core = client.Get("/v1/core", page.bearer());
  ASSERT_TRUE(core);
  EXPECT_EQ(core->status, 200);

  page.close();
  EXPECT_EQ(run.get(), 0);
  EXPECT_NE(log().find("no page is open any more"), std::string::npos) << log();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "state" / "browser-mode.json"));
  // The result is false only when no response came at all, so an error status would not pass for a
  // closed port.
  EXPECT_FALSE(httplib::Client("127.0.0.1", address.port).Get("/"));
}

TEST_F(BrowserModeTest, QuitFromThePageEndsAtOnceAndClosesEveryPresence) {
  RecordingOpener opener;
  BrowserMode mode(options(opener, milliseconds(60'000)));
  auto run = std::async(std::launch::async, [&mode] { return mode.run(); });
  Page page(opener.wait_for(1).at(0));
  page.open();
  httplib::Client client("127.0.0.1", page.port());

  auto wrong_method = client.Get("/v1/quit", page.bearer());
  ASSERT_TRUE(wrong_method);
  EXPECT_EQ(wrong_method->status, 405);
  auto without_token = client.Post("/v1/quit", "", "application/json");
  ASSERT_TRUE(without_token);
  EXPECT_EQ(without_token->status, 401);
  // A zero wait only polls: neither of the two refused requests may have ended the run.
  EXPECT_EQ(run.wait_for(milliseconds(0)), std::future_status::timeout);

  // The quit callback only closes the presence and leaves stopping the server to the ender thread,
  // so the handler does not stop the server it runs in.
  auto quit = client.Post("/v1/quit", page.bearer(), "", "application/json");
  ASSERT_TRUE(quit);
  EXPECT_EQ(quit->status, 202);
  EXPECT_EQ(quit->body, R"({"quitting":true})");
  // Well before the minute of idle time.
  EXPECT_EQ(run.get(), 0);
  // Closed only after run() has returned, which shows that a held presence does not delay a quit.
  page.close();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "state" / "browser-mode.json"));
}

TEST_F(BrowserModeTest, BeatsKeepItForTheirWindowWithTheTokenAndThePagesOwnOrigin) {
  RecordingOpener opener;
  BrowserModeOptions settings = options(opener);
  settings.presence.beat_window = milliseconds(1500);
  BrowserMode mode(std::move(settings));
  auto run = std::async(std::launch::async, [&mode] { return mode.run(); });
  Page page(opener.wait_for(1).at(0));
  httplib::Client client("127.0.0.1", page.port());
  const std::string own = "http://127.0.0.1:" + std::to_string(page.port());
  const auto with = [&](httplib::Headers headers, const std::string& origin) {
    if (!origin.empty()) headers.emplace("Origin", origin);
    auto res = client.Post("/v1/presence/beat", headers, "", "text/plain");
    return res ? res->status : -1;
  };
  EXPECT_EQ(with({}, own), 401);
  EXPECT_EQ(with(page.bearer(), ""), 403);
  EXPECT_EQ(with(page.bearer(), "http://example.test"), 403);
  EXPECT_EQ(with(page.bearer(), "http://127.0.0.1:1"), 403);
  auto wrong_method = client.Get("/v1/presence/beat", page.bearer());
  ASSERT_TRUE(wrong_method);
  EXPECT_EQ(wrong_method->status, 405);

  // Beats every 200 ms keep it well past the idle limit of 300 ms, each
  // answered at once.
  for (int i = 0; i < 8; ++i) {
    httplib::Headers headers = page.bearer();
    headers.emplace("Origin", own);
    auto beat = client.Post("/v1/presence/beat", headers, "", "text/plain");
    ASSERT_TRUE(beat);
    EXPECT_EQ(beat->status, 200);
    EXPECT_EQ(beat->body, R"({"mode":"browser"})");
    EXPECT_EQ(run.wait_for(milliseconds(200)), std::future_status::timeout) << i;
  }
  // Then no more: it ends once the window of the last beat has passed.
  EXPECT_EQ(run.get(), 0);
  EXPECT_NE(log().find("no page is open any more"), std::string::npos) << log();
}

TEST_F(BrowserModeTest, QuitEndsItWhilePagesBeat) {
  RecordingOpener opener;
  BrowserMode mode(options(opener, milliseconds(60'000)));
  auto run = std::async(std::launch::async, [&mode] { return mode.run(); });
  Page page(opener.wait_for(1).at(0));
  httplib::Client client("127.0.0.1", page.port());
  httplib::Headers headers = page.bearer();
  headers.emplace("Origin", "http://localhost:" + std::to_string(page.port()));
  auto beat = client.Post("/v1/presence/beat", headers, "", "text/plain");
  ASSERT_TRUE(beat);
  EXPECT_EQ(beat->status, 200);
  auto quit = client.Post("/v1/quit", page.bearer(), "", "application/json");
  ASSERT_TRUE(quit);
  EXPECT_EQ(quit->status, 202);
  // Well before the five minutes of the beat's window.
  EXPECT_EQ(run.get(), 0);
  // The page's next beat fails: it says that the mode has ended.
  EXPECT_FALSE(httplib::Client("127.0.0.1", page.port()).Post("/v1/presence/beat", headers, "", "text/plain"));
}

TEST_F(BrowserModeTest, StopEndsItLikeAStopRequest) {
  RecordingOpener opener;
  BrowserMode mode(options(opener, milliseconds(60'000)));
  auto run = std::async(std::launch::async, [&mode] { return mode.run(); });
  Page page(opener.wait_for(1).at(0));
  page.open();
  // The page is still held and the idle limit is a minute, so a prompt end can only come from this
  // call.
  mode.stop();
  EXPECT_EQ(run.get(), 0);
}

TEST_F(BrowserModeTest, OpensAnOwnerOnlyForwardingPageWhenTheBrowserCanReadIt) {
  RecordingOpener opener;
  BrowserModeOptions settings = options(opener, milliseconds(60'000));
  settings.browser_reads_private_files = [] { return true; };
  BrowserMode mode(std::move(settings));
  auto run = std::async(std::launch::async, [&mode] { return mode.run(); });
  const std::string given = opener.wait_for(1).at(0);
  // The address of a file in the state folder, in the system's file URL form
  // (file:///C:/… on Windows); the page's own name needs no escaping.
  const std::string folder_url = file_url_of(dir_ / "state");
  ASSERT_TRUE(given.starts_with(folder_url + "/open-")) << given;
  const std::filesystem::path page_file = dir_ / "state" / given.substr(folder_url.size() + 1);
  const auto text = read_private_file(page_file);
  ASSERT_TRUE(text) << "not an owner-only file";
  // The page posts its code in a form, as a file page does (Origin "null").
  const std::string action = "action=\"http://127.0.0.1:";
  const std::string field = "name=\"code\" value=\"";
  const auto action_at = text->find(action);
  const auto field_at = text->find(field);
  ASSERT_NE(action_at, std::string::npos) << *text;
  ASSERT_NE(field_at, std::string::npos) << *text;
  EXPECT_EQ(text->find("code="), std::string::npos) << *text;
  const int port = std::stoi(text->substr(action_at + action.size()));
  const auto code_at = field_at + field.size();
  const std::string code = text->substr(code_at, text->find('"', code_at) - code_at);
  httplib::Client client("127.0.0.1", port);
  auto session = client.Post("/v1/session/open", {{"Origin", "null"}}, "code=" + code,
                             "application/x-www-form-urlencoded");
  ASSERT_TRUE(session);
  EXPECT_EQ(session->status, 200);
  EXPECT_NE(session->body.find(fmt::format("sessionStorage.setItem(\"{}\"", kSessionTokenKey)), std::string::npos)
      << session->body;
  mode.stop();
  EXPECT_EQ(run.get(), 0);
  EXPECT_FALSE(std::filesystem::exists(page_file));
}

TEST_F(BrowserModeTest, ForwardingPagesLeftByACrashedStartAreRemovedByTheNext) {
  std::filesystem::create_directories(dir_ / "state");
  const auto leftover = dir_ / "state" / "open-0123456789abcdef.html";
  const auto other = dir_ / "state" / "opening-notes.html";
  zf::testing::write_file(leftover, "<script>location.replace(\"http://127.0.0.1:1/#code=00\")</script>");
  zf::testing::write_file(other, "kept");
  RecordingOpener opener;
  BrowserModeOptions settings = options(opener, milliseconds(60'000));
  settings.browser_reads_private_files = [] { return true; };
  BrowserMode mode(std::move(settings));
  auto run = std::async(std::launch::async, [&mode] { return mode.run(); });
  opener.wait_for(1);
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_TRUE(std::filesystem::exists(other));
  mode.stop();
  EXPECT_EQ(run.get(), 0);
}

TEST_F(BrowserModeTest, SecondStartHasTheRunningOneOpenANewPage) {
  RecordingOpener first_opener;
  BrowserMode first(options(first_opener));
  auto first_run = std::async(std::launch::async, [&first] { return first.run(); });
  Page page(first_opener.wait_for(1).at(0));
  page.open();

  RecordingOpener second_opener;
  BrowserMode second(options(second_opener));
  // Runs on the test's own thread: it returns once the first instance has answered, without
  // serving.
  EXPECT_EQ(second.run(), 0);
  EXPECT_EQ(second_opener.count(), 0u);
  const auto urls = first_opener.wait_for(2);
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(parse_address(urls[1]).port, page.port());
  EXPECT_NE(parse_address(urls[1]).code, parse_address(urls[0]).code);
  EXPECT_NE(log().find("already running on 127.0.0.1:" + std::to_string(page.port())), std::string::npos) << log();
  // The new address is good for a page of its own.
  Page another(urls[1]);
  // Two different codes lead to the same token, as the server has one token for its pages.
  EXPECT_EQ(another.token(), page.token());

  // The running one's opener fails: the second start says so and fails.
  first_opener.fail();
  // This opener would succeed, so the exit status of 1 has to come from the failing opener of the
  // running instance.
  RecordingOpener third_opener;
  BrowserMode third(options(third_opener));
  EXPECT_EQ(third.run(), 1);
  EXPECT_NE(log().find("could not open a page: no browser here"), std::string::npos) << log();

  // another has a token but never opened a presence, so closing page leaves none and the 300 ms
  // limit ends the first run.
  page.close();
  EXPECT_EQ(first_run.get(), 0);
}

TEST_F(BrowserModeTest, ControlPathTakesOnlyTheFileSecretAndPresenceOnlyTheToken) {
  RecordingOpener opener;
  BrowserMode mode(options(opener, milliseconds(60'000)));
  auto run = std::async(std::launch::async, [&mode] { return mode.run(); });
  Page page(opener.wait_for(1).at(0));
  const auto instance = instance_on_file();
  ASSERT_TRUE(instance);
  httplib::Client client("127.0.0.1", page.port());
  // The secret from the file and the token from the session are separate credentials; the requests
  // below try each where the other belongs.
  const httplib::Headers secret{{"Authorization", "Bearer " + instance->secret}};

  auto with_token = client.Post(std::string(kBrowserPagePath), page.bearer(), "{}", "application/json");
  ASSERT_TRUE(with_token);
  EXPECT_EQ(with_token->status, 401);
  auto presence_with_secret = client.Get("/v1/presence", secret);
  ASSERT_TRUE(presence_with_secret);
  EXPECT_EQ(presence_with_secret->status, 401);
  auto quit_with_secret = client.Post("/v1/quit", secret, "", "application/json");
  ASSERT_TRUE(quit_with_secret);
  EXPECT_EQ(quit_with_secret->status, 401);
  // The secret is the right one here, so the 405 is about the method alone.
  auto control_get = client.Get(std::string(kBrowserPagePath), secret);
  ASSERT_TRUE(control_get);
  EXPECT_EQ(control_get->status, 405);
  // The one address is the mode's own first page: none of the refused requests reached the opener.
  EXPECT_EQ(opener.count(), 1u);

  mode.stop();
  EXPECT_EQ(run.get(), 0);
}

TEST_F(BrowserModeTest, StaleFilesAreReplaced) {
  // A port nothing listens on any more, and a live server of this program
  // that does not know the file's secret (another instance's leftover).
  const int closed_port = nettest::free_loopback_port();
  ApiServer other(ApiServerOptions{0, "other-token"});
  const int other_port = other.bind().value();
  std::jthread other_thread([&other] { other.run(); });
  // Locals are destroyed in reverse order, so this stops the server before other_thread joins,
  // also when an assertion leaves the test early. The thread's function takes no stop token, so
  // the jthread alone could not end run().
  struct StopAtEnd {
    ApiServer& server;
    ~StopAtEnd() { server.stop(); }
  } stop_other{other};

  // The three leftovers fail in different ways: nothing listens, a live server refuses the secret,
  // and the last text does not parse, so no request is made for it.
  for (const std::string& stale : {browser_instance_text({closed_port, std::string(64, 'b')}),
                                   browser_instance_text({other_port, std::string(64, 'c')}), std::string("{}")}) {
    // Written anew each round, because the mode of the round before replaced the file and then
    // removed its own.
    ASSERT_TRUE(write_private_file(dir_ / "state" / "browser-mode.json", stale));
    RecordingOpener opener;
    BrowserMode mode(options(opener, milliseconds(60'000)));
    auto run = std::async(std::launch::async, [&mode] { return mode.run(); });
    const Address address = parse_address(opener.wait_for(1).at(0));
    const auto instance = instance_on_file();
    ASSERT_TRUE(instance) << stale;
    EXPECT_EQ(instance->port, address.port) << stale;
    EXPECT_NE(instance->port, other_port);
    mode.stop();
    EXPECT_EQ(run.get(), 0) << stale;
  }
}

TEST_F(BrowserModeTest, FileOfANewerInstanceIsLeftInPlace) {
  RecordingOpener opener;
  BrowserMode mode(options(opener, milliseconds(60'000)));
  auto run = std::async(std::launch::async, [&mode] { return mode.run(); });
  opener.wait_for(1);
  // The text has to be valid: an unparsable file is left in place anyway, and the test would then
  // pass without the secrets being compared.
  const std::string newer = browser_instance_text({1, std::string(64, 'd')});
  ASSERT_TRUE(write_private_file(dir_ / "state" / "browser-mode.json", newer));
  mode.stop();
  EXPECT_EQ(run.get(), 0);
  EXPECT_EQ(read_private_file(dir_ / "state" / "browser-mode.json"), newer);
}

TEST_F(BrowserModeTest, OpenerFailurePrintsTheAddressAndStillServes) {
  RecordingOpener opener;
  opener.fail();
  BrowserMode mode(options(opener, milliseconds(60'000)));
  auto run = std::async(std::launch::async, [&mode] { return mode.run(); });
  const std::string url = opener.wait_for(1).at(0);
  // The address that could not be opened still works, as its code has not been spent.
  Page page(url);
  EXPECT_FALSE(page.token().empty());
  EXPECT_NE(log().find("could not open the browser (no browser here); open " + url), std::string::npos) << log();
  mode.stop();
  EXPECT_EQ(run.get(), 0);
}

TEST(ServeWithoutBrowserMode, HasNoPresenceQuitOrControlPath) {
  ApiServer server(ApiServerOptions{0, "serve-token"});
  const int port = server.bind().value();
  std::thread serving([&server] { server.run(); });
  httplib::Client client("127.0.0.1", port);
  const httplib::Headers bearer{{"Authorization", "Bearer serve-token"}};
  auto presence = client.Get("/v1/presence", bearer);
  ASSERT_TRUE(presence);
  EXPECT_EQ(presence->status, 404);
  for (const std::string& path :
       {std::string("/v1/quit"), std::string("/v1/presence/beat"), std::string(kBrowserPagePath)}) {
    auto post = client.Post(path, bearer, "{}", "application/json");
    ASSERT_TRUE(post) << path;
    EXPECT_EQ(post->status, 405) << path;
  }
  server.stop();
  serving.join();
}

}  // namespace
}  // namespace zf
