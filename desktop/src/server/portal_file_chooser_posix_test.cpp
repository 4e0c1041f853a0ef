// The portal's file chooser against a stand-in portal on a private session
// bus: a dbus-daemon started for each test with a session bus configuration
// of its own that lists no services, so that no portal of this machine is started on
// it. The stand-in owns the portal's name on its own connection and thread
// and answers OpenFile as a real portal does: a Request object, then its
// Response signal.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "core/testing/temp_dir.hpp"
#include "core/util/env.hpp"
#include "desktop/src/server/api_server.hpp"
#include "desktop/src/server/page_presence.hpp"
#include "desktop/src/server/portal_file_chooser.hpp"

namespace zf {
namespace {

// A session bus of the test's own.
class PrivateBus {
 public:
  PrivateBus() {
    const auto config = folder_ / "session.conf";
    testing::write_file(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig><type>session</type><listen>unix:dir=" + folder_.path().string() +
                                "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                "<allow own=\"*\"/></policy></busconfig>\n");
    const std::string command =
        "dbus-daemon --config-file='" + config.string() + "' --fork --print-address=1 --print-pid=1";
    FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) return;
    char line[1024];
    if (std::fgets(line, sizeof line, out) != nullptr) address_ = std::string(line, std::strcspn(line, "\n"));
    if (std::fgets(line, sizeof line, out) != nullptr) pid_ = static_cast<pid_t>(std::atoi(line));
    ::pclose(out);
  }
  ~PrivateBus() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }

 private:
  testing::TempDir folder_;
  std::string address_;
  pid_t pid_ = 0;
};

constexpr const char* kFileChooserXml =
    "<node><interface name='org.freedesktop.portal.FileChooser'>"
    "<method name='OpenFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
    "</interface></node>";
constexpr const char* kRequestXml =
    "<node><interface name='org.freedesktop.portal.Request'><method name='Close'/></interface></node>";

// The stand-in portal. `Hold` leaves the dialog open until it is closed.
class FakePortal {
 public:
  enum class Reply { Choose, Cancel, Hold };

  FakePortal(const std::string& address, Reply reply, std::vector<std::string> uris = {})
      : reply_(reply), uris_(std::move(uris)) {
    std::promise<bool> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, address, &ready] { run(address, ready); });
    ok_ = started.get();
  }
  ~FakePortal() { stop(); }
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;

  bool ok() const { return ok_; }
  // Ends the portal: its connection closes and the bus sees its name go.
  void stop() {
    if (!thread_.joinable()) return;
    g_main_context_invoke(context_, [](gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return G_SOURCE_REMOVE; },
                          loop_);
    thread_.join();
  }

  // What OpenFile was given, as GVariant text, and how often a Request was closed.
  std::string asked() {
    std::lock_guard guard(lock_);
    return asked_;
  }
  int opened() const { return opened_; }
  int closes() const { return closes_; }

 private:
  struct Call {
    FakePortal* portal;
    std::string sender;
    std::string path;
  };

  void run(const std::string& address, std::promise<bool>& ready) {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    bool owned = false;
    if (bus != nullptr) {
      bus_ = bus;
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kFileChooserXml, nullptr);
      static const GDBusInterfaceVTable vtable{on_open_file, nullptr, nullptr, {}};
      g_dbus_connection_register_object(bus, kPortalObjectPath, node->interfaces[0], &vtable, this, nullptr, nullptr);
      g_dbus_node_info_unref(node);
      GVariant* answer = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", kPortalBusName, 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (answer != nullptr) {
        guint32 result = 0;
        g_variant_get(answer, "(u)", &result);
        owned = result == 1;
        g_variant_unref(answer);
      }
    }
    ready.set_value(owned);
    if (owned) g_main_loop_run(loop_);
    if (bus != nullptr) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  static void on_open_file(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* portal = static_cast<FakePortal*>(data);
    {
      std::lock_guard guard(portal->lock_);
      g_autofree gchar* text = g_variant_print(parameters, FALSE);
      portal->asked_ = text;
    }
    const gchar* token = "t";
    g_autoptr(GVariant) options = g_variant_get_child_value(parameters, 2);
    g_variant_lookup(options, "handle_token", "&s", &token);
    auto* call = new Call{portal, sender, portal_request_path(sender, token)};
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kRequestXml, nullptr);
    static const GDBusInterfaceVTable vtable{on_close, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus, call->path.c_str(), node->interfaces[0], &vtable, portal, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", call->path.c_str()));
    ++portal->opened_;
    if (portal->reply_ == Reply::Hold) {
      delete call;
      return;
    }
    // The answer follows the call's reply, as the user's choice does.
    GSource* later = g_idle_source_new();
    g_source_set_callback(later, respond, call, [](gpointer c) { delete static_cast<Call*>(c); });
    g_source_attach(later, portal->context_);
    g_source_unref(later);
  }

  static gboolean respond(gpointer data) {
    auto* call = static_cast<Call*>(data);
    FakePortal* portal = call->portal;
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    if (portal->reply_ == Reply::Choose) {
      GVariantBuilder uris;
      g_variant_builder_init(&uris, G_VARIANT_TYPE_STRING_ARRAY);
      for (const auto& uri : portal->uris_) g_variant_builder_add(&uris, "s", uri.c_str());
      g_variant_builder_add(&results, "{sv}", "uris", g_variant_builder_end(&uris));
    }
    const guint32 code = portal->reply_ == Reply::Choose ? 0 : 1;
    g_dbus_connection_emit_signal(portal->bus_, call->sender.c_str(), call->path.c_str(),
                                  "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(u@a{sv})", code, g_variant_builder_end(&results)), nullptr);
    return G_SOURCE_REMOVE;
  }

  static void on_close(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                       GDBusMethodInvocation* invocation, gpointer data) {
    ++static_cast<FakePortal*>(data)->closes_;
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  Reply reply_;
  std::vector<std::string> uris_;
  std::thread thread_;
  bool ok_ = false;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  std::mutex lock_;
  std::string asked_;
  std::atomic<int> opened_{0};
  std::atomic<int> closes_{0};
};

