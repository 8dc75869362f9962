/*
 * Builds the set of fakes and hands the same shared objects to a Platform, so what a test does to
 * a fake is what the program sees. Some fakes are wired to each other: the panel windows and the
 * built windows share one set of screens, and activation reads the panel windows.
 */
#include "platform/headless/desktop.h"

#include <unistd.h>

#include <cstdint>
#include <utility>

namespace jorvabel::platform::headless {

// Members are initialised in the order the struct declares them, not the order of this list.
// `screens` must stay declared before `windows` and `app_windows`, and `windows` before
// `activation`, or a constructor would receive a pointer that is not yet set.
HeadlessDesktop::HeadlessDesktop(std::shared_ptr<Clock> clock_)
    : screens(std::make_shared<HeadlessScreens>()),
      windows(std::make_shared<HeadlessPanelWindows>(screens)),
      activation(std::make_shared<HeadlessActivation>(windows)),
      status_item(std::make_shared<HeadlessStatusItem>()),
      hotkeys(std::make_shared<HeadlessHotkeys>()),
      login_item(std::make_shared<HeadlessLoginItem>()),
      opener(std::make_shared<HeadlessOpener>()),
      haptics(std::make_shared<HeadlessHaptics>()),
      workspace(std::make_shared<HeadlessWorkspace>(static_cast<std::int32_t>(::getpid()))),
      keys(std::make_shared<HeadlessKeyInjector>()),
      pasteboard(std::make_shared<HeadlessPasteboard>()),
      preview_window(std::make_shared<HeadlessPreviewWindow>()),
      page_shell(std::make_shared<HeadlessPageShell>()),
      clock(std::move(clock_)),
      app_windows(std::make_shared<HeadlessAppWindows>(screens)),
      file_manager(std::make_shared<HeadlessFileManager>()),
      files(std::make_shared<HeadlessFiles>()) {}

void HeadlessDesktop::install(Platform& platform) const {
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
  platform.pasteboard = pasteboard;
  platform.preview_window = preview_window;
  platform.page_shell = page_shell;
  platform.clock = clock;
  platform.app_windows = app_windows;
  platform.file_manager = file_manager;
  platform.files = files;
  // The loop is read once, here, so it has to be in `platform` before install is called; otherwise
  // posted closes happen at once on the calling thread.
  if (platform.main_loop) app_windows->use_loop(platform.main_loop);
}

}  // namespace jorvabel::platform::headless
