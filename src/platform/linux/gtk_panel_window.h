// A panel window on GTK: an undecorated, kept-above GtkWindow holding one
// web view of the shared context, loading a page of the program's own origin.
//
// The page draws the panel inside a transparent margin (its shadow falls
// there) with rounded corners. That needs a compositing manager: with one,
// the window has an RGBA visual and holds the margin. Without one, a
// transparent pixel would be black, so the window is the panel's own size
// (the page is told through the CSS variable --panel-margin) and its corners
// are cut with the X Shape extension. The shell's frames always include the
// margin, so its placement is the same either way. A compositor that starts
// or stops is followed at once when the panel is hidden, else once it hides.
//
// A panel is never seen unpainted: a show maps the window veiled (an empty
// X shape: mapped, so the page renders, but no pixel on the screen), and the
// veil lifts once the page has drawn its frames after the show, the work the
// show asked of it included, or after kFirstFrameWaitMs at the latest. The page
// stays loaded while the panel is hidden; it is never rebuilt for a show.
// The window's very first map is slow to paint (its surfaces are made then),
// so once the page has loaded the window is mapped once off the screens,
// unmanaged and without the focus, until the page has drawn: the first show
// the user asks for is then like every later one. A show that comes first
// (the start's own) waits for that warm-up and counts as shown meanwhile.
//
// The definitions are split by job: gtk_panel_window.cpp (the window and the
// shell's queries), _show.cpp (the veiled show), _shape.cpp (visual, margin,
// corners, veil), _page.cpp (the page's messages, navigation and colour),
// _focus.cpp (focus, keyboard grabs, the title strip's move).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/page_messages.h"
#include "platform/linux/web_context.h"
#include "platform/panel_window.h"

namespace jorvabel::platform::linux_desktop {

struct WindowDefinition {
  std::string label;
  std::string path;  // the page: "/" or "/quick"
  double width = 0;
  double height = 0;
  bool center = false;
  double margin = 0;  // the page's transparent margin around the panel
  double radius = 0;  // the panel's corner radius in the page
  // An ordinary window built while the program runs (the permission guide)
  // instead of a panel: titled and framed, in the taskbar, not resizable,
  // with its content held at width x height, kept above the others, and
  // ended for good by its close button.
  bool ordinary = false;
  std::string title;
};

// How long a show waits at most for the page's first frame before the panel
// is shown as it is: a page that hangs or died never keeps the panel away.
inline constexpr guint kFirstFrameWaitMs = 3000;
// The same for the window's first map (the warm-up below), which makes the
// web view's surfaces and is slow on a loaded machine; a show waiting for it
// waits this long at most.
inline constexpr guint kWarmUpWaitMs = 10000;

class GtkPanelWindow final : public PanelWindow {
 public:
  // Creates the window hidden, its web view loading `definition.path`, or,
  // without `load_now`, ready to load it on load_page() or the first show.
  // `messages` and `context` must outlive the window. Main thread.
  GtkPanelWindow(const WindowDefinition& definition, WebContext& context, PageMessages& messages,
                 std::string_view feed_origin = {}, bool load_now = true);
  ~GtkPanelWindow() override;

  const std::string& label() const override { return label_; }
  error::Result<bool> is_focused() override;
  error::Result<bool> is_visible() override;
  error::Result<Size> inner_size() override;
  error::Result<double> scale_factor() override;
  error::Result<std::optional<Screen>> current_monitor() override;
  error::Result<void> set_inner_size(Size logical) override;
  error::Result<void> center() override;
  error::Result<void> focus_webview() override;
  void set_decorated(bool decorated) override;
  void show_and_focus() override;
  error::Result<void> show() override;
  error::Result<void> focus() override;
  void set_focus_handler(FocusHandler handler) override;
  error::Result<void> make_panel() override;
  bool is_panel() const override { return panel_; }
  void set_collection_behavior(std::uint64_t behavior) override;
  void set_style_mask(std::uint64_t mask) override;
  bool set_prevents_activation() override;
  void show_and_make_key() override;
  void order_out() override;
  bool is_key() override;
  bool awaits_page() override { return show_pending_; }
  Rect frame() override;
  Size frame_size_for_content(Size content) override;
  void set_frame(Rect frame) override;

  // Starts loading the page of a window made without it; nothing after that.
  void load_page();
  // Runs `handler` once, when the window's first drawing off the screens
  // ends (its page drew, or kWarmUpWaitMs passed).
  void on_warmed_up(std::function<void()> handler) { warmed_up_ = std::move(handler); }

  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  // Runs `script` in the page; the result is not awaited.
  void evaluate(const std::string& script);
  // Starts the window manager's move of the window from the button press
  // on the page that asked for it (a drag strip), while that button is
  // still held; nothing otherwise.
  void begin_move();
  // Whether the window holds the page's margin (a compositor blends it).
  bool composited() const { return composited_; }
  // True from a show that asks for the focus until the focus arrives or the
  // window is hidden: the window manager grants it some time after the show.
  bool awaiting_focus() const { return awaiting_focus_ && gtk_widget_get_visible(GTK_WIDGET(window_)); }
  // Whether the panel is on the screen for the user to see: mapped by a
  // show (not the warm-up) and no longer veiled.
  bool on_screen() const { return !warming_ && !veiled_ && gtk_widget_get_visible(GTK_WIDGET(window_)); }

