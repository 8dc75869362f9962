/*
 * Builds the Linux services as one set and hands them to a Platform. The web context comes first,
 * then the panel windows on it, then what needs those windows: the application windows,
 * activation, the cache trim and the status item's dismissal check. The callbacks that look up
 * windows later hold them weakly and cope with their being gone.
 */
#include "platform/linux/desktop.h"

#include "platform/common/local_files.h"
#include "platform/common/system_clock.h"
#include "platform/linux/dbus_file_manager.h"
#include "platform/linux/desktop_status_item.h"
#include "platform/linux/gdk_screens.h"
#include "platform/linux/gio_opener.h"
#include "platform/linux/gtk_app_windows.h"
#include "platform/linux/gtk_panel_window.h"
#include "platform/linux/haptics.h"
#include "platform/linux/preview_window.h"
#include "platform/linux/web_cache_trim.h"
#include "platform/linux/web_context.h"
#include "platform/linux/x11_activation.h"
#include "platform/linux/x11_clipboard.h"
#include "platform/linux/x11_hotkeys.h"
#include "platform/linux/x11_workspace.h"
#include "platform/linux/xdg_autostart.h"
#include "platform/linux/xtest_injector.h"

namespace jorvabel::platform::linux_desktop {

std::vector<WindowDefinition> builtin_windows() {
  // Margins and radius as the pages draw the panels (--panel-margin, --radius-xl).
  return {{"main", "/", 840, 640, true, 20, 14, false, {}}, {"quick", "/quick", 360, 604, false, 10, 14, false, {}}};
}

LinuxDesktop::LinuxDesktop(const DesktopOptions& options, const config::FrontendAssets& assets, PageMessages& messages,
                           std::shared_ptr<MainLoop> loop)
    : context(std::make_unique<WebContext>(assets, options.data_dir, options.cache_dir, options.automation)),
      windows(std::make_shared<GtkPanelWindows>()),
      screens(std::make_shared<GdkScreens>()),
      status_item(std::make_shared<DesktopStatusItem>()),
      hotkeys(std::make_shared<X11Hotkeys>()),
      login_item(std::make_shared<XdgAutostart>(options.identifier, options.product_name, options.executable)),
      opener(std::make_shared<GioOpener>()),
      haptics(std::make_shared<NoHaptics>()),
      workspace(std::make_shared<X11Workspace>()),
      keys(std::make_shared<XTestInjector>()),
      clock(std::make_shared<common::SystemClock>()) {
  // Both panels' pages share one web process: the main panel's page, the one
  // a start shows, loads first and has it to itself until it has drawn; the
  // others load then, or when one of them is shown before.
  std::shared_ptr<GtkPanelWindow> first;
  // Weak, because the callback that holds this list is handed to the first window: strong
  // references there could keep the other windows alive.
  std::vector<std::weak_ptr<GtkPanelWindow>> later;
  for (const auto& definition : builtin_windows()) {
    // The last argument is true only while first is still null, so "main" gets true and "quick"
    // false. The order of builtin_windows thus decides which page loads at the start.
    auto window = std::make_shared<GtkPanelWindow>(definition, *context, messages, options.feed_origin, !first);
    if (first) later.push_back(window);
    else first = window;
    windows->add(window);
  }
  // Needs at least one built-in window, or first is null here.
  first->on_warmed_up([later = std::move(later)] {
    for (const auto& weak : later) {
      if (auto window = weak.lock()) window->load_page();
    }
  });
  app_windows = std::make_shared<GtkAppWindows>(*context, messages, windows, options.app_icon_png);
  activation = std::make_shared<X11Activation>(windows, std::move(loop));
  // A window set that is already gone counts as nothing shown.
  auto any_shown = [windows = std::weak_ptr(windows)] {
    auto all = windows.lock();
    if (!all) return false;
    for (const auto& window : all->all()) {
      if (gtk_widget_get_visible(GTK_WIDGET(window->gtk_window()))) return true;
    }
    return false;
  };
  // Watches just the windows that are in the set by now, so this has to follow the loop that adds
  // the panels.
  cache_trim = std::make_unique<WebCacheTrim>(*context, clock, std::move(any_shown), options.panels_quiet);
  for (const auto& window : windows->all()) cache_trim->watch(window->gtk_window());
  if (options.automation) {
    // The view is looked up at each call instead of being kept, and the answer is null once the
    // main window or the whole set is gone.
    context->set_automation_view(options.product_name, [windows = std::weak_ptr(windows)] {
      auto all = windows.lock();
      auto main = all ? all->gtk_window("main") : nullptr;
      return main ? main->web_view() : nullptr;
    });
  }
  status_item->set_dismissal_check([activation = activation] { return activation->take_dismissing_press(); });
}

// Defined here because the header only declares WebContext and WebCacheTrim, and unique_ptr needs
// the complete types to delete them. Members go in reverse order of declaration: cache_trim first,
// context last.
LinuxDesktop::~LinuxDesktop() = default;

// Copies shared pointers, so these services live on while the platform holds them, even after the
// set is gone; context and cache_trim stay with the set alone. The file manager and the files
// service, too, are made anew by each call.
void LinuxDesktop::install(Platform& platform) const {
  platform.windows = windows;
  platform.screens = screens;
  platform.activation = activation;
  platform.status_item = status_item;
  platform.hotkeys = hotkeys;
  platform.login_item = login_item;
  platform.opener = opener;
  platform.haptics = haptics;
  platform.workspace = workspace;
  platform.keys = keys;
  platform.clock = clock;
  platform.pasteboard = std::make_shared<X11Pasteboard>();
  platform.preview_window = std::make_shared<GtkPreviewWindow>();
  platform.app_windows = app_windows;
  platform.file_manager = std::make_shared<DbusFileManager>();
  platform.files = std::make_shared<common::LocalFiles>();
}

}  // namespace jorvabel::platform::linux_desktop
