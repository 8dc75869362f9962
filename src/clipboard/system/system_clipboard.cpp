/*
 * Puts a stored clip's flavors back on the clipboard. Each flavor is converted by its format into
 * pasteboard content, a marker for our own writes is added, and the whole set is written at once,
 * then offered as the primary selection if asked. Conversion finishes before the first write, so a
 * flavor that fails to convert leaves the clipboard as it was.
 */
#include "clipboard/system/system_clipboard.h"

#include "clipboard/system/clipboard_error.h"
#include "history/path.h"
#include "image/codec.h"
#include "support/json.h"
#include "support/unicode.h"

namespace jorvabel::clipboard::system {
namespace {

using platform::PasteboardContent;

// Borrows the bytes without copying, so the vector must outlive the view.
std::string_view as_text(const std::vector<std::uint8_t>& data) {
  return std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
}

// The stored file list: a JSON array of path texts, each the local file it
// names. An entry that names none (a relative path, a missing path with dot
// segments) refuses the whole list, so no URL naming another file is
// written.
error::Result<std::vector<std::string>> file_paths(const std::vector<std::uint8_t>& data) {
  // Reads back the JSON array that the capture handler stores under "text/uri-list"; the first bad
  // entry ends the read with an error.
  auto value = support::json::parse(as_text(data));
  if (!value) return std::unexpected(error::AppError::from_json(value.error().text()));
  const auto* array = value->array();
  if (!array) return std::unexpected(error::AppError::from_json(support::json::invalid_type(*value, "a sequence").text()));
  std::vector<std::string> paths;
  for (const auto& item : *array) {
    auto path = support::json::read_string(item);
    if (!path) return std::unexpected(error::AppError::from_json(path.error().text()));
    auto local = history::path::local_entry_path(*path);
    if (!local) return std::unexpected(error::AppError::validation("file entry names no local file: " + *path));
    paths.push_back(std::move(*local).native());
  }
  return paths;
}

}  // namespace

error::Result<void> SystemClipboard::write(std::vector<history::model::Flavor> flavors, bool plain_text,
                                           bool trim_whitespace, bool also_primary) const {
  auto context = pasteboard_->open();
  if (!context) return std::unexpected(clipboard_error(context.error()));

  std::vector<PasteboardContent> contents;
  for (history::model::Flavor& flavor : flavors) {
    const std::string& format = flavor.format;
    // Skipped before any conversion, so a damaged image or file list cannot fail a plain-text
    // write.
    if (plain_text && format != "text/plain") continue;
    if (format == "text/plain") {
      std::string text = support::unicode::to_valid_utf8(as_text(flavor.data));
      // Trimming touches only the plain text; the HTML and RTF flavors keep their white space.
      if (trim_whitespace) text = std::string(support::unicode::trim_white_space(text));
      contents.push_back(PasteboardContent::text(text));
    } else if (format == "text/rtf") {
      contents.push_back(PasteboardContent::rtf(support::unicode::to_valid_utf8(as_text(flavor.data))));
    } else if (format == "text/html") {
      contents.push_back(PasteboardContent::html(support::unicode::to_valid_utf8(as_text(flavor.data))));
    } else if (format == "image/png") {
      // The image is decoded and encoded anew, so what is offered comes from our encoder, and
      // stored bytes that do not decode refuse the whole write.
      auto decoded = image::decode(flavor.data);
      if (!decoded) return std::unexpected(clipboard_error(decoded.error()));
      auto png = image::encode_png(*decoded);
      if (!png) return std::unexpected(clipboard_error(png.error()));
      contents.push_back(PasteboardContent::png(std::move(*png)));
    } else if (format == "text/uri-list") {
      auto paths = file_paths(flavor.data);
      if (!paths) return std::unexpected(paths.error());
      contents.push_back(PasteboardContent::file_list(std::move(*paths)));
    } else {
      // Only the data is moved out; the format reference still points into the flavor and stays
      // valid.
      contents.push_back(PasteboardContent::raw(format, std::move(flavor.data)));
    }
  }
  // Must come before the marker is added, or the list would never be empty. A clip holding only an
  // image, written with plain_text set, ends here.
  if (contents.empty()) return std::unexpected(clipboard_error(std::string(kNoWritableFlavors)));
  // The capture handler looks for this type first and drops the item, so our own write does not
  // come back as a new clip.
  contents.push_back(PasteboardContent::raw(std::string(kSelfWriteType),
                                            platform::Bytes(kSelfWriteData.begin(), kSelfWriteData.end())));
  if (auto written = (*context)->write(contents); !written) return std::unexpected(clipboard_error(written.error()));
  if (also_primary) {
    // Runs after the clipboard write succeeded, so an error from here means the clipboard already
    // holds the new contents.
    if (auto offered = (*context)->write_primary(contents); !offered) {
      return std::unexpected(clipboard_error(offered.error()));
    }
  }
  return {};
}

}  // namespace jorvabel::clipboard::system
