/*
 * Builds titled windows at run time, finds them again by label, and lets a file be dragged out of
 * their pages. build enters each window both in built_, which serves the lookups here, and in the
 * shared GtkPanelWindows; on_destroy takes it out of both, whether the user or the program closed
 * it. A drag outlives the call that starts it: drag_file leaves the context and the URI list in
 * members, on_drag_data_get serves them when a drop target asks, and on_drag_end forgets the
 * context.
 */
#include "platform/linux/gtk_app_windows.h"

#include <gdk/gdkx.h>

#include <optional>
#include <utility>

#include <fmt/format.h>

#include "platform/linux/icon_pixbuf.h"

namespace jorvabel::platform::linux_desktop {
namespace {

// GTK hands this number back in drag-data-get, where it tells which offered target is being asked
// for.
constexpr guint kUriListInfo = 1;
constexpr int kDragIconSize = 64;

error::AppError no_window(std::string_view label) {
  return error::AppError::platform(fmt::format("no window labelled `{}`", label));
}

// Releases the reference post_close took, which keeps the pointer valid even if the window was
// destroyed before this idle call ran.
gboolean run_close(gpointer data) {
  auto* window = static_cast<GtkWindow*>(data);
  // As the close button does: delete-event, then GTK's own destroy.
  gtk_window_close(window);
  g_object_unref(window);
  return G_SOURCE_REMOVE;
}

// Does nothing without an appearance, before the window is realized (it has no GdkWindow yet), or
// on a display other than X11, where this property does not exist.
void apply_theme_variant(GtkWindow* window, const std::optional<std::string>& appearance) {
  if (!appearance) return;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk && GDK_IS_X11_WINDOW(gdk)) gdk_x11_window_set_theme_variant(gdk, const_cast<char*>(appearance->c_str()));
}

// Frees the heap-held shared_ptr that on_destroy queued; if it is the last one, the GtkPanelWindow
// is destroyed here, outside the signal.
gboolean drop_window(gpointer data) {
  delete static_cast<std::shared_ptr<GtkPanelWindow>*>(data);
  return G_SOURCE_REMOVE;
}

}  // namespace

// One built window and the handlers that tie it to its owner.
struct GtkAppWindows::Built {
  GtkAppWindows* owner;
  std::string label;
  std::shared_ptr<GtkPanelWindow> window;
  // "light" or "dark"; GTK writes its own variant (or none) when it maps the
  // window, so it is set again after every map.
  std::optional<std::string> appearance;
};

GtkAppWindows::GtkAppWindows(WebContext& context, PageMessages& messages, std::shared_ptr<GtkPanelWindows> windows,
                             std::vector<std::uint8_t> drag_icon_png)
    : context_(context), messages_(messages), windows_(std::move(windows)) {
  if (auto decoded = decode_png(drag_icon_png)) {
    // The scaled copy is the one kept, so the decoded original is released at once. If decoding
    // fails, drag_icon_ stays null and drags keep GTK's default icon.
    drag_icon_ = gdk_pixbuf_scale_simple(*decoded, kDragIconSize, kDragIconSize, GDK_INTERP_BILINEAR);
    g_object_unref(*decoded);
  }
}

// The handlers go first: a GtkPanelWindow destroys its GtkWindow when it is released, and
// on_destroy would then reach into built_ while it is being torn down. Other holders of a window
// may also outlive this object, and their signals must not call back into it.
GtkAppWindows::~GtkAppWindows() {
  for (auto& [label, built] : built_) {
    g_signal_handlers_disconnect_by_data(built->window->gtk_window(), built.get());
    g_signal_handlers_disconnect_by_data(built->window->web_view(), this);
    windows_->remove_built(label);
  }
  if (drag_icon_) g_object_unref(drag_icon_);
}

std::shared_ptr<GtkPanelWindow> GtkAppWindows::gtk_window(std::string_view label) const {
  auto it = built_.find(label);
  return it == built_.end() ? nullptr : it->second->window;
}

