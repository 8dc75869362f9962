// How clipboard contents look on the wire of a Linux desktop: which target
// names a content is offered under, and how text, HTML and file lists are
// converted when read. Shared by the X11 clipboard and the headless fake so
// both speak the same types.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/pasteboard.h"

namespace jorvabel::platform::common {

struct TypedData {
  std::string type;
  Bytes data;

  bool operator==(const TypedData&) const = default;
};

// Every target the contents are offered under, in content order: text under
// each of pasteboard_types::kText (STRING in Latin-1), RTF under both RTF
// names, HTML, PNG, a file list as "text/uri-list" (CRLF-ended file URLs)
// and "x-special/gnome-copied-files" ("copy" and one URL a line), raw data
// under its own name. A later content of a type already offered is dropped.
std::vector<TypedData> typed_contents(const std::vector<PasteboardContent>& contents);

// Text bytes read under `type` as UTF-8: STRING is Latin-1 and converted;
// other types are taken as UTF-8, invalid sequences replaced by U+FFFD.
std::string text_as_utf8(std::string_view type, const Bytes& data);

// HTML bytes as UTF-8: UTF-16 (either byte order) announced by a byte-order
// mark is converted, a UTF-8 byte-order mark dropped, invalid data replaced.
std::string html_as_utf8(const Bytes& data);

// The local paths of a "text/uri-list" or "x-special/gnome-copied-files"
// body: one URI a line ("#" lines and the leading "copy"/"cut" skipped),
// only file URLs on no host or localhost, percent-decoded, in order.
std::vector<std::string> file_list_paths(std::string_view type, std::string_view body);

// A context whose text, HTML, RTF, file-list and image reads are made from
// its type list and raw reads, by the rules above: text from the first of
// pasteboard_types::kText that reads, RTF likewise, files from the first
// file-list type that reads, the image from the first "image/" type that
// reads.
class TypedPasteboardContext : public PasteboardContext {
 public:
  PasteboardResult<std::string> read_text() override;
  PasteboardResult<std::string> read_html() override;
  PasteboardResult<std::string> read_rtf() override;
  PasteboardResult<std::vector<std::string>> read_file_list() override;
  PasteboardResult<Bytes> read_image(std::size_t max_bytes) override;
};

}  // namespace jorvabel::platform::common
