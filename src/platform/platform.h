// Every platform service the program uses, built once by the entry point
// (headless fakes or the Linux desktop) and handed to the shell. Each member
// is one interface from platform/<concern>.h; code above the platform layer
// reaches the desktop only through these.
#pragma once

#include <memory>

#include "platform/activation.h"
#include "platform/app_windows.h"
#include "platform/clock.h"
#include "platform/directories.h"
#include "platform/event_sink.h"
#include "platform/file_manager.h"
#include "platform/files.h"
#include "platform/haptics.h"
#include "platform/hotkeys.h"
#include "platform/key_injector.h"
#include "platform/login_item.h"
#include "platform/main_loop.h"
#include "platform/opener.h"
#include "platform/page_shell.h"
#include "platform/panel_window.h"
#include "platform/pasteboard.h"
#include "platform/preview_window.h"
#include "platform/screens.h"
#include "platform/status_item.h"
#include "platform/workspace.h"

namespace jorvabel::platform {

struct Platform {
  std::shared_ptr<MainLoop> main_loop;
  std::shared_ptr<EventSink> events;
  std::shared_ptr<Directories> directories;
  // The panels and the desktop around them.
  std::shared_ptr<PanelWindows> windows;
  std::shared_ptr<Screens> screens;
  std::shared_ptr<Activation> activation;
  std::shared_ptr<StatusItem> status_item;
  std::shared_ptr<HotkeyService> hotkeys;
  std::shared_ptr<LoginItem> login_item;
  std::shared_ptr<Opener> opener;
  std::shared_ptr<Haptics> haptics;
  // The other applications: who is in front, bringing a paste target back,
  // and posting the paste chord to it.
  std::shared_ptr<Workspace> workspace;
  std::shared_ptr<KeyInjector> keys;
  // The system clipboard (capture, copy and paste).
  std::shared_ptr<Pasteboard> pasteboard;
  // Time for fixed delays (the blur debounce).
  std::shared_ptr<Clock> clock;
  // The window that previews a clip or a guide example.
  std::shared_ptr<PreviewWindow> preview_window;
  // Window dragging and the restart, for the pages' shell commands.
  std::shared_ptr<PageShell> page_shell;
  // Windows built while the program runs (the permission guide).
  std::shared_ptr<AppWindows> app_windows;
  // Showing a file in the desktop's file manager.
  std::shared_ptr<FileManager> file_manager;
  // Removing what the program made in its own directories.
  std::shared_ptr<Files> files;
  // Further services (windows, screens, status item, hotkeys, login item,
  // opener, haptics, activation policy, pasteboard, ...) join here.
};

}  // namespace jorvabel::platform
