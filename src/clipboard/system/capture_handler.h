// Turns one clipboard change into a clip: ignores our own writes, asks where
// the item came from, reads its files, image or text, and hands the built
// NewClip to the capture callback.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "clipboard/source/source_app.h"
#include "error/app_error.h"
#include "history/model/clip.h"
#include "platform/pasteboard.h"
#include "support/rfc3339.h"

namespace jorvabel::clipboard::system {

inline constexpr std::string_view kLogTarget = "jorvabel_lib::clipboard::system";

// Password managers offer this type beside a secret so that clipboard
// histories leave it out: with the value "secret" the item is never stored.
inline constexpr std::string_view kPasswordHintType = "x-kde-passwordManagerHint";
inline constexpr std::string_view kPasswordHintSecret = "secret";

// 20 MiB: the bound of each raw image representation and of a clip's flavors.
inline constexpr std::size_t kMaxCaptureBytes = 20'971'520;
inline constexpr unsigned kMaxCaptureMiB = 20;

// Image types probed for size, in order; only the first six are decoded.
inline constexpr std::array<std::string_view, 9> kImageProbeTypes = {
    "public.png", "PNG", "image/png", "public.tiff", "TIFF", "image/tiff", "CF_DIB", "CF_DIBV5", "image/bmp"};
inline constexpr std::size_t kDecodedProbeTypes = 6;

// Stores a captured clip; shared between the watcher and whoever built it.
using CaptureCallback = std::function<error::Result<void>(history::model::NewClip)>;

class CaptureHandler {
 public:
  using Clock = std::function<support::rfc3339::Timestamp()>;

  // All three handles must be non-null. `clock` gives the capture time.
  CaptureHandler(std::shared_ptr<platform::PasteboardContext> context,
                 std::shared_ptr<source::SourceAppLookup> source, std::shared_ptr<const CaptureCallback> callback,
                 Clock clock = &support::rfc3339::now);

  // Captures what the clipboard holds now. Never fails: a failed capture is
  // logged as WARN "clipboard capture failed: {}"; our own writes, and items
  // with nothing readable, are dropped without a word.
  void on_clipboard_change();

 private:
  // The capture; success also when nothing was stored on purpose.
  error::Result<void> capture();

  std::shared_ptr<platform::PasteboardContext> context_;
  std::shared_ptr<source::SourceAppLookup> source_;
  std::shared_ptr<const CaptureCallback> callback_;
  Clock clock_;
};

}  // namespace jorvabel::clipboard::system
