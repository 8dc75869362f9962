/*
 * Resolves icons in two steps: a source id selects a row, and the row's file name selects an entry
 * in the embedded file table. Both are linear scans for an exact match, and the spans handed out
 * point at the embedded bytes, not at a copy.
 */
#include "assets/builtin_icons.h"

#include <array>
#include <cstdlib>

#include "assets/embedded_files.h"

namespace jorvabel::assets {

namespace embedded {

std::optional<std::span<const std::uint8_t>> find(std::string_view name) {
  for (const File& file : std::span<const File>(kFileTable, kFileCount)) {
    if (file.name == name) return file.bytes;
  }
  return std::nullopt;
}

}  // namespace embedded

namespace {

struct Row {
  std::string_view source_id;
  std::string_view media_type;
  std::string_view file;
};

// A file name here must equal its name in the embedded table; a mismatch still compiles and aborts
// only when that source is first asked for. Keep the array size equal to the number of rows, since
// a larger size leaves blank ones.
constexpr std::array<Row, 8> kRows{{
    {"demo:edge", "image/svg+xml", "edge.svg"},
    {"demo:codex", "image/svg+xml", "codex.svg"},
    {"demo:chrome", "image/png", "chrome.png"},
    {"demo:safari", "image/png", "safari.png"},
    {"demo:claude", "image/svg+xml", "claude.svg"},
    {"demo:finder", "image/png", "finder.png"},
    {"demo:preview", "image/png", "preview.png"},
    {"demo:jorvabel", "image/png", "app-icon.png"},
}};

// Every file named in kRows is embedded by the build; a missing one is a
// build fault, not a run-time condition.
std::span<const std::uint8_t> embedded_or_abort(std::string_view file) {
  auto bytes = embedded::find(file);
  if (!bytes) std::abort();
  return *bytes;
}

}  // namespace

std::optional<BuiltinIcon> builtin_icon(std::string_view source_id) {
  for (const Row& row : kRows) {
    if (row.source_id == source_id) return BuiltinIcon{row.media_type, embedded_or_abort(row.file)};
  }
  return std::nullopt;
}

std::span<const std::uint8_t> app_icon_png() { return embedded_or_abort("app-icon.png"); }

}  // namespace jorvabel::assets
