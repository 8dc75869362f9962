// A file URL is parsed the way a WHATWG URL parser parses the "file" scheme,
// without a base URL, for the parts that decide a local path: input clean-up,
// scheme, the slash forms, the host (empty, "localhost" or another), and the
// path segments with their dot segments and drive letters. Query and fragment
// end the path. Full host parsing is not needed: any host other than
// localhost leaves the entry unchanged, whether it would parse or not.
#include "history/path.h"

#include <string>
#include <string_view>
#include <vector>

namespace jorvabel::history::path {
namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  char l = ascii_lower(c);
  if (l >= 'a' && l <= 'f') return l - 'a' + 10;
  return -1;
}

// Percent-decoding as URLs define it: "%" with two hex digits becomes that
// byte; any other "%" stays as it is.
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hex_value(s[i + 1]);
      int lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool equals_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool is_single_dot(std::string_view s) { return s == "." || equals_ascii_ci(s, "%2e"); }

bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ascii_ci(s, ".%2e") || equals_ascii_ci(s, "%2e.") || equals_ascii_ci(s, "%2e%2e");
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

bool is_slash(char c) { return c == '/' || c == '\\'; }  // "file" is a special scheme

// Leading and trailing C0 controls and spaces are dropped, tabs and line
// breaks anywhere are removed, as a URL parser does before it starts.
std::string clean_input(std::string_view entry) {
  std::size_t begin = 0;
  std::size_t end = entry.size();
  while (begin < end && static_cast<unsigned char>(entry[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(entry[end - 1]) <= 0x20) --end;
  std::string out;
  for (char c : entry.substr(begin, end - begin)) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

// The raw (still percent-encoded) path segments of a "file" URL whose host
// is empty or localhost; none when the input is not such a URL.
std::optional<std::vector<std::string>> local_file_url_segments(std::string_view input) {
  // Scheme: an ASCII letter, then letters, digits, "+", "-", "." up to ":".
  if (input.empty() || !is_ascii_alpha(input[0])) return std::nullopt;
  std::size_t colon = 1;
  while (colon < input.size() && (is_ascii_alpha(input[colon]) || is_ascii_digit(input[colon]) ||
                                  input[colon] == '+' || input[colon] == '-' || input[colon] == '.')) {
    ++colon;
  }
  if (colon >= input.size() || input[colon] != ':') return std::nullopt;
  if (!equals_ascii_ci(input.substr(0, colon), "file")) return std::nullopt;

  std::string_view rest = input.substr(colon + 1);
  std::string buffer;  // the segment being read; may start as a drive letter found in the host slot
  if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
    // "file://host/...": the host runs to the next slash, "?" or "#".
    rest.remove_prefix(2);
    std::size_t host_end = 0;
    while (host_end < rest.size() && !is_slash(rest[host_end]) && rest[host_end] != '?' && rest[host_end] != '#') {
      ++host_end;
    }
    std::string_view host = rest.substr(0, host_end);
    if (is_windows_drive_letter(host)) {
      // "file://C:/x": the drive letter is the first path segment, not a host.
      buffer.assign(host);
      rest.remove_prefix(host_end);
    } else {
      if (!host.empty() && !equals_ascii_ci(percent_decode(host), "localhost")) return std::nullopt;
      rest.remove_prefix(host_end);
      // Path start: one leading slash belongs to the path's structure.
      if (!rest.empty() && is_slash(rest[0])) rest.remove_prefix(1);
    }
  } else if (!rest.empty() && is_slash(rest[0])) {
    rest.remove_prefix(1);  // "file:/path"
  }
  // Otherwise "file:path", read as "file:///path".

  std::vector<std::string> segments;
  for (std::size_t i = 0;; ++i) {
    bool at_end = i >= rest.size() || rest[i] == '?' || rest[i] == '#';
    if (at_end || is_slash(rest[i])) {
      bool more = !at_end;  // a slash follows this segment
      if (is_double_dot(buffer)) {
        if (!(segments.size() == 1 && is_normalized_windows_drive_letter(segments[0])) && !segments.empty()) {
          segments.pop_back();
        }
        if (!more) segments.emplace_back();
      } else if (is_single_dot(buffer)) {
        if (!more) segments.emplace_back();
      } else {
        if (segments.empty() && is_windows_drive_letter(buffer)) buffer[1] = ':';
        segments.push_back(buffer);
      }
      buffer.clear();
      if (at_end) break;
    } else {
      buffer += rest[i];
    }
  }
  return segments;
}

// The local path of an entry that is a local file URL; none otherwise,
// including when a decoded segment holds a NUL byte: such a path cannot be
// handed to the system without being cut short at the NUL, which would name
// a different file than the URL does.
std::optional<std::string> local_path_of_file_url(std::string_view entry) {
  auto segments = local_file_url_segments(clean_input(entry));
  if (!segments) return std::nullopt;
  std::string path;
  for (const std::string& segment : *segments) {
    path += '/';
    path += percent_decode(segment);
  }
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::filesystem::path> normalized_file_path(const model::ClipDetail& detail, std::size_t index) {
  if (detail.summary.content_type != model::ContentType::File) return std::nullopt;
  const auto& files = detail.summary.metadata.files;
  if (index >= files.size()) return std::nullopt;
  const std::string& entry = files[index];
  if (auto local = local_path_of_file_url(entry)) return std::filesystem::path(*local);
  return std::filesystem::path(entry);
}

}  // namespace jorvabel::history::path
