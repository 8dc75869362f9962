/*
 * Serves the embedded front-end files by request path. serve resolves the path to an asset,
 * decompresses its Brotli data, picks a MIME type from the extension and, for HTML, builds the
 * content security policy with the script hashes of that page. Each request decompresses anew; no
 * result is kept.
 */
#include "config/frontend_assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

#include "support/log.h"

namespace jorvabel::config {
namespace {

constexpr std::string_view kEntryPage = "/index.html";

std::string_view mime_type_of(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
      {".webmanifest", "application/manifest+json"},
  }};
  for (const auto& [extension, type] : kTypes) {
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

// Output is gathered in pieces of 64 KiB, so the unpacked size need not be known beforehand.
error::Result<std::string> decompress(std::string_view compressed) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::unexpected(error::AppError::platform("brotli decoder could not be created"));
  std::string out;
  std::array<std::uint8_t, 1 << 16> buffer;
  std::size_t available_in = compressed.size();
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // All input is given at once, so a request for more input means truncated data; it ends the loop
  // and is reported as a failure like corrupt data.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t available_out = buffer.size();
    std::uint8_t* next_out = buffer.data();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) {
    return std::unexpected(error::AppError::platform("embedded asset does not decompress"));
  }
  return out;
}

}  // namespace

const EmbeddedAsset* FrontendAssets::find(std::string_view path) const {
  // A binary search, so the assets must be sorted by path; an unsorted list would make existing
  // files look missing.
  auto it = std::ranges::lower_bound(frontend_.assets, path, {}, &EmbeddedAsset::path);
  return it != frontend_.assets.end() && it->path == path ? &*it : nullptr;
}

error::Result<ServedAsset> FrontendAssets::serve(std::string_view request) const {
  std::string path(request.substr(0, request.find_first_of("?#")));
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  const EmbeddedAsset* asset = find(path);
  // For "settings?tab=1" the tries are "/settings", "/settings.html", "/settings/index.html" and
  // last the entry page. An exact match wins over the guesses.
  if (!asset) asset = find(path + ".html");
  if (!asset) asset = find((path.ends_with('/') ? path : path + "/") + "index.html");
  if (!asset) {
    support::log::debug("jorvabel_lib::config", "Asset `{}` not found; fallback to index.html", path);
    asset = find(kEntryPage);
  }
  // Reached only when the entry page itself is not embedded.
  if (!asset) return std::unexpected(error::AppError::not_found());
  auto body = decompress(asset->brotli);
  if (!body) return std::unexpected(body.error());
  ServedAsset served{std::string(asset->path), std::string(mime_type_of(asset->path)), std::move(*body), {}};
  // Uses the path of the asset found, not the one requested, so a fallback to the entry page gets
  // that page's hashes.
  if (served.mime_type == "text/html") served.csp = content_security_policy(asset->path);
  return served;
}

std::string FrontendAssets::content_security_policy(std::string_view path) const {
  std::string policy(kContentSecurityPolicy);
  if (!extra_connect_origin_.empty()) {
    constexpr std::string_view kConnect = "connect-src ";
    // The origin goes in before the semicolon that closes connect-src. This relies on the base
    // policy having that directive with another after it.
    auto end = policy.find(';', policy.find(kConnect));
    policy.insert(end, " " + extra_connect_origin_);
  }
  policy += "; script-src 'self'";
  // Hashes are appended as they stand, so the stored strings must already have the quoted form the
  // policy syntax needs.
  for (std::string_view hash : frontend_.script_hashes) {
    policy += ' ';
    policy += hash;
  }
  for (const auto& page : frontend_.page_hashes) {
    if (page.path != path) continue;
    for (std::string_view hash : page.hashes) {
      policy += ' ';
      policy += hash;
    }
  }
  return policy;
}

}  // namespace jorvabel::config