bool GtkAppWindows::exists(std::string_view label) { return built_.contains(label); }

error::Result<void> GtkAppWindows::build(const WindowOptions& options) {
  // The label is the key for every later lookup and for remove_built, so a second window under the
  // same one is refused before anything is created.
  if (exists(options.label)) return std::unexpected(error::AppError::platform(
      fmt::format("a window labelled `{}` already exists", options.label)));
  WindowDefinition definition;
  definition.label = options.label;
  // The page's address is the program's origin followed by this path, so a url of "guide" becomes
  // "/guide".
  definition.path = "/" + options.url;
  definition.width = options.inner_size.width;
  definition.height = options.inner_size.height;
  definition.ordinary = true;
  definition.title = options.title;
  auto window = std::make_shared<GtkPanelWindow>(definition, context_, messages_);
  GtkWindow* gtk = window->gtk_window();
  // The GtkPanelWindow constructor makes an ordinary window fixed in size and kept above; the
  // options override both, in either direction.
  gtk_window_set_resizable(gtk, options.resizable ? TRUE : FALSE);
  gtk_window_set_keep_above(gtk, options.always_on_top ? TRUE : FALSE);
  // The frame's look: "light" or "dark" as the window's theme variant; none
  // leaves GTK's own (the desktop's preference).
  auto built = std::make_unique<Built>(Built{this, options.label, window, options.appearance});
  // The handlers hold the bare Built pointer. Moving the unique_ptr into built_ below leaves the
  // object at the same address, so the pointer holds until the entry is erased.
  g_signal_connect(gtk, "destroy", G_CALLBACK(on_destroy), built.get());
  g_signal_connect_after(gtk, "map-event", G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer data) -> gboolean {
                           apply_theme_variant(GTK_WINDOW(widget), static_cast<Built*>(data)->appearance);
                           return FALSE;
                         }),
                         built.get());
  g_signal_connect(window->web_view(), "drag-data-get", G_CALLBACK(on_drag_data_get), this);
  g_signal_connect(window->web_view(), "drag-end", G_CALLBACK(on_drag_end), this);
  windows_->add_built(window);
  built_.emplace(options.label, std::move(built));
  gtk_widget_show(GTK_WIDGET(gtk));
  gtk_window_present(gtk);
  // The map-event comes later, from the main loop, so the variant is also set right after the
  // show.
  apply_theme_variant(gtk, options.appearance);
  return {};
}

// Runs inside GTK's destroy signal. Erasing the entry frees the Built that data points to, so
// nothing may use it after that.
void GtkAppWindows::on_destroy(GtkWidget*, gpointer data) {
  auto* built = static_cast<Built*>(data);
  GtkAppWindows* owner = built->owner;
  std::string label = built->label;
  auto it = owner->built_.find(label);
  if (it == owner->built_.end()) return;
  owner->windows_->remove_built(label);
  // Must come before the move below, which leaves the entry's window pointer null.
  g_signal_handlers_disconnect_by_data(it->second->window->web_view(), owner);
  // The window object goes once GTK is done with this signal.
  g_idle_add(drop_window, new std::shared_ptr<GtkPanelWindow>(std::move(it->second->window)));
  owner->built_.erase(it);
}

error::Result<void> GtkAppWindows::show(std::string_view label) {
  auto window = gtk_window(label);
  if (!window) return std::unexpected(no_window(label));
  gtk_widget_show(GTK_WIDGET(window->gtk_window()));
  gtk_window_present(window->gtk_window());
  return {};
}

// gtk_window_present also shows a hidden window, so this does more than move the focus.
error::Result<void> GtkAppWindows::focus(std::string_view label) {
  auto window = gtk_window(label);
  if (!window) return std::unexpected(no_window(label));
  gtk_window_present(window->gtk_window());
  return {};
}

// Returns before the window closes: the close runs from the main loop, so a page's own request to
// close its window is not handled while that window is being torn down.
error::Result<void> GtkAppWindows::post_close(std::string_view label) {
  auto window = gtk_window(label);
  if (!window) return std::unexpected(no_window(label));
  g_object_ref(window->gtk_window());
  g_idle_add(run_close, window->gtk_window());
  return {};
}

