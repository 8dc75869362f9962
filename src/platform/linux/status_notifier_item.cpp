/*
 * Offers the status item on the session bus and turns a host's calls into click events. create
 * exports the object, then asks for a bus name and watches for the watcher; those answers arrive
 * later through the main loop, in either order. Once the name is owned and the watcher is present,
 * register_with_watcher announces the item, and on_registered learns the outcome. Each gain or
 * loss goes through set_shown to the owner's handler. The callbacks hold a bare pointer to the
 * item, so the destructor has to end each of them.
 */
#include "platform/linux/status_notifier_item.h"

#include <unistd.h>

#include <atomic>

#include "platform/linux/icon_pixbuf.h"
#include "support/log.h"

namespace jorvabel::platform::linux_desktop {
namespace {

constexpr std::string_view kLogTarget = "jorvabel_lib::tray";
constexpr const char* kItemPath = "/StatusNotifierItem";

// Only what a host reads and calls: no Menu property, so hosts send
// ContextMenu for a right click instead of drawing a menu of their own.
constexpr const char* kIntrospection = R"(<node>
  <interface name='org.kde.StatusNotifierItem'>
    <property name='Category' type='s' access='read'/>
    <property name='Id' type='s' access='read'/>
    <property name='Title' type='s' access='read'/>
    <property name='Status' type='s' access='read'/>
    <property name='WindowId' type='i' access='read'/>
    <property name='IconName' type='s' access='read'/>
    <property name='IconPixmap' type='a(iiay)' access='read'/>
    <property name='ToolTip' type='(sa(iiay)ss)' access='read'/>
    <property name='ItemIsMenu' type='b' access='read'/>
    <method name='Activate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
    <method name='ContextMenu'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
    <method name='SecondaryActivate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
    <method name='Scroll'><arg name='delta' type='i' direction='in'/><arg name='orientation' type='s' direction='in'/></method>
    <signal name='NewTitle'/>
    <signal name='NewIcon'/>
    <signal name='NewToolTip'/>
    <signal name='NewStatus'><arg name='status' type='s'/></signal>
  </interface>
</node>)";

// Parsed at the first call and kept for the life of the process; the XML describes a single
// interface, hence index 0.
GDBusInterfaceInfo* interface_info() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return node->interfaces[0];
}

// The counter keeps the names of several items in one process apart: process 4321 gets names
// ending in -4321-1, then -4321-2.
std::string next_bus_name() {
  static std::atomic<int> counter{0};
  return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

error::Result<std::unique_ptr<StatusNotifierItem>> StatusNotifierItem::create(GDBusConnection* bus,
                                                                             const StatusItemDefinition& definition,
                                                                             const IconPixbufs& icons, ShownHandler on_shown,
                                                                             ClickFilter drop_click) {
  std::unique_ptr<StatusNotifierItem> item(
      new StatusNotifierItem(bus, definition, icons, std::move(on_shown), std::move(drop_click)));
  // There is no setter, as the interface declares its properties read-only.
  static const GDBusInterfaceVTable vtable{on_method, on_get_property, nullptr, {}};
  GError* error = nullptr;
  // The object is exported before the name is requested, so a host that hears of the item can read
  // its properties at once. The item lives on the heap, so the address given to the callbacks
  // stays valid when the unique_ptr is moved.
  item->object_id_ =
      g_dbus_connection_register_object(bus, kItemPath, interface_info(), &vtable, item.get(), nullptr, &error);
  if (!item->object_id_) {
    std::string text = error ? error->message : "cannot export the status item";
    if (error) g_error_free(error);
    // The destructor cleans up here as well; the ids not yet set are 0 and are passed over.
    return std::unexpected(error::AppError::platform(text));
  }
  // Without queueing, a name that is already taken is reported through on_name_lost at once, where
  // a queued request would wait for it.
  item->owner_id_ = g_bus_own_name_on_connection(bus, item->bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                                 on_name_acquired, on_name_lost, item.get(), nullptr);
  item->watch_id_ = g_bus_watch_name_on_connection(bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                   on_watcher_appeared, on_watcher_vanished, item.get(), nullptr);
  return item;
}

StatusNotifierItem::StatusNotifierItem(GDBusConnection* bus, const StatusItemDefinition& definition,
                                       const IconPixbufs& icons, ShownHandler on_shown, ClickFilter drop_click)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))),
      id_(definition.id),
      title_(definition.tooltip),
      on_event_(definition.on_event),
      on_shown_(std::move(on_shown)),
      drop_click_(std::move(drop_click)),
      bus_name_(next_bus_name()),
      cancellable_(g_cancellable_new()) {
  // The pixels are converted once, here, so later property reads need neither the pixbufs nor the
  // caller's icons.
  for (GdkPixbuf* icon : icons.all()) {
    pixmaps_.push_back({gdk_pixbuf_get_width(icon), gdk_pixbuf_get_height(icon), argb32_network_order(icon)});
  }
}

StatusNotifierItem::~StatusNotifierItem() {
  // A call still on its way finishes with G_IO_ERROR_CANCELLED and never
  // touches this object.
  g_cancellable_cancel(cancellable_);
  // A pending call holds its own reference to the cancellable, so ours can be dropped right after
  // cancelling.
  g_object_unref(cancellable_);
  // An id of 0 means that step was never reached. The connection is released last because the
  // object is unregistered through it.
  if (watch_id_) g_bus_unwatch_name(watch_id_);
  if (owner_id_) g_bus_unown_name(owner_id_);
  if (object_id_) g_dbus_connection_unregister_object(bus_, object_id_);
  g_object_unref(bus_);
}

