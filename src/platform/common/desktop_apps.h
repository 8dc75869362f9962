// Which installed application a running window belongs to, from the
// desktop entries (.desktop files) of the XDG data directories.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workspace.h"

namespace jorvabel::platform::common {

// Where desktop entries are looked up, most important first: the
// "applications" folders of $XDG_DATA_HOME and of each $XDG_DATA_DIRS entry
// (with their usual defaults), and the locale names for a localised Name,
// most specific first ("zh_CN", "zh"), from LC_ALL, LC_MESSAGES or LANG.
struct DesktopLookup {
  std::vector<std::filesystem::path> application_dirs;
  std::vector<std::string> locales;

  static DesktopLookup from_environment();
};

// The application behind a window of class `wm_class` owned by process
// `pid` (0 when unknown). The desktop entry is the one whose StartupWMClass
// equals the class, else the one whose desktop id equals the class (ignoring
// ASCII case), else the one whose Exec runs the same file as
// /proc/<pid>/exe. id: the entry's path, else the executable's path. name:
// the entry's localised Name, else the class, else /proc/<pid>/comm. None
// when neither an id nor a name is known.
std::optional<AppIdentity> identify_application(std::string_view wm_class, std::int32_t pid,
                                                const DesktopLookup& lookup = DesktopLookup::from_environment());

// The application a writer names itself by: a desktop id ("org.example.App",
// with or without ".desktop"), the path of a desktop entry, or the path of
// an executable that an entry's Exec runs. Answers {entry path, localised
// Name}; none when no entry matches.
std::optional<AppIdentity> find_application(std::string_view value,
                                            const DesktopLookup& lookup = DesktopLookup::from_environment());

}  // namespace jorvabel::platform::common
