#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "desktop/src/server/portal_file_chooser.hpp"

namespace zf {
namespace {

constexpr const char* kFileChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// Starting a portal the bus activates may take a while.
constexpr int kCallTimeoutMs = 30000;

// Response codes of a portal Request.
constexpr guint32 kResponseSuccess = 0;
constexpr guint32 kResponseCancelled = 1;

FileDialogAnswer unavailable(std::string reason) {
  return FileDialogAnswer{FileDialogOutcome::Unavailable, {}, std::move(reason)};
}

// What the signal handlers saw, read by the waiting loop (all on the
// calling thread: the signals are dispatched in its own main context).
struct PortalState {
  std::string portal_owner;  // the portal's unique name, once known
  bool answered = false;
  guint32 code = 0;
  std::vector<std::string> uris;
  bool portal_gone = false;
};

void on_response(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data) {
  auto* state = static_cast<PortalState*>(data);
  // Only the portal itself answers its requests.
  if (state->answered || sender == nullptr) return;
  if (!state->portal_owner.empty() && state->portal_owner != sender) return;
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  guint32 code = 0;
  g_autoptr(GVariant) results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &code, &results);
  state->answered = true;
  state->code = code;
  g_autoptr(GVariant) uris = g_variant_lookup_value(results, "uris", G_VARIANT_TYPE_STRING_ARRAY);
  if (uris == nullptr) return;
  gsize count = 0;
  g_autofree const gchar** texts = g_variant_get_strv(uris, &count);
  for (gsize i = 0; i < count; ++i) state->uris.emplace_back(texts[i]);
}

void on_owner_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                      gpointer data) {
  auto* state = static_cast<PortalState*>(data);
  const gchar* name = nullptr;
  const gchar* old_owner = nullptr;
  const gchar* new_owner = nullptr;
  g_variant_get(parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
  if (!state->portal_owner.empty() && state->portal_owner == old_owner && state->portal_owner != new_owner) {
    state->portal_gone = true;
  }
}

gboolean on_tick(gpointer) { return G_SOURCE_CONTINUE; }

// The reply of a call to the bus itself, or null with `error` set.
GVariant* call_bus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* reply_type,
                   GError** error) {
  return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     method, parameters, G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE,
                                     kCallTimeoutMs, nullptr, error);
}

// True when the portal runs on the bus, or the bus can start it.
bool portal_on_bus(GDBusConnection* bus) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) owned = call_bus(bus, "NameHasOwner", g_variant_new("(s)", kPortalBusName), "(b)", &error);
  gboolean has_owner = FALSE;
  if (owned != nullptr) g_variant_get(owned, "(b)", &has_owner);
  if (has_owner) return true;
  g_autoptr(GVariant) activatable = call_bus(bus, "ListActivatableNames", nullptr, "(as)", nullptr);
  if (activatable == nullptr) return false;
  g_autoptr(GVariant) names = g_variant_get_child_value(activatable, 0);
  gsize count = 0;
  g_autofree const gchar** texts = g_variant_get_strv(names, &count);
  for (gsize i = 0; i < count; ++i) {
    if (g_str_equal(texts[i], kPortalBusName)) return true;
  }
  return false;
}

std::string portal_owner(GDBusConnection* bus) {
  g_autoptr(GVariant) owner = call_bus(bus, "GetNameOwner", g_variant_new("(s)", kPortalBusName), "(s)", nullptr);
  if (owner == nullptr) return {};
  const gchar* name = nullptr;
  g_variant_get(owner, "(&s)", &name);
  return name ? name : "";
}

// The filter list a(sa(us)): glob patterns (type 0), in both letter cases,
// since the portal's patterns are compared exactly.
GVariant* filter_entry(const FileTypeFilter& filter) {
  GVariantBuilder patterns;
  g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
  for (const auto& extension : filter.extensions) {
    const std::string lower = "*." + extension;
    g_variant_builder_add(&patterns, "(us)", 0u, lower.c_str());
    g_autofree gchar* upper = g_ascii_strup(extension.c_str(), -1);
    if (extension != upper) g_variant_builder_add(&patterns, "(us)", 0u, ("*." + std::string(upper)).c_str());
  }
  const std::string name = filter.name.empty() ? "*." + filter.extensions.front() : filter.name;
  return g_variant_new("(s@a(us))", name.c_str(), g_variant_builder_end(&patterns));
}

GVariant* open_file_parameters(const FileDialogRequest& request, const std::string& token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(request.multiple));
  if (request.directory) g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
  if (!request.filters.empty()) {
    GVariantBuilder filters;
    g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
    for (const auto& filter : request.filters) g_variant_builder_add_value(&filters, filter_entry(filter));
    g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
    g_variant_builder_add(&options, "{sv}", "current_filter", filter_entry(request.filters.front()));
  }
  const std::string title = request.title.empty() ? std::string("选择文件") : request.title;
  // No parent window: the page's browser window cannot be named here.
  return g_variant_new("(ss@a{sv})", "", title.c_str(), g_variant_builder_end(&options));
}