// Called when either condition becomes true; whichever comes second sends the call. If the name
// comes first, this returns, and the watcher's appearance sends it. A watcher that restarts
// appears anew and so gets the item registered again.
void StatusNotifierItem::register_with_watcher() {
  if (!name_owned_ || !watcher_present_) return;
  g_dbus_connection_call(bus_, kWatcherName, "/StatusNotifierWatcher", kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
                         on_registered, this);
}

void StatusNotifierItem::set_shown(bool shown) {
  // Told every time, a refusal too: the owner may have hidden its fallback
  // in the expectation of an acceptance.
  shown_ = shown;
  // shown_ is already updated when the handler runs, so it sees the new state.
  if (on_shown_) on_shown_(shown);
}

// A host reports a finished click as one call, so both halves are made here: Activate at 1800, 10
// gives Left Down and then Left Up at that point. drop_click_ is asked once per click, before
// either half, so a click is dropped whole or not at all.
void StatusNotifierItem::click(PointerButton button, int x, int y) {
  if (!on_event_ || (drop_click_ && drop_click_())) return;
  StatusItemEvent event;
  event.kind = StatusItemEvent::Kind::Click;
  event.button = button;
  // Hosts give the point in screen pixels and no rectangle for the icon.
  event.position = Point{double(x), double(y)};
  event.state = ButtonState::Down;
  on_event_(event);
  event.state = ButtonState::Up;
  on_event_(event);
}

// Any client of the user's own session bus may call these, as a status
// item's host is whichever panel shows it; the bus admits only this user.
void StatusNotifierItem::on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  std::string_view name(method);
  if (name == "Activate" || name == "ContextMenu" || name == "SecondaryActivate") {
    gint32 x = 0, y = 0;
    // GDBus has checked the arguments against the introspection XML before calling this, so the
    // two integers are there.
    g_variant_get(parameters, "(ii)", &x, &y);
    // The reply goes out before the click is handled, so the host does not wait for whatever the
    // handler does.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    item->click(name == "Activate"      ? PointerButton::Left
                : name == "ContextMenu" ? PointerButton::Right
                                        : PointerButton::Middle,
                x, y);
    return;
  }
  // Scroll: the item does nothing with the wheel.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* StatusNotifierItem::on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                              const gchar* property, GError** error, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  std::string_view name(property);
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(item->id_.c_str());
  if (name == "Title") return g_variant_new_string(item->title_.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconName") return g_variant_new_string("");
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "IconPixmap") {
    // One (width, height, bytes) entry for each size, from which the host picks. A 22 x 22 icon
    // carries 22 * 22 * 4 = 1936 bytes.
    GVariantBuilder pixmaps;
    g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
    for (const auto& pixmap : item->pixmaps_) {
      // The @ takes a ready-made variant for the byte array, which is built from a copy of the
      // pixels in one piece instead of byte by byte.
      g_variant_builder_add(&pixmaps, "(ii@ay)", pixmap.width, pixmap.height,
                            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), 1));
    }
    return g_variant_builder_end(&pixmaps);
  }
  if (name == "ToolTip") {
    // An array without entries has no element to take its type from, so the type is given
    // explicitly. The tooltip's heading is the title, which holds the definition's tooltip.
    return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                         item->title_.c_str(), "");
  }
  // GDBus refuses undeclared properties itself, so this is reached only when the XML lists a
  // property that has no branch above.
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
  return nullptr;
}

void StatusNotifierItem::on_name_acquired(GDBusConnection*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->name_owned_ = true;
  item->register_with_watcher();
}

void StatusNotifierItem::on_name_lost(GDBusConnection*, const gchar* name, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // This also runs when the name was never obtained. It is logged only if the name had been owned
  // or a watcher is there to use it; the owner is told in either case.
  if (item->name_owned_ || item->watcher_present_) {
    support::log::warn(kLogTarget, "lost the status item's bus name {}", name ? name : "");
  }
  item->name_owned_ = false;
  item->set_shown(false);
}

// Also runs soon after create when the watcher is already on the bus.
void StatusNotifierItem::on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->watcher_present_ = true;
  item->register_with_watcher();
}

// Also runs soon after create when there is no watcher, so the owner learns that the item is not
// shown. name_owned_ is left alone, so a watcher that comes later can be given the item straight
// away.
void StatusNotifierItem::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->watcher_present_ = false;
  item->set_shown(false);
}

void StatusNotifierItem::on_registered(GObject* bus, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (!reply) {
    // After a cancellation the item may already be destroyed, so self is not touched until this
    // has been ruled out.
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (!cancelled) {
      support::log::warn(kLogTarget, "the status notifier watcher refused the item: {}", error->message);
      static_cast<StatusNotifierItem*>(self)->set_shown(false);
    }
    g_error_free(error);
    return;
  }
  // The reply carries nothing that is used; its arrival is the acceptance.
  g_variant_unref(reply);
  static_cast<StatusNotifierItem*>(self)->set_shown(true);
}

}  // namespace jorvabel::platform::linux_desktop