FileDialogRequest export_files_request() {
  return FileDialogRequest{"选择平台库导出文件", true, {{"平台库导出", {"json"}}}};
}

class PortalFileChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon could not be started (scripts/setup-deps.sh installs it)";
  }
  PrivateBus bus_;
};

TEST_F(PortalFileChooserTest, ReturnsTheChosenFilesAsPaths) {
  FakePortal portal(bus_.address(), FakePortal::Reply::Choose,
                    {"file:///home/u/epic-library.json", "file:///home/u/My%20Games/%E5%AF%BC%E5%87%BA.json",
                     "sftp://elsewhere/x.json"});
  ASSERT_TRUE(portal.ok());
  const FileDialogAnswer answer = choose_files_through_portal(bus_.address(), export_files_request());
  ASSERT_EQ(answer.outcome, FileDialogOutcome::Chosen) << answer.reason;
  EXPECT_EQ(answer.paths, (std::vector<std::string>{"/home/u/epic-library.json", "/home/u/My Games/导出.json"}));
  const std::string asked = portal.asked();
  EXPECT_NE(asked.find("'选择平台库导出文件'"), std::string::npos) << asked;
  EXPECT_NE(asked.find("'multiple': <true>"), std::string::npos) << asked;
  EXPECT_NE(asked.find("'filters': <[('平台库导出', [(uint32 0, '*.json'), (0, '*.JSON')])]>"), std::string::npos)
      << asked;
  EXPECT_NE(asked.find("'current_filter': <('平台库导出', [(uint32 0, '*.json'), (0, '*.JSON')])>"), std::string::npos)
      << asked;
}

TEST_F(PortalFileChooserTest, GivesNoneWhenCancelled) {
  FakePortal portal(bus_.address(), FakePortal::Reply::Cancel);
  ASSERT_TRUE(portal.ok());
  const FileDialogAnswer answer = choose_files_through_portal(bus_.address(), export_files_request());
  EXPECT_EQ(answer.outcome, FileDialogOutcome::Cancelled) << answer.reason;
  EXPECT_TRUE(answer.paths.empty());
}

TEST_F(PortalFileChooserTest, IsUnavailableWithoutAPortalOrABus) {
  const FileDialogAnswer no_portal = choose_files_through_portal(bus_.address(), export_files_request());
  EXPECT_EQ(no_portal.outcome, FileDialogOutcome::Unavailable);
  EXPECT_NE(no_portal.reason.find("xdg-desktop-portal"), std::string::npos) << no_portal.reason;
  EXPECT_EQ(choose_files_through_portal("", export_files_request()).outcome, FileDialogOutcome::Unavailable);
  testing::TempDir empty;
  EXPECT_EQ(choose_files_through_portal("unix:path=" + (empty / "bus").string(), export_files_request()).outcome,
            FileDialogOutcome::Unavailable);
}