 private:
  // Whether the X server has the input focus on this window (or a window
  // inside it), whatever GTK has read of its focus events so far.
  bool server_focus_is_here() const;
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
  static void on_message(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer);
  static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_release(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_key_passed_by(GtkWidget* view, GdkEventKey* event, gpointer self);
  static void on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self);
  static gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer self);
  static void on_composited_changed(GdkScreen* screen, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_first_frame(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_first_frame_late(gpointer self);

  // Maps the window veiled, asks for the focus and lifts the veil once the
  // page has painted (or kFirstFrameWaitMs has passed).
  void map_veiled();
  // The veiled first map that readies the window's surfaces (see above).
  void warm_up();
  // Unmaps the warm-up's window and puts it where the shell placed it.
  void end_warm_up();
  // Moves the window (its top-left corner); during the warm-up, where it goes after.
  void move_to(int x, int y);
  void begin_veiled_map();
  // The page has drawn (or kFirstFrameWaitMs passed): a show lifts the veil,
  // the warm-up unmaps the window again.
  void first_frame_done();
  void unveil();
  // Forgets a show's wait for the page (the window hides or goes).
  void drop_first_frame_wait();
  // The page has loaded and its script runs.
  void page_ready();
  // Reads the colour the page paints the panel with; a page that has not
  // drawn when the veil lifts late shows it instead of GTK's grey or black.
  void read_page_colour();
  static void on_page_colour(GObject* view, GAsyncResult* result, gpointer self);
  void paint_background();
  static GdkFilterReturn on_x_event(GdkXEvent* native, GdkEvent*, gpointer self);

  // Chooses the visual, the page's margin and the shape for the desktop's
  // compositing state; the window must be hidden.
  void follow_compositing(bool composited);
  // The window's X shape for its state: nothing while veiled, else the whole
  // window with a compositor, or the rounded rectangle without one.
  void apply_shape(int width, int height);
  void cut_corners(int width, int height);
  double margin() const { return composited_ ? 0 : margin_; }

  // The last button press on the page, for a move it asks for.
  struct Press {
    guint button = 0;
    guint32 time = 0;
    int x_root = 0, y_root = 0;
    bool held = false;
  };

  std::string label_;
  PageMessages& messages_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  FocusHandler focus_handler_;
  WebKitUserStyleSheet* no_margin_ = nullptr;
  bool panel_ = false;
  bool awaiting_focus_ = false;
  double margin_ = 0, radius_ = 0;
  bool composited_ = true;
  bool compositing_changed_ = false;  // while shown; followed once hidden
  Press press_;
  std::string page_uri_;
  bool page_requested_ = false;
  bool page_loaded_ = false, page_called_ = false;
  bool veiled_ = false;
  bool warming_ = false, warmed_ = false;
  // A show asked for during the warm-up: the window maps once it ends.
  bool show_pending_ = false;
  std::function<void()> warmed_up_;
  struct {
    int x = 0, y = 0;
  } warm_up_from_;
  guint first_frame_late_ = 0;
  // Cancels the page's first-frame answer of a show that has ended.
  GCancellable* show_cancellable_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  std::optional<GdkRGBA> page_colour_;
  // A keyboard grab (the window manager's move, a passive key grab) took
  // the focus for its length: not a loss of focus.
  bool keyboard_grabbed_ = false;
  // The last key events the web view was given, to tell WebKit's second
  // pass of a key its page left unhandled from a key it never sent there.
  struct KeySeen {
    GdkEventType type = GDK_NOTHING;
    guint32 time = 0;
    guint16 keycode = 0;
    bool operator==(const KeySeen&) const = default;
  };
  std::array<KeySeen, 16> keys_seen_{};
  std::size_t next_key_seen_ = 0;
  bool key_seen_before_ = false;
  int xi_opcode_ = -1;
};

// Screens from GDK monitors, in desktop coordinates.
Screen screen_of(GdkMonitor* monitor);

class GtkPanelWindows final : public PanelWindows {
 public:
  void add(std::shared_ptr<GtkPanelWindow> window) { windows_.push_back(std::move(window)); }
  // Windows built while the program runs: they hear events like the panels
  // but are never panels (window() does not find them).
  void add_built(std::shared_ptr<GtkPanelWindow> window) { built_.push_back(std::move(window)); }
  void remove_built(std::string_view label) {
    std::erase_if(built_, [label](const auto& w) { return w->label() == label; });
  }
  const std::vector<std::shared_ptr<GtkPanelWindow>>& built() const { return built_; }
  std::shared_ptr<PanelWindow> window(std::string_view label) override;
  const std::vector<std::shared_ptr<GtkPanelWindow>>& all() const { return windows_; }
  std::shared_ptr<GtkPanelWindow> gtk_window(std::string_view label) const;

 private:
  std::vector<std::shared_ptr<GtkPanelWindow>> windows_;
  std::vector<std::shared_ptr<GtkPanelWindow>> built_;
};

}  // namespace jorvabel::platform::linux_desktop
