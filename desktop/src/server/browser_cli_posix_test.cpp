// `zenfold browser` as a user starts it: the real program, its opener being
// a stand-in "xdg-open" first on the search path that writes down the
// address it was given instead of starting a browser, and the per-user
// folder in a scratch folder.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/nettest/loopback_socket.hpp"
#include "core/testing/temp_dir.hpp"
#include "core/util/json.hpp"
#include "desktop/src/server/browser_instance.hpp"
#include "desktop/src/lib/private_file.hpp"

namespace zf {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that does not exist reads as empty text. opened() relies on this while it waits for the
// opener to run for the first time.
std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class BrowserCli : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "run");
    fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    // It writes down the address a browser would reach ("opened"; from a
    // forwarding page, the link in it), what it was given ("given"), every
    // process's command line while it runs, and what it inherited: its
    // signal masks and its open descriptors (as its own children see them:
    // the shell blocks signals while it waits for one). A forwarding page is
    // written down as the one-time address its form stands for.
    const std::string here = dir_.path().string();
    zf::testing::write_file(dir_ / "bin" / "xdg-open",
                            "#!/bin/sh\n"
                            "grep -E '^Sig(Blk|Ign):' /proc/self/status > '" + here + "/opener-signals'\n"
                            "ls -l /proc/self/fd/ > '" + here + "/opener-fds' 2>&1\n"
                            "cat /proc/[0-9]*/cmdline 2>/dev/null | tr '\\000' '\\n' >> '" + here + "/command-lines'\n"
                            "echo \"$1\" >> '" + here + "/given'\n"
                            "case \"$1\" in\n"
                            "  file://*) sed -n 's/.*action=\"\\([^\"]*\\)v1\\/session\\/open\".*name=\"code\" value=\"\\([^\"]*\\)\".*/\\1#code=\\2/p' \"${1#file://}\" >> '" + here + "/opened' ;;\n"
                            "  *) echo \"$1\" >> '" + here + "/opened' ;;\n"
                            "esac\n");
    fs::permissions(dir_ / "bin" / "xdg-open", fs::perms::owner_all);
    // A desktop notification is written down instead of shown.
    zf::testing::write_file(dir_ / "bin" / "notify-send", "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + here + "/notices'\n");
    fs::permissions(dir_ / "bin" / "notify-send", fs::perms::owner_all);
  }

  // Starts the program with `arguments`; standard error goes to `log`.
  pid_t start(const std::vector<std::string>& arguments, const std::string& log = "stderr") {
    std::vector<std::string> args{std::string(ZF_BIN_DIR) + "/zenfold"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"PATH=" + (dir_ / "bin").string() + ":/usr/bin:/bin",
                                 "XDG_RUNTIME_DIR=" + (dir_ / "run").string(), "HOME=" + dir_.path().string(),
                                 "STEAM_ROOT=" + (dir_ / "no-steam").string(), "DISPLAY=:zf-test"};
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log_path = (dir_ / log).string();
    posix_spawn_file_actions_addopen(&actions, 2, log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // The exit status, or none when the program is still running after a
  // generous wait.
  static std::optional<int> wait_exit(pid_t pid, std::chrono::seconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      // WNOHANG keeps the limit in force. Death by a signal is reported as 128 plus its number, so
      // an unhandled SIGTERM gives 143 and cannot pass for exit status 0.
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  // waitpid also collects a child that has ended, and its status is lost to a later wait_exit().
  // Use this only where the program should still be alive, or where the status no longer matters.
  static bool running(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
  }

  // The addresses opened so far, waiting until there are `count`.
  std::vector<std::string> opened(std::size_t count) {
    // At the deadline it returns what is there, which may be fewer than count, so a caller that
    // needs them all checks the size.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    std::vector<std::string> lines;
    while (std::chrono::steady_clock::now() < deadline) {
      lines = lines_of(read_text(dir_ / "opened"));
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(20ms);
    }
    return lines;
  }

  fs::path instance_file() const { return dir_ / "run" / "zenfold" / "browser-mode.json"; }

  // Runs after a failed assertion too, so no program outlives its test. For one already collected
  // waitpid reports an error, running() is false and no signal is sent.
  void TearDown() override {
    for (pid_t pid : started_) {
      if (running(pid)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  }

  pid_t keep(pid_t pid) {
    started_.push_back(pid);
    return pid;
  }

  zf::testing::TempDir dir_;
  std::vector<pid_t> started_;
};

// A page: trades the address's code for the token and holds its presence
// until destroyed.
class HeldPage {
 public:
  explicit HeldPage(const std::string& url) {
    const auto colon = url.rfind(':');
    port_ = std::stoi(url.substr(colon + 1));
    const std::string code = url.substr(url.find("#code=") + 6);
    httplib::Client client("127.0.0.1", port_);
    const httplib::Headers origin{{"Origin", "http://127.0.0.1:" + std::to_string(port_)}};
    auto session = client.Post("/v1/session", origin, R"({"code":")" + code + R"("})", "application/json");
    EXPECT_TRUE(session && session->status == 200);
    const std::string token = session ? Json::parse(session->body, nullptr, false).value("token", "") : "";
    std::promise<void> greeted;
    auto ready = greeted.get_future();
    holder_ = std::thread([this, token, greeted = std::move(greeted)]() mutable {
      httplib::Client stream("127.0.0.1", port_);
      bool first = true;
      stream.Get("/v1/presence", httplib::Headers{{"Authorization", "Bearer " + token}},
                 [&](const char*, std::size_t) {
                   if (std::exchange(first, false)) greeted.set_value();
                   return !closing_.load();
                 });
      if (first) greeted.set_value();
    });
    ready.wait();
    token_ = token;
  }
  ~HeldPage() {
    closing_ = true;
    holder_.join();
  }
  int port() const { return port_; }
  const std::string& token() const { return token_; }

 private:
  int port_ = 0;
  std::string token_;
  // Atomic because the test's thread sets it while the holder thread reads it.
  std::atomic<bool> closing_{false};
  std::thread holder_;
};

TEST_F(BrowserCli, OpensThePageWritesAnOwnerOnlyFileAndEndsWhenThePageIsGone) {
  // The short limit makes the test quick: it has to run out once the page is gone, but not during
  // the three seconds the page is held.
  const pid_t first = keep(start({"browser", "--idle-timeout", "1"}));
  const auto urls = opened(1);
  ASSERT_EQ(urls.size(), 1u);
  ASSERT_TRUE(urls[0].starts_with("http://127.0.0.1:")) << urls[0];

  struct stat info {};
  ASSERT_EQ(::stat(instance_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(instance_file().parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const auto instance = parse_browser_instance(read_text(instance_file()));
  ASSERT_TRUE(instance);

  {
    HeldPage page(urls[0]);
    EXPECT_EQ(page.port(), instance->port);
    // Several idle limits pass while the page is open.
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(running(first));

    // A second start hands over to the first one and ends.
    const pid_t second = start({"browser"});
    EXPECT_EQ(wait_exit(second), 0);
    const auto again = opened(2);
    ASSERT_EQ(again.size(), 2u);
    // Everything before '#' is equal, so the new page belongs to the first instance's port; the
    // codes differ because each works only once.
    EXPECT_EQ(again[1].substr(0, again[1].find('#')), again[0].substr(0, again[0].find('#')));
    EXPECT_NE(again[1], again[0]);
    EXPECT_NE(read_text(dir_ / "stderr").find("it opened a new page"), std::string::npos);
  }
  // The page was released at the end of the block, so the idle limit now ends the program, which
  // also removes its file.
  EXPECT_EQ(wait_exit(first), 0);
  EXPECT_FALSE(fs::exists(instance_file()));
  EXPECT_NE(read_text(dir_ / "stderr").find("no page is open any more; quitting"), std::string::npos);
}

TEST_F(BrowserCli, QuitFromThePageAndStopRequestsEndIt) {
  const pid_t quitting = keep(start({"browser"}));
  {
    HeldPage page(opened(1).at(0));
    httplib::Client client("127.0.0.1", page.port());
    auto quit = client.Post("/v1/quit", httplib::Headers{{"Authorization", "Bearer " + page.token()}}, "",
                            "application/json");
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->status, 202);
    // The page is still held at this point, so quitting does not wait for it to close.
    EXPECT_EQ(wait_exit(quitting), 0);
  }
  for (int signal : {SIGTERM, SIGINT}) {
    const pid_t stopped = keep(start({"browser"}));
    const auto before = opened(1).size();
    opened(before + 1);
    ::kill(stopped, signal);
    // Exit status 0 shows that the program handled the signal and ended by itself; otherwise
    // wait_exit() would give 143 for SIGTERM or 130 for SIGINT.
    EXPECT_EQ(wait_exit(stopped), 0) << signal;
    EXPECT_FALSE(fs::exists(instance_file())) << signal;
  }
}

TEST_F(BrowserCli, StaleOrForeignFileIsReplaced) {
  // Left by an instance that is gone: nothing listens on its port any more.
  const int closed_port = nettest::free_loopback_port();
  // The file is well formed and private, so only the silent port tells that it is stale. The
  // repeated digit makes the old secret easy to recognise afterwards.
  ASSERT_TRUE(write_private_file(instance_file(), browser_instance_text({closed_port, std::string(64, 'e')})));
  const pid_t started = keep(start({"browser"}));
  const auto urls = opened(1);
  ASSERT_EQ(urls.size(), 1u);
  const auto instance = parse_browser_instance(read_text(instance_file()));
  ASSERT_TRUE(instance);
  EXPECT_NE(instance->secret, std::string(64, 'e'));
  EXPECT_TRUE(urls[0].starts_with("http://127.0.0.1:" + std::to_string(instance->port) + "/#code="));
  EXPECT_NE(read_text(dir_ / "stderr").find("the instance file is stale"), std::string::npos);
  ::kill(started, SIGTERM);
  EXPECT_EQ(wait_exit(started), 0);

  // A file others could read is not believed either, and is replaced.
  ASSERT_TRUE(write_private_file(instance_file(), browser_instance_text({closed_port, std::string(64, 'f')})));
  ::chmod(instance_file().c_str(), 0644);
  const pid_t again = keep(start({"browser"}));
  opened(2);
  struct stat info {};
  ASSERT_EQ(::stat(instance_file().c_str(), &info), 0);
  // The file was opened up to 0644 before this start, so 0600 together with a different secret
  // shows that a new one was written.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(parse_browser_instance(read_text(instance_file()))->secret, std::string(64, 'f'));
  ::kill(again, SIGTERM);
  EXPECT_EQ(wait_exit(again), 0);
}

TEST_F(BrowserCli, TheOneTimeCodeIsOnNoCommandLine) {
  const pid_t started = keep(start({"browser"}));
  const auto urls = opened(1);
  ASSERT_EQ(urls.size(), 1u);
  const std::string code = urls[0].substr(urls[0].find("#code=") + 6);
  ASSERT_EQ(code.size(), 32u) << urls[0];
  // The opener was given an owner-only page of the private folder.
  const std::string given = lines_of(read_text(dir_ / "given")).at(0);
  const std::string prefix = "file://" + (dir_ / "run" / "zenfold" / "open-").string();
  ASSERT_TRUE(given.starts_with(prefix)) << given;
  struct stat info {};
  ASSERT_EQ(::stat(given.substr(7).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string command_lines = read_text(dir_ / "command-lines");
  EXPECT_NE(command_lines.find("xdg-open"), std::string::npos) << "the snapshot was taken while the opener ran";
  EXPECT_EQ(command_lines.find(code), std::string::npos);
  ::kill(started, SIGTERM);
  EXPECT_EQ(wait_exit(started), 0);
  EXPECT_FALSE(fs::exists(given.substr(7))) << "the page is removed at the end";
}

TEST_F(BrowserCli, TheOpenerInheritsNoSignalSettingsAndNoSockets) {
  // The program's own parent ignores a signal; the opener must not.
  ::signal(SIGHUP, SIG_IGN);
  const pid_t started = keep(start({"browser"}));
  ::signal(SIGHUP, SIG_DFL);
  opened(1);
  // Signals 1 to 31; the C library keeps two real-time signals above them
  // for itself.
  const auto lines = lines_of(read_text(dir_ / "opener-signals"));
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) {
    const auto mask = std::stoull(line.substr(line.find('\t') + 1), nullptr, 16);
    EXPECT_EQ(mask & 0x7fffffffULL, 0u) << line;
  }
  const std::string descriptors = read_text(dir_ / "opener-fds");
  EXPECT_EQ(descriptors.find("socket:"), std::string::npos) << descriptors;
  EXPECT_EQ(descriptors.find("memfd:"), std::string::npos) << descriptors;
  ::kill(started, SIGTERM);
  EXPECT_EQ(wait_exit(started), 0);
}

TEST_F(BrowserCli, SimultaneousStartsGiveOneServer) {
  std::vector<pid_t> starts;
  for (int i = 0; i < 3; ++i) starts.push_back(keep(start({"browser"})));
  const auto urls = opened(3);
  ASSERT_EQ(urls.size(), 3u);
  for (const auto& url : urls) EXPECT_EQ(url.substr(0, url.find('#')), urls[0].substr(0, urls[0].find('#')));
  // Two of them hand over and end; one serves.
  std::vector<pid_t> serving = starts;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (serving.size() > 1 && std::chrono::steady_clock::now() < deadline) {
    std::erase_if(serving, [](pid_t pid) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) != pid) return false;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      return true;
    });
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(serving.size(), 1u);
  const pid_t server = serving.front();
  ::kill(server, SIGTERM);
  EXPECT_EQ(wait_exit(server), 0);
}

TEST_F(BrowserCli, KeepsItsPortFromOneStartToTheNext) {
  const auto port_of = [](const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); };
  const pid_t first = keep(start({"browser"}));
  const int port = port_of(opened(1).at(0));
  ::kill(first, SIGTERM);
  ASSERT_EQ(wait_exit(first), 0);
  EXPECT_EQ(read_text(dir_ / ".local" / "state" / "zenfold" / "browser-port"), std::to_string(port) + "\n");

  const pid_t second = keep(start({"browser"}));
  EXPECT_EQ(port_of(opened(2).at(1)), port);
  ::kill(second, SIGTERM);
  ASSERT_EQ(wait_exit(second), 0);

  // Taken by something else: another port, which is then kept.
  httplib::Server other;
  ASSERT_TRUE(other.bind_to_port("127.0.0.1", port));
  const pid_t third = keep(start({"browser"}));
  const int moved = port_of(opened(3).at(2));
  EXPECT_NE(moved, port);
  EXPECT_EQ(read_text(dir_ / ".local" / "state" / "zenfold" / "browser-port"), std::to_string(moved) + "\n");
  ::kill(third, SIGTERM);
  EXPECT_EQ(wait_exit(third), 0);
}

TEST_F(BrowserCli, ABrowserThatCannotBeOpenedIsToldToTheUser) {
  zf::testing::write_file(dir_ / "bin" / "xdg-open", "#!/bin/sh\necho \"$1\" >> '" + (dir_ / "given").string() + "'\nexit 3\n");
  const pid_t started = keep(start({"browser"}));
  std::string notices;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (notices.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    notices = read_text(dir_ / "notices");
  }
  const std::string given = lines_of(read_text(dir_ / "given")).at(0);
  EXPECT_TRUE(notices.starts_with("--app-name=禅叠馆|")) << notices;
  EXPECT_NE(notices.find("|禅叠馆无法打开浏览器|"), std::string::npos) << notices;
  EXPECT_NE(notices.find(given), std::string::npos) << "the page to open by hand: " << notices;
  EXPECT_TRUE(running(started)) << "it still serves";
  ::kill(started, SIGTERM);
  EXPECT_EQ(wait_exit(started), 0);
}

TEST_F(BrowserCli, RejectsBadArguments) {
  // In turn the idle limit has no value, is negative, or is not a number, and the last list has an
  // option this command refuses.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"browser", "--idle-timeout"}, {"browser", "--idle-timeout", "-1"},
        {"browser", "--idle-timeout=soon"}, {"browser", "--port", "1"}}) {
    EXPECT_EQ(wait_exit(keep(start(arguments))), 64) << arguments.back();
  }
  // The opener creates this file on its first run, so its absence shows that no page was opened
  // for any of the refused starts.
  EXPECT_FALSE(fs::exists(dir_ / "opened"));
}

}  // namespace
}  // namespace zf
