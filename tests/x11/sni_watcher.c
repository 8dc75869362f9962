/* A StatusNotifierWatcher for tests, on the session bus that
 * DBUS_SESSION_BUS_ADDRESS names. It prints "ready" once it owns
 * org.kde.StatusNotifierWatcher, then "registered SENDER SERVICE" for each
 * item that registers, one line each, flushed. With --refuse it answers each
 * registration with an error and prints "refused SENDER SERVICE" instead.
 * Runs until killed. */
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>

/* Puts a small D-Bus object on the session bus and reports what happens to it on standard output,
   so a parent process can follow along by reading lines. main registers the object first and asks
   for the name second; from then on the main loop drives everything through callbacks.
   Registrations arrive in on_method, which appends to the shared items list, and on_get_property
   reads that list back. The refuse flag is set once at start and switches item registrations to an
   error reply. */
static const char introspection[] =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg name='service' type='s' direction='in'/></method>"
    "<method name='RegisterStatusNotifierHost'><arg name='service' type='s' direction='in'/></method>"
    "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "</interface></node>";

/* Owned copies of the registered service strings, in order of arrival. Entries are not removed or
   checked for duplicates, so an item that registers twice is listed twice. */
static GPtrArray *items;
static gboolean refuse;

static void on_method(GDBusConnection *bus, const gchar *sender, const gchar *path, const gchar *interface,
                      const gchar *method, GVariant *parameters, GDBusMethodInvocation *invocation, gpointer data) {
  (void)path;
  (void)data;
  const gchar *service = NULL;
  /* "&s" borrows the string from parameters without copying it, which is why the list below stores
     a g_strdup of it. */
  g_variant_get(parameters, "(&s)", &service);
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0 && refuse) {
    printf("refused %s %s\n", sender, service);
    fflush(stdout);
    /* Completes the invocation, so the return must follow: an invocation takes exactly one reply. */
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "refused");
    return;
  }
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    g_ptr_array_add(items, g_strdup(service));
    printf("registered %s %s\n", sender, service);
    fflush(stdout);
    /* Emitted before the method reply is sent. The NULL destination makes it a broadcast to
       whoever subscribed. */
    g_dbus_connection_emit_signal(bus, NULL, "/StatusNotifierWatcher", interface, "StatusNotifierItemRegistered",
                                  g_variant_new("(s)", service), NULL);
  }
  /* Also the whole answer to RegisterStatusNotifierHost, which is accepted without being recorded.
     NULL stands for an empty result. */
  g_dbus_method_invocation_return_value(invocation, NULL);
}

static GVariant *on_get_property(GDBusConnection *bus, const gchar *sender, const gchar *path,
                                 const gchar *interface, const gchar *property, GError **error, gpointer data) {
  (void)bus;
  (void)sender;
  (void)path;
  (void)interface;
  (void)data;
  /* Fixed at TRUE, whether or not a host has called RegisterStatusNotifierHost. */
  if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  if (g_strcmp0(property, "RegisteredStatusNotifierItems") == 0) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (guint i = 0; i < items->len; ++i) g_variant_builder_add(&list, "s", g_ptr_array_index(items, i));
    return g_variant_builder_end(&list);
  }
  /* GDBus expects either a value or NULL with error set, so this path fills in error before
     returning NULL. */
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
  return NULL;
}

static void on_acquired(GDBusConnection *bus, const gchar *name, gpointer data) {
  (void)bus;
  (void)name;
  (void)data;
  printf("ready\n");
  fflush(stdout);
}

/* GDBus calls this both when the name cannot be had at the start and when it is lost later; either
   way the process ends with status 1. */
static void on_lost(GDBusConnection *bus, const gchar *name, gpointer data) {
  (void)bus;
  (void)data;
  fprintf(stderr, "sni-watcher: cannot own %s\n", name);
  exit(1);
}

int main(int argc, char **argv) {
  refuse = argc > 1 && g_strcmp0(argv[1], "--refuse") == 0;
  GError *error = NULL;
  GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (!bus) {
    fprintf(stderr, "sni-watcher: %s\n", error->message);
    return 1;
  }
  items = g_ptr_array_new_with_free_func(g_free);
  GDBusNodeInfo *node = g_dbus_node_info_new_for_xml(introspection, NULL);
  static const GDBusInterfaceVTable vtable = {on_method, on_get_property, NULL, {0}};
  /* Comes before the name is requested, so a client that reacts to the name appearing finds the
     object already in place. */
  if (!g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, NULL, NULL,
                                         &error)) {
    fprintf(stderr, "sni-watcher: %s\n", error->message);
    return 1;
  }
  /* With DO_NOT_QUEUE a name held by another process leads to on_lost at once instead of a silent
     wait in the queue. */
  g_bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                               on_acquired, on_lost, NULL, NULL);
  /* Nothing quits this loop, and the name callbacks are delivered from it, so "ready" cannot be
     printed before it runs. */
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
