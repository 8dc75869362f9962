// The headless panels and desktop as one set: every fake the panel code
// talks to, kept with its concrete type so a test or the driver's control
// lines can drive it, and installed into a platform::Platform in one call.
//
// What the driver's control lines map to:
//   focus (window, focused)   windows->set_focus(label, focused)
//   outside_click             activation->outside_click()
//   deactivate                activation->deactivate()
//   hotkey (chord, state)     hotkeys->send(chord, state)
//   tray (event)              status_item->send(event)
//   frontmost (pid)           workspace->set_frontmost(FrontWindow{pid, window})
//   activation (script)       workspace->script_activation(...)
//   keys_posted / permission  keys->posted() / keys->set_permission(...)
//   screens (...)             screens->set_screens(...), screens->set_pointer(...)
//   clipboard (types, data)   pasteboard->set_contents(...)
//   fail / unfail             <fake>->failures().fail(op, text) (hotkeys->fail)
//   inspect                   windows->snapshots(), hotkeys->held(),
//                             login_item->enabled(), activation->policy(),
//                             status_item->installed(), opener->opened(),
//                             preview_window->log()
#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/common/system_clock.h"
#include "platform/headless/activation.h"
#include "platform/headless/app_windows.h"
#include "platform/headless/file_manager.h"
#include "platform/headless/files.h"
#include "platform/headless/haptics.h"
#include "platform/headless/hotkeys.h"
#include "platform/headless/key_injector.h"
#include "platform/headless/login_item.h"
#include "platform/headless/opener.h"
#include "platform/headless/page_shell.h"
#include "platform/headless/panel_windows.h"
#include "platform/headless/pasteboard.h"
#include "platform/headless/preview_window.h"
#include "platform/headless/screens.h"
#include "platform/headless/status_item.h"
#include "platform/headless/workspace.h"
#include "platform/platform.h"

namespace jorvabel::platform::headless {

struct HeadlessDesktop {
  // Fresh fakes in their first states; `clock` defaults to the machine's.
  explicit HeadlessDesktop(std::shared_ptr<Clock> clock = std::make_shared<common::SystemClock>());

  // Sets the panel and desktop members of `platform` to these fakes; built
  // windows close on `platform.main_loop` when it is set.
  void install(Platform& platform) const;

  std::shared_ptr<HeadlessScreens> screens;
  std::shared_ptr<HeadlessPanelWindows> windows;
  std::shared_ptr<HeadlessActivation> activation;
  std::shared_ptr<HeadlessStatusItem> status_item;
  std::shared_ptr<HeadlessHotkeys> hotkeys;
  std::shared_ptr<HeadlessLoginItem> login_item;
  std::shared_ptr<HeadlessOpener> opener;
  std::shared_ptr<HeadlessHaptics> haptics;
  std::shared_ptr<HeadlessWorkspace> workspace;
  std::shared_ptr<HeadlessKeyInjector> keys;
  std::shared_ptr<HeadlessPasteboard> pasteboard;
  std::shared_ptr<HeadlessPreviewWindow> preview_window;
  std::shared_ptr<HeadlessPageShell> page_shell;
  std::shared_ptr<Clock> clock;
  std::shared_ptr<HeadlessAppWindows> app_windows;
  std::shared_ptr<HeadlessFileManager> file_manager;
  std::shared_ptr<HeadlessFiles> files;
};

}  // namespace jorvabel::platform::headless
