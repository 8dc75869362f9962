/*
 * Shows the first of a list of files in one GTK window that is built once and reused. set_items
 * only stores the paths under the mutex; reload_if_changed picks them up on the main thread, and
 * load replaces the window's content with a picture, a text or a table of facts. show and hide
 * switch the window and the atomic flags behind is_visible and has_focus. The user's ways of
 * closing meet in close_by_user, which hides the window and then runs the closed handler; a plain
 * hide runs no handler.
 */
#include "platform/linux/preview_window.h"

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>

#include <fmt/format.h>

namespace jorvabel::platform::linux_desktop {

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 520;
// Longer files are shown up to here; the preview is a glance, not an editor.
constexpr gsize kMaxTextBytes = 4 << 20;

// Gives the rounded size and the exact one: 1500 becomes "1.5 kB (1500 bytes)".
std::string size_text(goffset bytes) {
  g_autofree char* text = g_format_size(static_cast<guint64>(bytes));
  return fmt::format("{} ({} bytes)", text, bytes);
}

GtkWidget* picture_view(GdkPixbuf* pixbuf) {
  GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  // An image cannot scroll by itself; the scrolled window puts it in a viewport of its own accord.
  gtk_container_add(GTK_CONTAINER(scroller), image);
  return scroller;
}

// The bytes need no terminating NUL, since length bounds them. A cut at the length limit may split
// a character, and its remaining bytes are then replaced like other invalid UTF-8. The buffer
// keeps its own copy, so the caller may release the bytes afterwards.
GtkWidget* text_view(const char* bytes, gsize length) {
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(view), TRUE);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 12);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(view), 12);
  // Invalid UTF-8 would be refused by the buffer: show it with replacements.
  g_autofree char* valid = g_utf8_make_valid(bytes, static_cast<gssize>(length));
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), valid, -1);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(scroller), view);
  return scroller;
}

// Name, place, kind, size and modification time of a file that is neither
// a picture nor a text.
GtkWidget* facts_view(const std::string& path) {
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  // When the query fails info is null: the kind stays "Unreadable file", and size and modified
  // stay empty, which leaves out their rows.
  g_autoptr(GFileInfo) info =
      g_file_query_info(file, "standard::*,time::modified", G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  g_autofree char* name = g_path_get_basename(path.c_str());
  g_autofree char* folder = g_path_get_dirname(path.c_str());
  std::string kind = "Unreadable file";
  std::string size;
  std::string modified;
  if (info != nullptr) {
    const bool directory = g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY;
    const char* type = g_file_info_get_content_type(info);
    g_autofree char* description = type != nullptr ? g_content_type_get_description(type) : nullptr;
    // A folder is named as such before its content type counts, and it gets no size below.
    kind = directory ? "Folder" : (description != nullptr ? description : "File");
    if (!directory) size = size_text(g_file_info_get_size(info));
    if (g_autoptr(GDateTime) time = g_file_info_get_modification_date_time(info)) {
      g_autoptr(GDateTime) local = g_date_time_to_local(time);
      g_autofree char* text = g_date_time_format(local, "%Y-%m-%d %H:%M");
      modified = text;
    }
  }
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 16);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 24);
  GtkWidget* title = gtk_label_new(nullptr);
  // The name is escaped, so one holding an ampersand or an angle bracket shows as written and does
  // not break the markup.
  g_autofree char* markup = g_markup_printf_escaped("<big><b>%s</b></big>", name);
  gtk_label_set_markup(GTK_LABEL(title), markup);
  gtk_label_set_xalign(GTK_LABEL(title), 0);
  gtk_grid_attach(GTK_GRID(grid), title, 0, 0, 2, 1);
  int row = 1;
  // The row number moves on only when a value is added, so a missing one leaves no gap: a folder
  // has Kind in row 1 and Where in row 2.
  const auto add = [&](const char* key, const std::string& value) {
    if (value.empty()) return;
    GtkWidget* k = gtk_label_new(key);
    GtkWidget* v = gtk_label_new(value.c_str());
    gtk_label_set_xalign(GTK_LABEL(k), 1);
    gtk_label_set_xalign(GTK_LABEL(v), 0);
    gtk_label_set_selectable(GTK_LABEL(v), TRUE);
    gtk_label_set_line_wrap(GTK_LABEL(v), TRUE);
    gtk_grid_attach(GTK_GRID(grid), k, 0, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), v, 1, row, 1, 1);
    ++row;
  };
  add("Kind", kind);
  add("Size", size);
  add("Where", folder);
  add("Modified", modified);
  return grid;
}

}  // namespace

GtkPreviewWindow::~GtkPreviewWindow() {
  // Destroying the window destroys content_ with it. The signal handlers hold this object's
  // address, so the window must not outlive it.
  if (window_ != nullptr) gtk_widget_destroy(window_);
}

error::Result<void> GtkPreviewWindow::set_items(std::vector<std::string> file_urls, std::string title) {
  std::vector<std::string> paths;
  for (const auto& url : file_urls) {
    g_autoptr(GError) error = nullptr;
    g_autofree char* path = g_filename_from_uri(url.c_str(), nullptr, &error);
    if (path == nullptr) return std::unexpected(error::AppError::platform(error->message));
    paths.emplace_back(path);
  }
  std::lock_guard lock(mutex_);
  items_ = std::move(paths);
  title_ = std::move(title);
  changed_ = true;
  return {};
}

void GtkPreviewWindow::set_closed_handler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  closed_ = std::move(handler);
}

