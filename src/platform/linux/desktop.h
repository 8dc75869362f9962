// The Linux desktop as one set: the two panel windows on one web context and
// every X11/GTK service around them, kept with their concrete types for the
// entry point's control lines, and installed into a Platform in one call.
// The concrete types are only declared here: a program that holds the set
// needs no toolkit header (desktop_state.h and window_actions.h read and act
// on it).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/frontend_assets.h"
#include "platform/common/hidden_panels_trim.h"
#include "platform/linux/page_messages.h"
#include "platform/platform.h"

namespace jorvabel::platform::linux_desktop {

class DesktopStatusItem;
class GdkScreens;
class GtkAppWindows;
class GtkPanelWindows;
class WebCacheTrim;
class WebContext;
class X11Activation;
class X11Hotkeys;
class XdgAutostart;
struct WindowDefinition;

struct DesktopOptions {
  std::string identifier;          // the application identifier (autostart file name)
  std::string product_name;        // the autostart entry's Name
  std::filesystem::path executable;  // what the autostart entry starts
  std::filesystem::path data_dir;  // website data (localStorage)
  std::filesystem::path cache_dir;
  bool automation = false;         // accept a WebDriver session
  std::string feed_origin;         // the pages' bridge.feedOrigin (empty: null)
  // How long both panels stay hidden before the pages' caches are dropped.
  std::chrono::seconds panels_quiet = common::HiddenPanelsTrim::kQuiet;
  std::vector<std::uint8_t> app_icon_png;  // what a file dragged out of a window shows
};

// The built-in windows: "main" 840x640 centred on "/", "quick" 360x604 on "/quick".
std::vector<WindowDefinition> builtin_windows();

struct LinuxDesktop {
  // Main thread, after init_gtk. `assets` and `messages` outlive the set.
  LinuxDesktop(const DesktopOptions& options, const config::FrontendAssets& assets, PageMessages& messages,
               std::shared_ptr<MainLoop> loop);
  ~LinuxDesktop();
  LinuxDesktop(const LinuxDesktop&) = delete;
  LinuxDesktop& operator=(const LinuxDesktop&) = delete;

  // Sets the desktop members of `platform` (everything but the main loop,
  // the event sink and the directories). The clipboard and the preview
  // window are made here, each owned by `platform` alone. Call once.
  void install(Platform& platform) const;

  std::unique_ptr<WebContext> context;
  std::shared_ptr<GtkPanelWindows> windows;
  std::shared_ptr<GtkAppWindows> app_windows;
  std::shared_ptr<GdkScreens> screens;
  std::shared_ptr<X11Activation> activation;
  std::shared_ptr<DesktopStatusItem> status_item;
  std::shared_ptr<X11Hotkeys> hotkeys;
  std::shared_ptr<XdgAutostart> login_item;
  std::shared_ptr<Opener> opener;
  std::shared_ptr<Haptics> haptics;
  std::shared_ptr<Workspace> workspace;
  std::shared_ptr<KeyInjector> keys;
  std::shared_ptr<Clock> clock;
  std::unique_ptr<WebCacheTrim> cache_trim;
};

}  // namespace jorvabel::platform::linux_desktop
