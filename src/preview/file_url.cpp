/*
 * Percent-encodes an absolute path byte by byte into a file URL, letting letters, digits and a
 * fixed set of marks through.
 */
#include "preview/file_url.h"

#include <string_view>

namespace jorvabel::preview {

namespace {

bool kept_as_is(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> file_url(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (!path.is_absolute() || text.find('\0') != std::string::npos) return std::nullopt;
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char ch : text) {
    // Made unsigned first, since a negative char would index outside kHex; byte 0xE9 splits into
    // 0xE and 0x9 and gives "%E9".
    const auto c = static_cast<unsigned char>(ch);
    if (kept_as_is(c)) {
      url += ch;
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

}  // namespace jorvabel::preview
