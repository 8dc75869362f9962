/*
 * Switches start at login on and off by writing, reading and deleting one desktop entry in the
 * user's autostart directory. No state is cached: each operation works out the path anew and the
 * file alone decides, so changes made by other programs are seen.
 */
#include "platform/linux/xdg_autostart.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace jorvabel::platform::linux_desktop {
namespace {

error::AppError failure(std::string_view what, const std::filesystem::path& path, const std::error_code& ec) {
  return error::AppError::platform(std::string(what) + " " + path.string() + ": " + ec.message());
}

// Also strips a carriage return, so "Hidden = true\r" is read as the key "Hidden" with the value
// "true".
std::string trimmed(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

// A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME. With HOME=/home/u and
// identifier "app" the result is /home/u/.config/autostart/app.desktop.
error::Result<std::filesystem::path> autostart_file(std::string_view identifier) {
  std::filesystem::path base;
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (config_home && config_home[0] == '/') {
    base = config_home;
  } else if (home && home[0] == '/') {
    base = std::filesystem::path(home) / ".config";
  } else {
    return std::unexpected(error::AppError::platform("neither XDG_CONFIG_HOME nor HOME is an absolute path"));
  }
  return base / "autostart" / (std::string(identifier) + ".desktop");
}

std::string exec_quoted(const std::string& path) {
  bool quote = path.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
  std::string out;
  for (char c : path) {
    // A percent sign starts a field code in Exec, so it is doubled whether or not the path is
    // quoted: /opt/My App/50% becomes "/opt/My App/50%%", with the quotes there because of the
    // space.
    if (c == '%') {
      out += "%%";
      continue;
    }
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  return quote ? "\"" + out + "\"" : out;
}

XdgAutostart::XdgAutostart(std::string identifier, std::string product_name, std::filesystem::path executable)
    : identifier_(std::move(identifier)), product_name_(std::move(product_name)), executable_(std::move(executable)) {}

error::Result<bool> XdgAutostart::is_enabled() {
  auto path = autostart_file(identifier_);
  if (!path) return std::unexpected(path.error());
  std::ifstream in(*path);
  // A file that cannot be opened counts as disabled, not as an error.
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = trimmed(std::string_view(line).substr(0, eq));
    std::string value = trimmed(std::string_view(line).substr(eq + 1));
    // An existing entry is enabled unless one of these two keys says otherwise; the first such
    // line decides.
    if (key == "Hidden" && value == "true") return false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
  }
  return true;
}

error::Result<void> XdgAutostart::enable() {
  auto path = autostart_file(identifier_);
  if (!path) return std::unexpected(path.error());
  std::error_code ec;
  std::filesystem::create_directories(path->parent_path(), ec);
  if (ec) return std::unexpected(failure("cannot create", path->parent_path(), ec));
  std::ostringstream entry;
  entry << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << product_name_ << "\n"
        << "Exec=" << exec_quoted(executable_.string()) << " --autostart\n"
        << "Icon=" << identifier_ << "\n"
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
  // The entry is written beside its target and then renamed over it, so a reader never finds it
  // half written. Being in the same directory keeps the rename within one file system.
  auto temporary = *path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << entry.str();
    // Flushing brings a write error, such as a full disk, to light before the old entry is
    // replaced.
    out.flush();
    if (!out) return std::unexpected(error::AppError::platform("cannot write " + temporary.string()));
  }
  std::filesystem::rename(temporary, *path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return std::unexpected(failure("cannot write", *path, ec));
  }
  return {};
}

error::Result<void> XdgAutostart::disable() {
  auto path = autostart_file(identifier_);
  if (!path) return std::unexpected(path.error());
  std::error_code ec;
  // Removing a file that does not exist sets no error, so disabling twice succeeds.
  std::filesystem::remove(*path, ec);
  if (ec) return std::unexpected(failure("cannot remove", *path, ec));
  return {};
}

}  // namespace jorvabel::platform::linux_desktop
