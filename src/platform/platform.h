// Every platform service the program uses, built once by the entry point
// (headless fakes or the Linux desktop) and handed to the shell. Each member
// is one interface from platform/<concern>.h; code above the platform layer
// reaches the desktop only through these.
#pragma once

#include <memory>

#include "platform/directories.h"
#include "platform/event_sink.h"
#include "platform/main_loop.h"
#include "platform/opener.h"
#include "platform/preview_window.h"

namespace jorvabel::platform {

struct Platform {
  std::shared_ptr<MainLoop> main_loop;
  std::shared_ptr<EventSink> events;
  std::shared_ptr<Directories> directories;
  // Opens addresses and folders with the default application.
  std::shared_ptr<Opener> opener;
  // The window that previews a clip or a guide example.
  std::shared_ptr<PreviewWindow> preview_window;
  // Further services (windows, screens, status item, hotkeys, login item,
  // opener, haptics, activation policy, pasteboard, ...) join here.
};

}  // namespace jorvabel::platform