// Gives the pointer relative to the view's top-left corner, or nothing while the view is not
// mapped. The point is not clipped: outside the view it can be negative or beyond its size.
std::optional<Point> GtkAppWindows::pointer_in(std::string_view label) {
  auto window = gtk_window(label);
  if (!window) return std::nullopt;
  GtkWidget* view = GTK_WIDGET(window->web_view());
  GdkWindow* gdk = gtk_widget_get_window(view);
  if (!gdk || !gtk_widget_get_mapped(view)) return std::nullopt;
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(view));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return std::nullopt;
  int x = 0, y = 0;
  gdk_window_get_device_position(gdk, pointer, &x, &y, nullptr);
  // The view's own coordinates (its GdkWindow may be the toplevel's).
  GtkAllocation allocation{};
  gtk_widget_get_allocation(view, &allocation);
  // A view without a GdkWindow of its own was measured in its parent's: a pointer at (150, 90)
  // with the view allocated at (10, 30) becomes (140, 60).
  if (!gtk_widget_get_has_window(view)) {
    x -= allocation.x;
    y -= allocation.y;
  }
  return Point{double(x), double(y)};
}

error::Result<void> GtkAppWindows::drag_file(std::string_view label, const std::filesystem::path& path,
                                             Rect square) {
  auto window = gtk_window(label);
  // Unlike show and focus, a label without a window is no error here; there is simply no drag.
  if (!window) return {};
  GError* error = nullptr;
  // From the path's bytes as they stand, not from a lossy text form.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (!uri) {
    std::string text = error ? error->message : "path cannot be a file URI";
    if (error) g_error_free(error);
    return std::unexpected(error::AppError::platform(text));
  }
  // A uri-list ends each line with CR LF. The text is a member because the drop target asks for it
  // after this call has returned.
  drag_uri_list_ = std::string(uri) + "\r\n";
  g_free(uri);
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add(targets, gdk_atom_intern_static_string("text/uri-list"), 0, kUriListInfo);
  GdkEvent* event = gtk_get_current_event();
  // The drag starts at the square's centre, in the view's coordinates, and the icon's hot spot
  // below is half the square's size. For a 64 x 64 square at (100, 40) that is (132, 72) with a
  // hot spot of (32, 32), so the icon first appears exactly over the square.
  int x = int(square.x + square.width / 2);
  int y = int(square.y + square.height / 2);
  GdkDragContext* context = gtk_drag_begin_with_coordinates(GTK_WIDGET(window->web_view()), targets, GDK_ACTION_COPY,
                                                            1, event, x, y);
  gtk_target_list_unref(targets);
  if (event) gdk_event_free(event);
  if (!context) return {};
  drag_context_ = context;
  if (drag_icon_) gtk_drag_set_icon_pixbuf(context, drag_icon_, int(square.width / 2), int(square.height / 2));
  return {};
}

void GtkAppWindows::on_drag_data_get(GtkWidget*, GdkDragContext* context, GtkSelectionData* data, guint info, guint,
                                     gpointer self) {
  auto* owner = static_cast<GtkAppWindows*>(self);
  // The page's own drags are the web view's business.
  if (context != owner->drag_context_ || info != kUriListInfo) return;
  // The 8 is the number of bits in a unit: the list is sent as plain bytes, and GTK takes its own
  // copy.
  gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                         reinterpret_cast<const guchar*>(owner->drag_uri_list_.data()),
                         int(owner->drag_uri_list_.size()));
}

void GtkAppWindows::on_drag_end(GtkWidget*, GdkDragContext* context, gpointer self) {
  auto* owner = static_cast<GtkAppWindows*>(self);
  // Drags the page started itself end here too, and must not clear the context of ours.
  if (context == owner->drag_context_) owner->drag_context_ = nullptr;
}

}  // namespace jorvabel::platform::linux_desktop
