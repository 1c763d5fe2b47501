/*
 * Asks the desktop portal's FileChooser over D-Bus for one folder, while the caller's modal step
 * keeps the program's own messages flowing. AskPortalForFolder finds a session bus address and
 * connects a PortalRequest to it. The request subscribes to the Response signal at the request
 * path it predicts, then calls OpenFile asynchronously. Both the call's reply and the signal
 * arrive as callbacks on a private GLib main context. These callbacks set the answered_, failed_
 * and choice_ flags that the loop polls between Iterate and step. When step reports a quit, the
 * portal's dialog is closed and the result is "cancelled".
 */
#include "platform/display/x11/portal_folder_chooser.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/display/native_window.h"

namespace platform {
namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr int kCallTimeoutMs = 10000;

// The session bus's address without starting one: the environment's, or the
// per-user bus socket. Empty when there is none.
std::string SessionBusAddress() {
  // An address set in the environment wins. Otherwise the per-user socket is used, but only if it
  // is a socket owned by this user.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  const std::string socket = std::string(runtime) + "/bus";
  struct stat st{};
  if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return {};
  return "unix:path=" + socket;
}

// An absolute folder that exists, from the portal's file URI; empty otherwise.
std::string FolderFromUri(const char* uri) {
  gchar* path = g_filename_from_uri(uri, nullptr, nullptr);
  if (!path) return {};
  std::string folder(path);
  g_free(path);
  struct stat st{};
  // Only an absolute path naming an existing directory is accepted. Trailing slashes are then
  // trimmed, leaving "/" itself intact.
  if (folder.empty() || folder.front() != '/' || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// One request to the portal, its answer delivered on a private main context
// that the modal loop iterates.
class PortalRequest {
 public:
  // Making context_ the thread default before any call means every async reply and signal made
  // through this object is dispatched only when Iterate runs it.
  PortalRequest() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
  ~PortalRequest() {
    if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    if (bus_) {
      g_dbus_connection_close_sync(bus_, nullptr, nullptr);
      g_object_unref(bus_);
    }
    // The subscription is dropped and the bus closed first. Dispatching what is still pending then
    // lets callbacks that point at this object run while it exists, before the context is popped
    // and released.
    Iterate();
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }
  PortalRequest(const PortalRequest&) = delete;
  PortalRequest& operator=(const PortalRequest&) = delete;

  bool Connect(const std::string& address) {
    bus_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    return bus_ != nullptr;
  }

  void Send(WindowHandle owner, const std::string& title, const std::string& start_folder) {
    static std::atomic<unsigned> counter{0};
    // The token is unique per process and per request. For example, pid 4242's first request gives
    // "lumora4242_1". With unique name ":1.42", the predicted path ends in
    // "request/1_42/lumora4242_1".
    const std::string token = "lumora" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    // The portal answers on a request object named after our bus name and the
    // token; listening there before the call cannot miss a quick answer.
    std::string sender = g_dbus_connection_get_unique_name(bus_);
    if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
    for (char& c : sender) c = c == '.' ? '_' : c;
    Listen("/org/freedesktop/portal/desktop/request/" + sender + "/" + token);

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    if (!start_folder.empty()) {
      g_variant_builder_add(&options, "{sv}", "current_folder", g_variant_new_bytestring(start_folder.c_str()));
    }
    char parent[32] = "";
    // The parent is "x11:" plus the owner's XID in hex, for example "x11:3a00007". It stays empty
    // when the owner has no native window.
    if (const unsigned long xid = static_cast<unsigned long>(NativeWindowHandle(owner))) std::snprintf(parent, sizeof parent, "x11:%lx", xid);
    // The call returns at once. OnCallDone later reports either the request path or the failure,
    // within kCallTimeoutMs.
    g_dbus_connection_call(bus_, kPortalName, kPortalPath, "org.freedesktop.portal.FileChooser", "OpenFile",
                           g_variant_new("(ssa{sv})", parent, title.c_str(), &options), G_VARIANT_TYPE("(o)"),
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &PortalRequest::OnCallDone, this);
  }

  void Iterate() {
    while (g_main_context_iteration(context_, FALSE)) {
    }
  }
  bool done() const { return failed_ || answered_; }
  bool failed() const { return failed_; }
  const FolderChoice& choice() const { return choice_; }

  // The user left the program: the portal's dialog goes too.
  void Cancel() {
    // Before Send there is no request object to close.
    if (handle_.empty()) return;
    g_dbus_connection_call(bus_, kPortalName, handle_.c_str(), "org.freedesktop.portal.Request", "Close", nullptr,
                           nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr, nullptr);
    // Flushing pushes the Close message out before the destructor closes the connection.
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  }

 private:
  void Listen(const std::string& path) {
    // Re-listening on the same path would only drop and re-create an identical subscription.
    if (path == handle_) return;
    if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    handle_ = path;
    subscription_ = g_dbus_connection_signal_subscribe(bus_, kPortalName, "org.freedesktop.portal.Request", "Response",
                                                       handle_.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                       &PortalRequest::OnResponse, this, nullptr);
  }

  static void OnCallDone(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<PortalRequest*>(data);
    GError* error = nullptr;
    // A failed call counts as failure only if no Response came first, so a late error cannot
    // overwrite an answer.
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
      // No portal, or one without a file chooser: other choosers may answer.
      if (!self->answered_) self->failed_ = true;
      g_error_free(error);
      return;
    }
    const gchar* handle = nullptr;
    g_variant_get(reply, "(&o)", &handle);
    // Older portals name the request object themselves.
    if (handle && !self->answered_) self->Listen(handle);
    g_variant_unref(reply);
  }

  static void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                         GVariant* parameters, gpointer data) {
    auto* self = static_cast<PortalRequest*>(data);
    // A signal of the wrong shape is ignored and leaves the request pending.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
    // Any response but 0 counts as "cancelled". The default of 2 is never read as success if the
    // value is not filled in.
    guint32 response = 2;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &response, &results);
    self->answered_ = true;
    self->choice_ = {false, {}, "cancelled"};
    const gchar** uris = nullptr;
    // Only the first URI is used, and one that is not an existing absolute folder still ends as
    // "cancelled".
    if (response == 0 && g_variant_lookup(results, "uris", "^a&s", &uris) && uris && uris[0]) {
      const std::string folder = FolderFromUri(uris[0]);
      if (!folder.empty()) self->choice_ = {true, folder, "chosen"};
    }
    g_free(uris);
    g_variant_unref(results);
  }

  GMainContext* context_;
  GDBusConnection* bus_ = nullptr;
  guint subscription_ = 0;
  std::string handle_;
  bool answered_ = false;
  bool failed_ = false;
  FolderChoice choice_;
};

}  // namespace

bool AskPortalForFolder(WindowHandle owner, const std::string& title, const std::string& start_folder,
                        const ModalStep& step, FolderChoice* choice) {
  const std::string address = SessionBusAddress();
  if (address.empty()) return false;
  PortalRequest request;
  if (!request.Connect(address)) return false;
  request.Send(owner, title, start_folder);
  // Each pass dispatches the portal's callbacks, then runs one step of the caller's messages. An
  // answer that arrives during step is seen on the next Iterate.
  while (true) {
    request.Iterate();
    if (request.done()) break;
    // A quit stops the wait. The result is "cancelled", and true is returned so the caller does
    // not try another chooser.
    if (!step()) {
      request.Cancel();
      *choice = {false, {}, "cancelled"};
      return true;
    }
  }
  // Returning false only on call failure lets the caller fall back to other choosers.
  if (request.failed()) return false;
  *choice = request.choice();
  return true;
}

}  // namespace platform