TEST_F(PortalFileChooserTest, ClosesTheDialogOnceTheCallerHasGone) {
  FakePortal portal(bus_.address(), FakePortal::Reply::Hold);
  ASSERT_TRUE(portal.ok());
  PortalWait wait;
  wait.caller_gone = [&portal] { return portal.opened() > 0; };
  const FileDialogAnswer answer = choose_files_through_portal(bus_.address(), export_files_request(), wait);
  EXPECT_EQ(answer.outcome, FileDialogOutcome::Cancelled) << answer.reason;
  EXPECT_EQ(portal.closes(), 1);
}

TEST_F(PortalFileChooserTest, IsUnavailableWhenThePortalGoesAwayWhileOpen) {
  FakePortal portal(bus_.address(), FakePortal::Reply::Hold);
  ASSERT_TRUE(portal.ok());
  auto answer = std::async(std::launch::async,
                           [this] { return choose_files_through_portal(bus_.address(), export_files_request()); });
  while (portal.opened() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  portal.stop();
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(answer.get().outcome, FileDialogOutcome::Unavailable);
}

// The page's request in the browser mode reaches the portal of the session
// bus; `zenfold serve` has no dialog to offer.
TEST_F(PortalFileChooserTest, TheBrowserModeServesThePortalsChoiceAndServeDoesNot) {
  FakePortal portal(bus_.address(), FakePortal::Reply::Choose, {"file:///home/u/ea-library.json"});
  ASSERT_TRUE(portal.ok());
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::optional<std::string> saved_address = saved ? std::optional<std::string>(saved) : std::nullopt;
  set_env_var("DBUS_SESSION_BUS_ADDRESS", bus_.address());
  const std::string body = R"({"multiple":true,"filters":[{"name":"平台库导出","extensions":["json"]}]})";

  PagePresence presence(PagePresence::Settings{});
  ApiServer browser(ApiServerOptions{0, "browser-token"},
                    BrowserModeRoutes{&presence, [] {}, std::string(64, 's'),
                                      [](const std::string&) -> Expected<void, std::string> { return {}; }});
  ApiServer serve(ApiServerOptions{0, "serve-token"});
  const int browser_port = browser.bind().value();
  const int serve_port = serve.bind().value();
  std::thread browser_thread([&browser] { browser.run(); });
  std::thread serve_thread([&serve] { serve.run(); });

  httplib::Client to_browser("127.0.0.1", browser_port);
  to_browser.set_read_timeout(60, 0);
  auto chosen = to_browser.Post("/v1/shell/open_file_dialog", {{"Authorization", "Bearer browser-token"}}, body,
                                "application/json");
  auto version = to_browser.Post("/v1/shell/version", {{"Authorization", "Bearer browser-token"}}, "{}",
                                 "application/json");
  auto without_token = to_browser.Post("/v1/shell/open_file_dialog", body, "application/json");
  httplib::Client to_serve("127.0.0.1", serve_port);
  auto under_serve = to_serve.Post("/v1/shell/open_file_dialog", {{"Authorization", "Bearer serve-token"}}, body,
                                   "application/json");
  presence.close();
  browser.stop();
  serve.stop();
  browser_thread.join();
  serve_thread.join();
  set_env_var("DBUS_SESSION_BUS_ADDRESS", saved_address);

  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->status, 200);
  EXPECT_EQ(Json::parse(chosen->body), Json::parse(R"(["/home/u/ea-library.json"])"));
  EXPECT_EQ(portal.opened(), 1);
  ASSERT_TRUE(version && without_token && under_serve);
  EXPECT_EQ(version->status, 404);
  EXPECT_EQ(without_token->status, 401);
  EXPECT_EQ(under_serve->status, 404);
}

TEST(SessionBusAddress, IsEmptyWithoutAnAddressOrASocket) {
  testing::TempDir runtime;
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string saved_address = saved ? saved : "";
  const char* saved_runtime_text = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved_runtime = saved_runtime_text ? saved_runtime_text : "";
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  EXPECT_EQ(session_bus_address(), "");
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere/bus", 1);
  EXPECT_EQ(session_bus_address(), "unix:path=/nowhere/bus");
  if (saved) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_address.c_str(), 1);
  else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (saved_runtime_text) ::setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace zf
