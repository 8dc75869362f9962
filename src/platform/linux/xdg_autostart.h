// The login item as an XDG autostart entry:
// $XDG_CONFIG_HOME/autostart/<identifier>.desktop (else ~/.config/...) whose
// Exec line starts the executable with "--autostart".
#pragma once

#include <filesystem>
#include <string>

#include "platform/login_item.h"

namespace jorvabel::platform::linux_desktop {

// The entry's file for `identifier` under the user's config home; Platform
// when neither XDG_CONFIG_HOME nor HOME is an absolute path.
error::Result<std::filesystem::path> autostart_file(std::string_view identifier);

// `path` quoted for an Exec line: in double quotes when it holds a space or
// a reserved character, with '"', '`', '$' and '\' escaped and '%' doubled,
// so the launcher runs exactly that file.
std::string exec_quoted(const std::string& path);

class XdgAutostart final : public LoginItem {
 public:
  // `executable` is the absolute path the entry starts.
  XdgAutostart(std::string identifier, std::string product_name, std::filesystem::path executable);

  // True when the file exists and is not switched off (Hidden=true or
  // X-GNOME-Autostart-enabled=false); read from the file every time.
  error::Result<bool> is_enabled() override;
  // Writes the entry whole (temporary file renamed over the old one).
  error::Result<void> enable() override;
  // Removes the entry; an absent one is already disabled.
  error::Result<void> disable() override;

 private:
  std::string identifier_;
  std::string product_name_;
  std::filesystem::path executable_;
};

}  // namespace jorvabel::platform::linux_desktop
