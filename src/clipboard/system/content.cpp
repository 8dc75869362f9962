/*
 * Sorts captured content into a type, a preview and metadata. Each of the three builders fills a
 * fresh decision from its arguments alone, with no shared state. Files and images have a fixed
 * type, while text is tested as a link, then as a colour, and otherwise stays text.
 */
#include "clipboard/system/content.h"

#include <algorithm>

#include "support/unicode.h"
#include "support/url.h"

namespace jorvabel::clipboard::system {
namespace {

using history::model::ContentType;

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool is_color(std::string_view t) {
  if (!t.starts_with('#')) return false;
  // Sizes include the "#": "#fff" has size 4 and "#ff8800" has 7, while "#ff880" has 6 and is
  // refused.
  if (t.size() != 4 && t.size() != 5 && t.size() != 7 && t.size() != 9) return false;
  return std::all_of(t.begin() + 1, t.end(), is_hex_digit);
}

// The last component of a path as path iteration names it: trailing
// slashes and "." components do not count, ".." has no name.
std::string_view last_component(std::string_view path) {
  std::string_view last;
  std::size_t start = 0;
  // Runs one step past the end so that a last part without a closing slash is also taken.
  // "/a/b/./" gives "b": the "." and the empty parts leave the earlier name standing.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string_view part = path.substr(start, i - start);
      if (!part.empty() && part != ".") last = part;
      start = i + 1;
    }
  }
  // Only a final ".." empties the result: "/a/.." has no name, but "/a/../b" gives "b".
  return last == ".." ? std::string_view() : last;
}

}  // namespace

ContentDecision file_content(const std::vector<std::string>& paths) {
  ContentDecision d;
  d.content_type = ContentType::File;
  if (!paths.empty()) d.preview = support::unicode::to_valid_utf8(last_component(paths.front()));
  d.metadata.files = paths;
  return d;
}

ContentDecision image_content(std::uint32_t width, std::uint32_t height) {
  ContentDecision d;
  d.content_type = ContentType::Image;
  d.preview = std::to_string(width) + " \u00D7 " + std::to_string(height);
  d.metadata.width = width;
  d.metadata.height = height;
  return d;
}

ContentDecision text_content(const std::optional<std::string>& text) {
  ContentDecision d;
  const std::string_view t = text ? support::unicode::trim_white_space(*text) : std::string_view();
  if (support::url::is_web_url(t)) {
    d.content_type = ContentType::Link;
  } else if (is_color(t)) {
    d.content_type = ContentType::Color;
  } else {
    d.content_type = ContentType::Text;
  }
  d.preview = std::string(support::unicode::take_scalars(support::unicode::collapse_white_space(t), kPreviewLength));
  // Counts the text as captured: " a  b " has a count of 6, though its preview is "a b".
  if (text) d.metadata.char_count = support::unicode::scalar_count(*text);
  return d;
}

}  // namespace jorvabel::clipboard::system