// The calling thread's own main context for as long as the object lives,
// so that the signals of this call are dispatched only here.
class ThreadContext {
 public:
  ThreadContext() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
  ~ThreadContext() {
    // Dispatches what is still pending (the unsubscriptions' clean-ups).
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }
  ThreadContext(const ThreadContext&) = delete;
  ThreadContext& operator=(const ThreadContext&) = delete;
  GMainContext* get() const { return context_; }

 private:
  GMainContext* context_;
};

// Holds a signal subscription until it goes out of scope.
class Subscription {
 public:
  Subscription(GDBusConnection* bus, guint id) : bus_(bus), id_(id) {}
  ~Subscription() {
    if (id_ != 0) g_dbus_connection_signal_unsubscribe(bus_, id_);
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

 private:
  GDBusConnection* bus_;
  guint id_;
};

guint subscribe_response(GDBusConnection* bus, const std::string& path, PortalState* state) {
  return g_dbus_connection_signal_subscribe(bus, nullptr, kRequestInterface, "Response", path.c_str(), nullptr,
                                            G_DBUS_SIGNAL_FLAGS_NONE, on_response, state, nullptr);
}

void close_request(GDBusConnection* bus, const std::string& path) {
  g_autoptr(GVariant) closed =
      g_dbus_connection_call_sync(bus, kPortalBusName, path.c_str(), kRequestInterface, "Close", nullptr, nullptr,
                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr);
}

}  // namespace

std::string session_bus_address() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && address[0] != '\0') return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return {};
  const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
  std::error_code error;
  if (!std::filesystem::is_socket(socket, error)) return {};
  g_autofree gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  return std::string("unix:path=") + escaped;
}

FileDialogAnswer choose_files_through_portal(const std::string& bus_address, const FileDialogRequest& request,
                                             const PortalWait& wait) {
  if (bus_address.empty()) return unavailable("没有桌面会话总线");
  const ThreadContext context;
  g_autoptr(GError) error = nullptr;
  // A connection of its own, closed again below: the server's threads share
  // nothing of GDBus between dialogs.
  g_autoptr(GDBusConnection) bus = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (bus == nullptr) return unavailable(fmt::format("连不上桌面会话总线：{}", error->message));
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  if (!portal_on_bus(bus)) {
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    return unavailable("桌面会话里没有运行桌面门户（xdg-desktop-portal）");
  }

  PortalState state;
  g_autofree gchar* random = g_strdup_printf("zenfold%08x%08x", g_random_int(), g_random_int());
  const std::string token = random;
  // Subscribed before the call, so that an answer right after it is not
  // missed.
  std::string handle = portal_request_path(g_dbus_connection_get_unique_name(bus), token);
  auto response = std::make_unique<Subscription>(bus, subscribe_response(bus, handle, &state));
  const Subscription owner_changes(
      bus, g_dbus_connection_signal_subscribe(bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                                              "/org/freedesktop/DBus", kPortalBusName, G_DBUS_SIGNAL_FLAGS_NONE,
                                              on_owner_changed, &state, nullptr));

  g_autoptr(GVariant) opened = g_dbus_connection_call_sync(
      bus, kPortalBusName, kPortalObjectPath, kFileChooserInterface, "OpenFile", open_file_parameters(request, token),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (opened == nullptr) {
    response.reset();
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    return unavailable(fmt::format("桌面门户打不开文件对话框：{}", error->message));
  }
  state.portal_owner = portal_owner(bus);
  const gchar* returned = nullptr;
  g_variant_get(opened, "(&o)", &returned);
  if (handle != returned) {
    // An older portal names its Request otherwise.
    handle = returned;
    response = std::make_unique<Subscription>(bus, subscribe_response(bus, handle, &state));
  }

  // Wakes the loop once a second to ask whether the caller is still there.
  GSource* tick = g_timeout_source_new_seconds(1);
  g_source_set_callback(tick, on_tick, nullptr, nullptr);
  g_source_attach(tick, context.get());
  const auto deadline = std::chrono::steady_clock::now() + wait.limit;
  bool given_up = false;
  while (!state.answered && !state.portal_gone && !g_dbus_connection_is_closed(bus)) {
    g_main_context_iteration(context.get(), TRUE);
    if (state.answered) break;
    if ((wait.caller_gone && wait.caller_gone()) || std::chrono::steady_clock::now() >= deadline) {
      given_up = true;
      close_request(bus, handle);
      break;
    }
  }
  g_source_destroy(tick);
  g_source_unref(tick);
  response.reset();
  const bool closed = g_dbus_connection_is_closed(bus);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);

  if (given_up) return {};
  if (!state.answered) {
    return unavailable(closed ? "和桌面会话总线的连接断了" : "桌面门户在文件对话框打开时退出了");
  }
  if (state.code == kResponseCancelled) return {};
  if (state.code != kResponseSuccess) return unavailable("桌面门户的文件对话框没有正常结束");
  FileDialogAnswer answer;
  for (const auto& uri : state.uris) {
    if (auto path = path_of_file_uri(uri)) answer.paths.push_back(std::move(*path));
  }
  if (answer.paths.empty()) {
    return state.uris.empty() ? FileDialogAnswer{} : unavailable("选中的文件不在本机的文件系统里");
  }
  answer.outcome = FileDialogOutcome::Chosen;
  return answer;
}

}  // namespace zf
