// The system clipboard as the capture pipeline and the pasteboard writer see
// it: a change count, typed contents that can be listed and read, and one
// write that replaces every content at once. Implementations: the X11
// CLIPBOARD selection (platform/linux) and an in-process fake
// (platform/headless).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jorvabel::platform {

// Every failure carries the service's own display text.
template <class T>
using PasteboardResult = std::expected<T, std::string>;

using Bytes = std::vector<std::uint8_t>;

// One content of a write. The implementation turns each into the types the
// desktop knows (plain text under every text type, file paths as file URLs).
struct PasteboardContent {
  enum class Kind { Text, Rtf, Html, Png, FileList, Raw };

  Kind kind = Kind::Raw;
  std::string type;            // Raw only: the type name, used exactly
  Bytes data;                  // Text/Rtf/Html: UTF-8; Png: PNG bytes; Raw: as is
  std::vector<std::string> paths;  // FileList only: absolute local paths

  static PasteboardContent text(std::string_view utf8) { return {Kind::Text, {}, Bytes(utf8.begin(), utf8.end()), {}}; }
  static PasteboardContent rtf(std::string_view utf8) { return {Kind::Rtf, {}, Bytes(utf8.begin(), utf8.end()), {}}; }
  static PasteboardContent html(std::string_view utf8) { return {Kind::Html, {}, Bytes(utf8.begin(), utf8.end()), {}}; }
  static PasteboardContent png(Bytes png) { return {Kind::Png, {}, std::move(png), {}}; }
  static PasteboardContent file_list(std::vector<std::string> paths) {
    return {Kind::FileList, {}, {}, std::move(paths)};
  }
  static PasteboardContent raw(std::string type, Bytes data) {
    return {Kind::Raw, std::move(type), std::move(data), {}};
  }

  bool operator==(const PasteboardContent&) const = default;
};

inline constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

// A handle on the clipboard. Every method may be called from any thread;
// reads never wait longer than the implementation's time-out.
class PasteboardContext {
 public:
  virtual ~PasteboardContext() = default;

  // A counter that changes whenever the clipboard gets new contents (ours
  // included). A failure means the watch on the clipboard has ended.
  virtual PasteboardResult<std::uint64_t> change_count() = 0;
  // The type names the clipboard offers now, in its order.
  virtual PasteboardResult<std::vector<std::string>> types() = 0;
  // The bytes of one type; fails when the clipboard holds no data of it.
  // At most `max_bytes` + 1 bytes are kept: an answer longer than
  // `max_bytes` means the content is larger than the bound.
  virtual PasteboardResult<Bytes> read_raw(std::string_view type, std::size_t max_bytes = kUnbounded) = 0;
  // Plain text as UTF-8 (converted from the type it came in).
  virtual PasteboardResult<std::string> read_text() = 0;
  // HTML as UTF-8 (UTF-16 with a byte-order mark is converted).
  virtual PasteboardResult<std::string> read_html() = 0;
  // RTF as UTF-8 text.
  virtual PasteboardResult<std::string> read_rtf() = 0;
  // The local files on the clipboard as absolute paths, in clipboard order;
  // only file URLs with an empty host or "localhost" count.
  virtual PasteboardResult<std::vector<std::string>> read_file_list() = 0;
  // The encoded bytes of any image the clipboard supplies, at most
  // `max_bytes` + 1 of them (as read_raw); fails without one.
  virtual PasteboardResult<Bytes> read_image(std::size_t max_bytes) = 0;
  // Clears the clipboard and puts every content on it, in order. Nothing of
  // a refused write is left half-written by us.
  virtual PasteboardResult<void> write(const std::vector<PasteboardContent>& contents) = 0;
  // Offers `contents` as the PRIMARY selection (what terminals paste with
  // Shift+Insert or the middle button) until another client selects
  // something; the clipboard is left as it is.
  virtual PasteboardResult<void> write_primary(const std::vector<PasteboardContent>& contents) = 0;
};

// The clipboard service: hands out contexts.
class Pasteboard {
 public:
  virtual ~Pasteboard() = default;
  // A new context; fails when the clipboard cannot be reached (no display).
  virtual PasteboardResult<std::shared_ptr<PasteboardContext>> open() = 0;
};

// Type names the pipeline asks for by name.
namespace pasteboard_types {
inline constexpr std::string_view kUriList = "text/uri-list";
inline constexpr std::string_view kGnomeCopiedFiles = "x-special/gnome-copied-files";
// Types that carry a file list; their presence is what makes a file capture.
inline constexpr std::array<std::string_view, 2> kFileList = {kUriList, kGnomeCopiedFiles};
// Plain text, in the order it is read; STRING is Latin-1.
inline constexpr std::array<std::string_view, 4> kText = {"UTF8_STRING", "text/plain;charset=utf-8", "STRING",
                                                          "text/plain"};
inline constexpr std::string_view kHtml = "text/html";
inline constexpr std::array<std::string_view, 2> kRtf = {"text/rtf", "application/rtf"};
inline constexpr std::string_view kPng = "image/png";
}  // namespace pasteboard_types

}  // namespace jorvabel::platform
