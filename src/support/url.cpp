// Follows the standard's state machine for the parts that can fail or that
// the answer keeps: input clean-up, scheme, the slash forms of special URLs,
// credentials, host (domain, IPv4, IPv6), port, and the path of "file" URLs.
// Non-ASCII domains go through libidn2's UTS #46 non-transitional mapping.
#include "support/url.h"

#include <array>
#include <cstdlib>

#include <idn2.h>

namespace jorvabel::support::url {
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

std::string ascii_lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool equals_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool is_slash(char c) { return c == '/' || c == '\\'; }  // for special schemes

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool is_special(std::string_view scheme) { return scheme == "file" || default_port(scheme).has_value(); }

// ---- Hosts --------------------------------------------------------------

bool parse_ipv6(std::string_view in) {
  std::array<std::uint32_t, 8> address{};
  int piece = 0;
  int compress = -1;
  std::size_t p = 0;
  auto at = [&](std::size_t i) { return i < in.size() ? in[i] : '\0'; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return false;
    p += 2;
    compress = ++piece;
  }
  while (p < in.size()) {
    if (piece == 8) return false;
    if (in[p] == ':') {
      if (compress != -1) return false;
      ++p;
      compress = ++piece;
      continue;
    }
    std::uint32_t value = 0;
    std::size_t length = 0;
    while (length < 4 && p < in.size() && hex_value(in[p]) >= 0) {
      value = value * 16 + static_cast<std::uint32_t>(hex_value(in[p]));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return false;
      p -= length;
      if (piece > 6) return false;
      int numbers_seen = 0;
      while (p < in.size()) {
        int v4 = -1;
        if (numbers_seen > 0) {
          if (in[p] == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return false;
          }
        }
        if (!is_ascii_digit(at(p))) return false;
        while (is_ascii_digit(at(p))) {
          int n = in[p] - '0';
          if (v4 == -1) {
            v4 = n;
          } else if (v4 == 0) {
            return false;
          } else {
            v4 = v4 * 10 + n;
          }
          if (v4 > 255) return false;
          ++p;
        }
        address[piece] = address[piece] * 0x100 + static_cast<std::uint32_t>(v4);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return false;
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (p >= in.size()) return false;
    } else if (p < in.size()) {
      return false;
    }
    address[piece] = value;
    ++piece;
  }
  return compress != -1 || piece == 8;
}

// One IPv4 part: decimal, "0x" hex or leading-zero octal.
std::optional<std::uint64_t> ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    radix = 16;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    radix = 8;
    s.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : s) {
    int d = hex_value(c);
    if (d < 0 || d >= radix) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    if (value > 0xFFFFFFFFull) value = 0x100000000ull;  // saturate: too big either way
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '.') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool ends_in_a_number(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
    for (char c : last.substr(2)) {
      if (hex_value(c) < 0) return false;
    }
    return true;
  }
  return false;
}

bool parse_ipv4(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return false;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    auto n = ipv4_number(part);
    if (!n) return false;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return false;
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  return numbers.back() < limit;
}

bool is_forbidden_domain_code_point(unsigned char c) {
  if (c <= 0x20 || c == 0x7F) return true;
  switch (c) {
    case '#': case '%': case '/': case ':': case '<': case '>': case '?':
    case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// The host of a special URL, serialised; none when it is not a valid host.
std::optional<std::string> parse_host(std::string_view input) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    if (!parse_ipv6(input.substr(1, input.size() - 2))) return std::nullopt;
    return ascii_lowered(input);
  }
  const std::string decoded = percent_decode(input);
  bool ascii = true;
  for (char c : decoded) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::string domain = ascii_lowered(decoded);
  bool needs_idna = !ascii;
  for (std::string_view label : split_dots(domain)) needs_idna = needs_idna || label.starts_with("xn--");
  if (needs_idna) {
    char* out = nullptr;
    int rc = idn2_to_ascii_8z(decoded.c_str(), &out, IDN2_NONTRANSITIONAL);
    if (rc != IDN2_OK || out == nullptr) return std::nullopt;
    domain = out;
    std::free(out);
  }
  if (domain.empty()) return std::nullopt;
  for (char c : domain) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (ends_in_a_number(domain) && !parse_ipv4(domain)) return std::nullopt;
  return domain;
}

// ---- Special authorities (http, https, ws, wss, ftp) ---------------------

