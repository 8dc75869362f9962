// Screens and work areas from GDK's monitors; the pointer from the seat.
#pragma once

#include "platform/screens.h"

namespace jorvabel::platform::linux_desktop {

class GdkScreens final : public Screens {
 public:
  // Main thread only (GDK), after gtk_init.
  std::vector<Screen> screens() override;
  std::optional<Screen> main_screen() override;
  Point pointer() override;
};

}  // namespace jorvabel::platform::linux_desktop
