/*
 * Turns chord texts into passive key grabs on the root window and reports their presses and
 * releases to handlers. Registration resolves the text to a keycode and modifier mask, grabs it
 * once per lock-key combination, and stores the result by canonical text. GDK then passes each key
 * event to the filter, which calls `handle`; that searches the same map and runs the handler
 * synchronously. The map and the grabs must stay in step, so an entry is added only after its
 * grabs succeeded.
 */
#include "platform/linux/x11_hotkeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <array>
#include <utility>

namespace jorvabel::platform::linux_desktop {
namespace {

// The modifiers that decide whether a chord matches. An event's state also carries lock and mouse
// button bits, which this removes: Control+Shift with CapsLock on is 4 + 1 + 2 = 7, and 7 & mask
// leaves 5, the stored value.
constexpr unsigned kChordMask = ControlMask | ShiftMask | Mod1Mask | Mod4Mask;
// CapsLock and NumLock (Mod2 on every common keymap): grabbed in every combination.
constexpr std::array<unsigned, 4> kLockVariants = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

unsigned x_modifiers(std::uint8_t modifiers) {
  unsigned mask = 0;
  if (modifiers & common::kControl) mask |= ControlMask;
  if (modifiers & common::kAlt) mask |= Mod1Mask;
  if (modifiers & common::kShift) mask |= ShiftMask;
  if (modifiers & common::kCommand) mask |= Mod4Mask;
  return mask;
}

Display* gdk_xdisplay() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer self) {
  auto* event = static_cast<XEvent*>(native);
  if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
  bool ours = static_cast<X11Hotkeys*>(self)->handle(event->type == KeyPress, event->xkey.keycode, event->xkey.state);
  return ours ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

// Releases the same four combinations that registration grabs. Errors are swallowed, since some of
// the grabs may never have been obtained.
void ungrab(Display* display, const X11Hotkeys::Grab& grab) {
  Window root = DefaultRootWindow(display);
  GdkDisplay* gdk = gdk_display_get_default();
  gdk_x11_display_error_trap_push(gdk);
  for (unsigned lock : kLockVariants) XUngrabKey(display, int(grab.keycode), grab.modifiers | lock, root);
  gdk_x11_display_error_trap_pop_ignored(gdk);
}

}  // namespace

std::string keysym_name(std::string_view key) {
  static const std::map<std::string_view, std::string_view> kNames = {
      {"Enter", "Return"},   {"Space", "space"},         {"Tab", "Tab"},         {"Escape", "Escape"},
      {"Delete", "Delete"},  {"Backspace", "BackSpace"}, {"Home", "Home"},       {"End", "End"},
      {"PageUp", "Page_Up"}, {"PageDown", "Page_Down"},  {"ArrowUp", "Up"},      {"ArrowDown", "Down"},
      {"ArrowLeft", "Left"}, {"ArrowRight", "Right"}};
  if (key.size() == 1) {
    char c = key[0];
    if (c >= 'A' && c <= 'Z') return std::string(1, char(c - 'A' + 'a'));
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return std::string(1, c);
    return {};
  }
  // Passes any F followed by digits. A number X does not know, such as F99, is turned down later,
  // when registration finds no keysym for it.
  if (key.size() >= 2 && key[0] == 'F' && key.substr(1).find_first_not_of("0123456789") == std::string_view::npos) {
    return std::string(key);
  }
  if (auto it = kNames.find(key); it != kNames.end()) return std::string(it->second);
  return {};
}

X11Hotkeys::X11Hotkeys() {
  if (Display* display = gdk_xdisplay()) {
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
  }
  // A null window makes the filter see events for all windows, including the root window, where
  // the grabbed keys are reported.
  gdk_window_add_filter(nullptr, filter, this);
}

X11Hotkeys::~X11Hotkeys() {
  // The filter goes first, so no event can reach this object while its grabs are being released.
  gdk_window_remove_filter(nullptr, filter, this);
  if (Display* display = gdk_xdisplay()) {
    for (const auto& [canonical, grab] : grabs_) ungrab(display, grab);
  }
}

error::Result<void> X11Hotkeys::register_chord(std::string_view chord, HotkeyHandler handler) {
  auto parsed = common::parse_chord(chord);
  std::string name = parsed ? keysym_name(parsed->key) : std::string();
  if (!parsed || name.empty()) {
    return std::unexpected(error::AppError::platform("unsupported hotkey: " + std::string(chord)));
  }
  // The canonical text is the map key, so different spellings of one chord share a single entry
  // and a single set of grabs.
  std::string canonical = common::canonical_text(*parsed);
  if (auto it = grabs_.find(canonical); it != grabs_.end()) {
    // Already held: the new handler replaces the old one.
    it->second.chord = std::string(chord);
    // Only text and handler change: the grabs stay in place, and `down` keeps its value, so a
    // chord replaced while held still reports its release, to the new handler.
    it->second.handler = std::move(handler);
    return {};
  }
  Display* display = gdk_xdisplay();
  if (!display) return std::unexpected(error::AppError::platform("no X11 display for the global hotkey"));
  KeySym keysym = XStringToKeysym(name.c_str());
  KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
  if (keycode == 0) {
    return std::unexpected(error::AppError::platform("the keyboard has no key for " + std::string(chord)));
  }
  Grab grab{std::string(chord), keycode, x_modifiers(parsed->modifiers), false, std::move(handler)};
  Window root = DefaultRootWindow(display);
  GdkDisplay* gdk = gdk_display_get_default();
  gdk_x11_display_error_trap_push(gdk);
  for (unsigned lock : kLockVariants) {
    XGrabKey(display, keycode, grab.modifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
  }
  XSync(display, False);
  // One refused combination fails the whole chord. The others may have been granted, so all four
  // are released before returning; otherwise keys would stay grabbed with no entry to handle them.
  if (int code = gdk_x11_display_error_trap_pop(gdk); code != 0) {
    ungrab(display, grab);
    if (code == BadAccess) {
      return std::unexpected(
          error::AppError::platform("the hotkey " + std::string(chord) + " is already held by another program"));
    }
    return std::unexpected(
        error::AppError::platform("the hotkey " + std::string(chord) + " cannot be grabbed (X error " +
                                  std::to_string(code) + ")"));
  }
  grabs_.emplace(std::move(canonical), std::move(grab));
  return {};
}

// Succeeds for a text that is no chord or is not held, so callers may call it without asking
// `is_registered` first.
error::Result<void> X11Hotkeys::unregister(std::string_view chord) {
  auto canonical = common::canonical_chord(chord);
  if (!canonical) return {};
  auto it = grabs_.find(*canonical);
  if (it == grabs_.end()) return {};
  if (Display* display = gdk_xdisplay()) ungrab(display, it->second);
  grabs_.erase(it);
  return {};
}

bool X11Hotkeys::is_registered(std::string_view chord) {
  auto canonical = common::canonical_chord(chord);
  return canonical && grabs_.contains(*canonical);
}

std::vector<std::string> X11Hotkeys::held() const {
  std::vector<std::string> out;
  for (const auto& [canonical, grab] : grabs_) out.push_back(grab.chord);
  return out;
}

bool X11Hotkeys::handle(bool press, unsigned keycode, unsigned state) {
  for (auto& [canonical, grab] : grabs_) {
    if (grab.keycode != keycode) continue;
    // A release ends the press of its key whatever modifiers are still down
    // (they are often let go first). Auto-repeat of a held chord sends
    // presses only: one press is reported until the key goes up.
    if (press ? (state & kChordMask) != grab.modifiers : !grab.down) continue;
    // A repeated press is still claimed, so the filter removes it and GDK does not process it as
    // ordinary input.
    if (press && grab.down) return true;
    grab.down = press;
    HotkeyEvent event{grab.chord, press ? HotkeyState::Pressed : HotkeyState::Released};
    auto on_event = grab.handler.on_event;  // the handler may re-register this chord
    // The handler may change `grabs_`, which can invalidate `grab` and the loop's iterator, so
    // nothing after this call may touch either.
    if (on_event) on_event(event);
    return true;
  }
  return false;
}

}  // namespace jorvabel::platform::linux_desktop