std::optional<Url> parse_special_authority(std::string scheme, std::string_view rest) {
  while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
  std::size_t end = 0;
  while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
  std::string_view authority = rest.substr(0, end);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
    if (authority.empty()) return std::nullopt;  // credentials with no host
  }
  std::size_t colon = std::string_view::npos;
  bool in_brackets = false;
  for (std::size_t i = 0; i < authority.size(); ++i) {
    if (authority[i] == '[') in_brackets = true;
    if (authority[i] == ']') in_brackets = false;
    if (authority[i] == ':' && !in_brackets) {
      colon = i;
      break;
    }
  }
  std::string_view host_text = authority.substr(0, colon);
  if (host_text.empty()) return std::nullopt;
  Url url;
  if (colon != std::string_view::npos) {
    std::string_view port_text = authority.substr(colon + 1);
    std::uint32_t port = 0;
    for (char c : port_text) {
      if (!is_ascii_digit(c)) return std::nullopt;
      port = port * 10 + static_cast<std::uint32_t>(c - '0');
      if (port > 65535) return std::nullopt;
    }
    if (!port_text.empty() && port != default_port(scheme)) url.port = static_cast<std::uint16_t>(port);
  }
  auto host = parse_host(host_text);
  if (!host) return std::nullopt;
  url.scheme = std::move(scheme);
  url.host = std::move(*host);
  return url;
}

// ---- "file" URLs -----------------------------------------------------------

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

std::optional<Url> parse_file(std::string_view rest) {
  Url url;
  url.scheme = "file";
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
      if (!host.empty()) {
        auto parsed = parse_host(host);
        if (!parsed) return std::nullopt;
        if (*parsed != "localhost") url.host = std::move(*parsed);
      }
      rest.remove_prefix(host_end);
      // Path start: one leading slash belongs to the path's structure.
      if (!rest.empty() && is_slash(rest[0])) rest.remove_prefix(1);
    }
  } else if (!rest.empty() && is_slash(rest[0])) {
    rest.remove_prefix(1);  // "file:/path"
  }
  // Otherwise "file:path", read as "file:///path".

  auto& segments = url.path;
  for (std::size_t i = 0;; ++i) {
    bool at_end = i >= rest.size() || rest[i] == '?' || rest[i] == '#';
    if (at_end || is_slash(rest[i])) {
      bool more = !at_end;  // a slash follows this segment
      if (is_double_dot_segment(buffer)) {
        if (!(segments.size() == 1 && is_normalized_windows_drive_letter(segments[0])) && !segments.empty()) {
          segments.pop_back();
        }
        if (!more) segments.emplace_back();
      } else if (is_single_dot_segment(buffer)) {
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
  return url;
}

}  // namespace

std::string clean_input(std::string_view input) {
  std::size_t begin = 0;
  std::size_t end = input.size();
  while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
  std::string out;
  for (char c : input.substr(begin, end - begin)) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ascii_ci(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ascii_ci(s, ".%2e") || equals_ascii_ci(s, "%2e.") || equals_ascii_ci(s, "%2e%2e");
}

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

std::optional<Url> parse(std::string_view raw) {
  const std::string input = clean_input(raw);
  // Scheme: an ASCII letter, then letters, digits, "+", "-", "." up to ":".
  if (input.empty() || !is_ascii_alpha(input[0])) return std::nullopt;
  std::size_t colon = 1;
  while (colon < input.size() && (is_ascii_alpha(input[colon]) || is_ascii_digit(input[colon]) ||
                                  input[colon] == '+' || input[colon] == '-' || input[colon] == '.')) {
    ++colon;
  }
  if (colon >= input.size() || input[colon] != ':') return std::nullopt;
  std::string scheme = ascii_lowered(std::string_view(input).substr(0, colon));
  std::string_view rest = std::string_view(input).substr(colon + 1);
  if (scheme == "file") return parse_file(rest);
  if (is_special(scheme)) return parse_special_authority(std::move(scheme), rest);
  Url url;
  url.scheme = std::move(scheme);
  return url;
}

bool is_web_url(std::string_view input) {
  auto url = parse(input);
  return url && (url->scheme == "http" || url->scheme == "https");
}

std::optional<std::string> local_file_path(std::string_view input) {
  auto url = parse(input);
  if (!url || url->scheme != "file" || !url->host.empty()) return std::nullopt;
  std::string path;
  for (const std::string& segment : url->path) {
    path += '/';
    path += percent_decode(segment);
  }
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

std::optional<std::string> file_url(std::string_view path) {
  if (!path.starts_with('/') || path.find('\0') != std::string_view::npos || has_dot_segment(path)) {
    return std::nullopt;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

bool has_dot_segment(std::string_view path) {
  while (true) {
    const auto slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    if (segment == "." || segment == "..") return true;
    if (slash == std::string_view::npos) return false;
    path.remove_prefix(slash + 1);
  }
}

}  // namespace jorvabel::support::url
