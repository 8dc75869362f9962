// The web front end carried inside the program: brotli-compressed files
// served to the web views, and the content-security policy of each page.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "error/app_error.h"

namespace jorvabel::config {

// One file of the web build: its absolute path ("/index.html") and its
// brotli-compressed bytes.
struct EmbeddedAsset {
  std::string_view path;
  std::string_view brotli;
};

// The script hashes ("'sha256-<Base64>'") that one page adds to the global ones.
struct PageScriptHashes {
  std::string_view path;
  std::span<const std::string_view> hashes;
};

// What the build embeds: every file, sorted by path, plus the hash of every
// JavaScript module (global) and of each page's inline scripts.
struct EmbeddedFrontend {
  std::span<const EmbeddedAsset> assets;
  std::span<const std::string_view> script_hashes;
  std::span<const PageScriptHashes> page_hashes;
};

// The embedded front end of this executable, generated at build time
// (cmake/embed_frontend.cmake). Defined only in programs that embed one.
const EmbeddedFrontend& embedded_frontend();

// One answer to a page request.
struct ServedAsset {
  std::string path;        // the asset actually served
  std::string mime_type;   // "text/html", "text/javascript", ...
  std::string body;        // decompressed bytes
  std::string csp;         // the Content-Security-Policy header; empty for non-HTML
};

// The policy every page gets before the shell adds its "script-src".
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; connect-src ipc: http://ipc.localhost https://jorvabel.app; "
    "img-src 'self' asset: http://asset.localhost data:; style-src 'self' 'unsafe-inline'";

class FrontendAssets {
 public:
  // `frontend` must outlive this object (the generated table is static).
  // `extra_connect_origin`, when not empty, joins "connect-src" (a test
  // build's release-notes feed).
  explicit FrontendAssets(const EmbeddedFrontend& frontend, std::string extra_connect_origin = {})
      : frontend_(frontend), extra_connect_origin_(std::move(extra_connect_origin)) {}

  // Serves `path` (query and fragment ignored): the path itself, else with
  // ".html" appended, else followed by "/index.html", else "/index.html"
  // (logged at debug level), so every route loads the entry page.
  // NotFound only when the table has no entry page; Platform when the
  // stored bytes do not decompress.
  error::Result<ServedAsset> serve(std::string_view path) const;

  // The policy of page `path`: the configured one plus "script-src 'self'",
  // every global hash and the page's own.
  std::string content_security_policy(std::string_view path) const;

 private:
  const EmbeddedAsset* find(std::string_view path) const;

  const EmbeddedFrontend& frontend_;
  std::string extra_connect_origin_;
};

}  // namespace jorvabel::config
