// The part of the WHATWG URL Standard the back end needs: parsing an
// absolute URL (no base) far enough to know whether it is valid and what its
// scheme, host and, for "file" URLs, local path are; and writing a local
// path as a file URL. Query and fragment never make a URL invalid and are
// not kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jorvabel::support::url {

struct Url {
  std::string scheme;  // lower-case
  // Special schemes only: the serialised host (lower-case domain, dotted
  // IPv4, bracketed IPv6); empty for a "file" URL on no host or localhost.
  std::string host;
  std::optional<std::uint16_t> port;  // none when absent or the scheme's default
  // "file" URLs only: the path segments, dot segments resolved, still
  // percent-encoded.
  std::vector<std::string> path;
};

// The URL `input` names, or none when the parser fails on it. Non-special
// schemes are answered with their scheme alone (their rest never fails).
std::optional<Url> parse(std::string_view input);

// True when `input` parses and its scheme is exactly "http" or "https".
bool is_web_url(std::string_view input);

// The local path of a "file" URL on no host or on "localhost", its segments
// percent-decoded; none for any other input, and for a URL whose decoded
// path holds a NUL byte (it would name another file once cut at the NUL).
std::optional<std::string> local_file_path(std::string_view input);

// "file://" followed by the absolute `path` with every byte outside
// A-Z a-z 0-9 - . _ ~ / percent-encoded ("%" included), so local_file_path
// gives back exactly `path`. None for a path that is not absolute, holds a
// NUL byte, or has a "." or ".." segment: every reader resolves those
// segments itself, so the URL would name another file.
std::optional<std::string> file_url(std::string_view path);

// True when a segment of the slash-separated `path` is "." or "..".
bool has_dot_segment(std::string_view path);

// The clean-up the parser makes before it starts: leading and trailing C0
// controls and spaces dropped, tabs and line breaks anywhere removed.
std::string clean_input(std::string_view input);

// Path segments that name the segment itself ("." or "%2e", any case) and
// its parent (".." with either dot, or both, as "%2e").
bool is_single_dot_segment(std::string_view segment);
bool is_double_dot_segment(std::string_view segment);

// "%" and two hex digits become that byte; any other "%" stays.
std::string percent_decode(std::string_view s);

}  // namespace jorvabel::support::url
