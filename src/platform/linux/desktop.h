// The Linux desktop as one set: the two panel windows on one web context and
// every X11/GTK service around them, kept with their concrete types for the
// entry point's control lines, and installed into a Platform in one call.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/linux/gdk_screens.h"
#include "platform/linux/gtk_panel_window.h"
#include "platform/linux/desktop_status_item.h"
#include "platform/linux/page_calls.h"
#include "platform/linux/web_context.h"
#include "platform/linux/x11_activation.h"
#include "platform/linux/x11_hotkeys.h"
#include "platform/linux/xdg_autostart.h"
#include "platform/platform.h"

namespace jorvabel::platform::linux_desktop {

struct DesktopOptions {
  std::string identifier;          // the application identifier (autostart file name)
  std::string product_name;        // the autostart entry's Name
  std::filesystem::path executable;  // what the autostart entry starts
  std::filesystem::path data_dir;  // website data (localStorage)
  std::filesystem::path cache_dir;
  bool automation = false;         // accept a WebDriver session
};

// The built-in windows: "main" 840x640 centred on "/", "quick" 360x604 on "/quick".
std::vector<WindowDefinition> builtin_windows();

struct LinuxDesktop {
  // Main thread, after gtk_init_check. `assets` and `calls` outlive the set.
  LinuxDesktop(const DesktopOptions& options, const config::FrontendAssets& assets, PageCalls& calls,
               std::shared_ptr<MainLoop> loop);

  // Sets the desktop members of `platform` (everything but the main loop,
  // the event sink and the directories).
  void install(Platform& platform) const;

  std::unique_ptr<WebContext> context;
  std::shared_ptr<GtkPanelWindows> windows;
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
};

}  // namespace jorvabel::platform::linux_desktop
