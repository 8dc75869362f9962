// The text a link clip opens in the browser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jorvabel::preview {

enum class LinkError { NotAUrl, NotWeb };

struct LinkText {
  std::optional<std::string> text;  // set on success
  std::optional<LinkError> error;   // set on failure
};

// `input` trimmed and parsed as an absolute URL. An http or https URL is
// answered as its origin (scheme "://" host, and ":" port when the port is
// not the scheme's default) with `origin_only`, else as its whole
// serialisation: the origin, the path with dot segments resolved, and query
// and fragment, with every byte the URL rules encode percent-encoded (so the
// text holds no space or control character).
LinkText link_text(std::string_view input, bool origin_only);

}  // namespace jorvabel::preview
