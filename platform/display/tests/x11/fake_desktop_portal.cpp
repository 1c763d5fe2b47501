// A stand-in for the desktop portal's file chooser on a private session bus:
//   fake_desktop_portal RECORD ANSWER READY
// owns org.freedesktop.portal.Desktop, writes each OpenFile call's arguments
// to RECORD (one per line: parent, title, directory, current folder), answers
// with the folder ANSWER (or a cancel when ANSWER is "cancel"), and creates
// READY once the name is its own.
#include <gio/gio.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Introspection data for the single method the object answers. The handle it returns is the path
// of the Request object that later signals the answer.
constexpr char kInterface[] = R"(<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>)";

// Set from argv in main before the loop runs, and read by the callbacks.
std::string g_record;
std::string g_answer;
std::string g_ready;

// The vtable sends every call on the registered object here. Options that are absent leave the
// defaults: files mode, token "t" and an empty folder. current_folder is read as a NUL-terminated
// byte string.
void OnMethod(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*,
              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
  const gchar* parent = nullptr;
  const gchar* title = nullptr;
  GVariant* options = nullptr;
  g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
  gboolean directory = FALSE;
  g_variant_lookup(options, "directory", "b", &directory);
  const gchar* token = "t";
  g_variant_lookup(options, "handle_token", "&s", &token);
  const gchar* folder = "";
  g_variant_lookup(options, "current_folder", "^&ay", &folder);
  std::ofstream(g_record, std::ios::app) << parent << "\n" << title << "\n" << (directory ? "directory" : "files")
                                          << "\n" << folder << "\n";
  // The request path comes from the caller's unique name, with the leading ':' dropped and each
  // '.' turned into '_'. For example, ":1.42" with token "t" gives
  // /org/freedesktop/portal/desktop/request/1_42/t.
  std::string unique = sender + 1;
  for (char& c : unique) c = c == '.' ? '_' : c;
  const std::string handle = "/org/freedesktop/portal/desktop/request/" + unique + "/" + token;
  // The reply goes out before the Response signal, so the caller already holds the handle when the
  // signal comes.
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
  g_variant_unref(options);

  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  // Response 1 means cancel. Any other ANSWER gives 0 with ANSWER as a file URI, even a path that
  // does not exist.
  guint32 response = 1;
  if (g_answer != "cancel") {
    response = 0;
    gchar* uri = g_filename_to_uri(g_answer.c_str(), nullptr, nullptr);
    const gchar* uris[] = {uri, nullptr};
    g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, 1));
    g_free(uri);
  }
  // The signal is addressed to the caller only, from the request path.
  g_dbus_connection_emit_signal(bus, sender, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                g_variant_new("(ua{sv})", response, &results), nullptr);
}

// The READY file appears only after the bus grants the name, so the test can wait for it before
// calling.
void OnNameAcquired(GDBusConnection*, const gchar*, gpointer) { std::ofstream(g_ready) << "ready\n"; }

}  // namespace

// Exits with 2 on a wrong argument count and with 1 without a session bus. Otherwise it serves
// until killed.
int main(int argc, char** argv) {
  if (argc != 4) return 2;
  g_record = argv[1];
  g_answer = argv[2];
  g_ready = argv[3];
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return 1;
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  static const GDBusInterfaceVTable vtable = {OnMethod, nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", info->interfaces[0], &vtable, nullptr,
                                    nullptr, nullptr);
  g_bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE, OnNameAcquired,
                               nullptr, nullptr, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
