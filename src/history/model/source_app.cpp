#include "history/model/source_app.h"

#include <string_view>

namespace jorvabel::history::model {
namespace {

bool equals_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool SourceApp::is_meaningful(const SourceApp& source) {
  std::string_view id = source.id;
  // An id may be a bundle path; its last component is what names the app.
  std::size_t slash = id.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? id : id.substr(slash + 1);
  if (equals_ascii_ci(source.name, "loginwindow")) return false;
  if (equals_ascii_ci(id, "com.apple.loginwindow")) return false;
  if (equals_ascii_ci(last, "loginwindow")) return false;
  return true;
}

}  // namespace jorvabel::history::model
