// Puts a stored clip back on the clipboard: its flavors become clipboard
// contents, and every write carries our marker so the capture handler
// ignores it.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "error/app_error.h"
#include "history/model/flavor.h"
#include "platform/pasteboard.h"

namespace jorvabel::clipboard::system {

// The marker added as the last content of every write of ours.
inline constexpr std::string_view kSelfWriteType = "com.jorvabel.self-write";
inline constexpr std::string_view kSelfWriteData = "jorvabel";
inline constexpr std::string_view kNoWritableFlavors = "clip has no writable flavors";

class SystemClipboard {
 public:
  // `pasteboard` must be non-null.
  explicit SystemClipboard(std::shared_ptr<platform::Pasteboard> pasteboard) : pasteboard_(std::move(pasteboard)) {}

  // Replaces the clipboard's contents with `flavors` in the given order
  // plus the marker. Plain-text mode keeps only "text/plain"; trimming
  // removes leading and trailing white space from "text/plain" only.
  // Clipboard errors: no context, a PNG that does not decode, nothing left
  // to write (kNoWritableFlavors), a refused write. Storage: a file list
  // that is not a JSON array of texts. Nothing is written on any error
  // found before the write. With `also_primary` the same contents are then
  // offered as the PRIMARY selection too (for a paste with Shift+Insert); a
  // refusal there is a Clipboard error. Any thread.
  error::Result<void> write(std::vector<history::model::Flavor> flavors, bool plain_text, bool trim_whitespace,
                            bool also_primary = false) const;

 private:
  std::shared_ptr<platform::Pasteboard> pasteboard_;
};

}  // namespace jorvabel::clipboard::system
