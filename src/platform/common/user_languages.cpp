/*
 * Derives a language tag from the locale variables, read afresh on each call.
 */
#include "platform/common/user_languages.h"

#include <cstdlib>

namespace jorvabel::platform::common {
namespace {

// "de_DE.UTF-8@euro" becomes "de-DE"; "C.UTF-8" is cut to "C" and gives an empty tag.
std::string language_tag(std::string locale) {
  if (auto at = locale.find('@'); at != std::string::npos) locale.erase(at);
  if (auto dot = locale.find('.'); dot != std::string::npos) locale.erase(dot);
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  for (char& c : locale) {
    if (c == '_') c = '-';
  }
  return locale;
}

}  // namespace

std::optional<std::string> user_language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string tag = language_tag(value);
    // The search stops here: LC_ALL=C hides LANG=de_DE.
    if (tag.empty()) return std::nullopt;
    return tag;
  }
  return std::nullopt;
}

}  // namespace jorvabel::platform::common
