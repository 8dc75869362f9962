#include "preview/link_text.h"

#include <vector>

#include <fmt/format.h>

#include "support/url.h"

namespace jorvabel::preview {

namespace {

bool is_slash(char c) { return c == '/' || c == '\\'; }

enum class Part { Path, Query, Fragment };

// Appends `c`, percent-encoded when the URL rules' encode set of `part` (for
// special schemes) holds it.
void append_encoded(std::string& out, char ch, Part part) {
  const auto c = static_cast<unsigned char>(ch);
  bool encode = c <= 0x20 || c >= 0x7f || c == '"' || c == '<' || c == '>';
  if (part == Part::Path) encode = encode || c == '#' || c == '?' || c == '`' || c == '{' || c == '}';
  if (part == Part::Query) encode = encode || c == '#' || c == '\'';
  if (part == Part::Fragment) encode = encode || c == '`';
  if (!encode) {
    out += ch;
    return;
  }
  out += fmt::format("%{:02X}", c);
}

// The path of a special URL from `rest` (everything after the authority up
// to "?" or "#"): "\" counts as "/", "." and ".." segments (also in their
// "%2e" forms) are resolved, and an empty path is "/".
std::string serialised_path(std::string_view rest) {
  if (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
  std::vector<std::string> segments;
  std::string segment;
  for (std::size_t i = 0;; ++i) {
    const bool last = i >= rest.size();
    if (!last && !is_slash(rest[i])) {
      append_encoded(segment, rest[i], Part::Path);
      continue;
    }
    const bool dot = support::url::is_single_dot_segment(segment);
    const bool dotdot = support::url::is_double_dot_segment(segment);
    if (dotdot && !segments.empty()) segments.pop_back();
    if (!dot && !dotdot) {
      segments.push_back(segment);
    } else if (last) {
      segments.emplace_back();  // "a/.." and "a/." end in a slash
    }
    segment.clear();
    if (last) break;
  }
  std::string path;
  for (const auto& s : segments) path += "/" + s;
  return path;
}

}  // namespace

LinkText link_text(std::string_view input, bool origin_only) {
  const std::string text = support::url::clean_input(input);
  const auto url = support::url::parse(text);
  if (!url) return {std::nullopt, LinkError::NotAUrl};
  if (url->scheme != "http" && url->scheme != "https") return {std::nullopt, LinkError::NotWeb};
  std::string out = url->scheme + "://" + url->host;
  if (url->port) out += fmt::format(":{}", *url->port);
  if (origin_only) return {out, std::nullopt};

  // The parser has checked the authority; what follows it is the path, then
  // "?" query, then "#" fragment.
  std::string_view rest = std::string_view(text).substr(url->scheme.size() + 1);
  while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
  std::size_t authority_end = 0;
  while (authority_end < rest.size() && !is_slash(rest[authority_end]) && rest[authority_end] != '?' &&
         rest[authority_end] != '#') {
    ++authority_end;
  }
  rest.remove_prefix(authority_end);
  const auto hash = rest.find('#');
  const std::string_view before_fragment = rest.substr(0, hash);
  const auto question = before_fragment.find('?');
  out += serialised_path(before_fragment.substr(0, question));
  if (question != std::string_view::npos) {
    out += '?';
    for (const char c : before_fragment.substr(question + 1)) append_encoded(out, c, Part::Query);
  }
  if (hash != std::string_view::npos) {
    out += '#';
    for (const char c : rest.substr(hash + 1)) append_encoded(out, c, Part::Fragment);
  }
  return {out, std::nullopt};
}

}  // namespace jorvabel::preview