unsigned long GtkPreviewWindow::xid() const {
  // The GdkWindow exists only once the widget is realised, so a window that is built but not yet
  // shown answers 0 too.
  if (window_ == nullptr || gtk_widget_get_window(window_) == nullptr) return 0;
  return GDK_WINDOW_XID(gtk_widget_get_window(window_));
}

// Called by both load and show, as either may come first; after the first time it does nothing.
// The window is left unmapped.
void GtkPreviewWindow::ensure_window() {
  if (window_ != nullptr) return;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), "Preview");
  gtk_window_set_default_size(GTK_WINDOW(window_), kWidth, kHeight);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_UTILITY);
  // Above the panels (which are kept above too: the later mapped is on top),
  // out of the task list, and never focused just by appearing.
  gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), TRUE);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(window_), TRUE);
  gtk_window_set_focus_on_map(GTK_WINDOW(window_), FALSE);
  gtk_widget_add_events(window_, GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(on_key), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus), this);
}

void GtkPreviewWindow::load(const std::string& path, const std::string& title) {
  ensure_window();
  // A GtkWindow holds a single child, so the old content has to go before the new one is added.
  if (content_ != nullptr) gtk_widget_destroy(content_);
  GtkWidget* view = nullptr;
  g_autoptr(GError) error = nullptr;
  int width = 0, height = 0;
  // Only the picture's header is read here, to learn its size before decoding.
  if (gdk_pixbuf_get_file_info(path.c_str(), &width, &height) != nullptr && width > 0 && height > 0) {
    // The box is never larger than the picture, so small ones are not blown up, and the
    // proportions are kept: 3000 x 1000 becomes 720 x 240, while 300 x 200 stays as it is. A
    // picture that fails to decode leaves view null and falls through to the next kinds.
    g_autoptr(GdkPixbuf) pixbuf =
        gdk_pixbuf_new_from_file_at_scale(path.c_str(), std::min(width, kWidth), std::min(height, kHeight), TRUE, &error);
    if (pixbuf != nullptr) view = picture_view(pixbuf);
  }
  if (view == nullptr && !g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    // The type is guessed from the name alone, as no bytes are passed. Types derived from
    // text/plain, such as source code, count as text.
    g_autofree char* type = g_content_type_guess(path.c_str(), nullptr, 0, nullptr);
    if (type != nullptr && g_content_type_is_a(type, "text/plain")) {
      g_autoptr(GMappedFile) mapped = g_mapped_file_new(path.c_str(), FALSE, nullptr);
      if (mapped != nullptr) {
        view = text_view(g_mapped_file_get_contents(mapped), std::min(g_mapped_file_get_length(mapped), kMaxTextBytes));
      }
    }
  }
  // Folders, files of other kinds and those that could not be opened end here, so view is set from
  // now on.
  if (view == nullptr) view = facts_view(path);
  content_ = view;
  gtk_container_add(GTK_CONTAINER(window_), content_);
  // The window may already be on the screen, where a newly added child stays invisible until it is
  // shown itself.
  gtk_widget_show_all(content_);
  g_autofree char* name = g_path_get_basename(path.c_str());
  gtk_window_set_title(GTK_WINDOW(window_), title.empty() ? name : title.c_str());
}

// The flag is cleared and the values are copied under the lock, but load runs without it, so
// set_items need not wait for a slow file. A set_items during the load sets the flag again for the
// next call.
void GtkPreviewWindow::reload_if_changed() {
  std::string first;
  std::string title;
  {
    std::lock_guard lock(mutex_);
    if (!changed_) return;
    changed_ = false;
    // An empty list uses up the change and leaves the former content in place.
    if (items_.empty()) return;
    first = items_.front();
    title = title_;
  }
  load(first, title);
}

// Does not load anything: new items appear only through reload_if_changed. The raise is for a
// window that is already mapped, perhaps below others.
void GtkPreviewWindow::show() {
  ensure_window();
  gtk_widget_show_all(window_);
  if (GdkWindow* gdk = gtk_widget_get_window(window_)) gdk_window_raise(gdk);
  visible_.store(true);
}

// The widgets stay for the next show. The focus flag is cleared here at once, without waiting for
// a focus-out event.
void GtkPreviewWindow::hide() {
  if (window_ != nullptr) gtk_widget_hide(window_);
  visible_.store(false);
  focused_.store(false);
}

void GtkPreviewWindow::close_by_user() {
  // A window already hidden is not closed a second time, so the handler runs once for each time it
  // was shown.
  if (!visible_.load()) return;
  hide();
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    // The handler is copied and called after the lock is released: if it called set_items or
    // set_closed_handler with the mutex held, it would deadlock. The window is hidden by then, so
    // it sees is_visible as false.
    handler = closed_;
  }
  if (handler) handler();
}

// TRUE stops Space and Escape here, before the focused widget gets them; FALSE lets other keys
// through, such as those that copy selected text.
gboolean GtkPreviewWindow::on_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  if (event->keyval != GDK_KEY_Escape && event->keyval != GDK_KEY_space) return FALSE;
  static_cast<GtkPreviewWindow*>(self)->close_by_user();
  return TRUE;
}

gboolean GtkPreviewWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkPreviewWindow*>(self)->close_by_user();
  return TRUE;  // keep the window for the next preview
}

gboolean GtkPreviewWindow::on_focus(GtkWidget*, GdkEventFocus* event, gpointer self) {
  // Serves both focus signals: in is nonzero for focus-in and 0 for focus-out. FALSE lets GTK do
  // its own focus handling as well.
  static_cast<GtkPreviewWindow*>(self)->focused_.store(event->in != 0);
  return FALSE;
}

}  // namespace jorvabel::platform::linux_desktop
