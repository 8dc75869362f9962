/*
 * Converts between clipboard contents and the typed byte blocks a Linux desktop exchanges.
 * typed_contents is the writing side: it expands each content into its target names, keeping one
 * entry per name. The reading side is TypedPasteboardContext, which fetches bytes through types
 * and read_raw and passes text, HTML, RTF and file lists to the free functions here for decoding;
 * image bytes are returned as read. The type name travels with the bytes because it decides the
 * decoding.
 */
#include "platform/common/pasteboard_formats.h"

#include <algorithm>

#include "support/unicode.h"
#include "support/url.h"

namespace jorvabel::platform::common {
namespace {

Bytes to_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// UTF-8 to Latin-1; a character outside Latin-1 becomes "?".
Bytes utf8_to_latin1(const Bytes& utf8) {
  // Validation comes first so that each lead byte has its continuation bytes; reading valid[i + 1]
  // and stepping by len rely on that.
  const std::string valid = support::unicode::to_valid_utf8(std::string_view(
      reinterpret_cast<const char*>(utf8.data()), utf8.size()));
  Bytes out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    const auto b = static_cast<unsigned char>(valid[i]);
    std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // Lead bytes up to 0xC3 cover U+0080 to U+00FF: C3 A9 gives (3 << 6) | 0x29 = 0xE9. Longer or
    // higher sequences become a single "?", not one per byte.
    if (len == 2 && b <= 0xC3) {
      out.push_back(static_cast<std::uint8_t>(((b & 0x03) << 6) | (static_cast<unsigned char>(valid[i + 1]) & 0x3F)));
    } else if (len == 1) {
      out.push_back(b);
    } else {
      out.push_back('?');
    }
    i += len;
  }
  return out;
}

std::string utf16_to_utf8(const Bytes& data, bool little_endian) {
  std::string out;
  auto unit = [&](std::size_t i) -> char32_t {
    return little_endian ? char32_t(data[i] | (data[i + 1] << 8)) : char32_t((data[i] << 8) | data[i + 1]);
  };
  // Starts past the two-byte mark, which the caller must have checked; an odd last byte is
  // dropped.
  for (std::size_t i = 2; i + 1 < data.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < data.size()) {
      char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // A surrogate pair makes one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. The extra step skips the low half, and a half without its partner becomes
        // U+FFFD.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    support::unicode::append_utf8(out, c);
  }
  return out;
}

}  // namespace

std::vector<TypedData> typed_contents(const std::vector<PasteboardContent>& contents) {
  std::vector<TypedData> out;
  auto offer = [&out](std::string_view type, Bytes data) {
    // The first content to claim a type keeps it, so the order of contents is a priority order.
    bool taken = std::any_of(out.begin(), out.end(), [&](const TypedData& t) { return t.type == type; });
    if (!taken) out.push_back({std::string(type), std::move(data)});
  };
  for (const PasteboardContent& content : contents) {
    switch (content.kind) {
      case PasteboardContent::Kind::Text:
        for (std::string_view type : pasteboard_types::kText) {
          offer(type, type == "STRING" ? utf8_to_latin1(content.data) : content.data);
        }
        break;
      case PasteboardContent::Kind::Rtf:
        for (std::string_view type : pasteboard_types::kRtf) offer(type, content.data);
        break;
      case PasteboardContent::Kind::Html:
        offer(pasteboard_types::kHtml, content.data);
        break;
      case PasteboardContent::Kind::Png:
        offer(pasteboard_types::kPng, content.data);
        break;
      case PasteboardContent::Kind::FileList: {
        std::string uri_list;
        std::string gnome = "copy";
        // The callers pass only absolute paths without dot segments; any
        // other path has no URL naming it and is left out.
        for (const std::string& path : content.paths) {
          const auto url = support::url::file_url(path);
          if (!url) continue;
          // One path with URL u gives "u\r\n" here and "copy\nu" below, where no line break ends
          // the list.
          uri_list += *url + "\r\n";
          gnome += "\n" + *url;
        }
        offer(pasteboard_types::kUriList, to_bytes(uri_list));
        offer(pasteboard_types::kGnomeCopiedFiles, to_bytes(gnome));
        break;
      }
      case PasteboardContent::Kind::Raw:
        offer(content.type, content.data);
        break;
    }
  }
  return out;
}

std::string text_as_utf8(std::string_view type, const Bytes& data) {
  if (type == "STRING") {
    std::string out;
    out.reserve(data.size());
    // Each Latin-1 byte is its own code point, so 0xE9 is written as C3 A9.
    for (std::uint8_t b : data) support::unicode::append_utf8(out, b);
    return out;
  }
  return support::unicode::to_valid_utf8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::string html_as_utf8(const Bytes& data) {
  // The size test guards both index reads, and the mark picks the byte order: FF FE is
  // little-endian, FE FF big-endian.
  if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE) return utf16_to_utf8(data, true);
  if (data.size() >= 2 && data[0] == 0xFE && data[1] == 0xFF) return utf16_to_utf8(data, false);
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return support::unicode::to_valid_utf8(text);
}

std::vector<std::string> file_list_paths(std::string_view type, std::string_view body) {
  std::vector<std::string> paths;
  bool first = true;
  while (!body.empty()) {
    std::size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The verb counts only on the very first line and only for the GNOME type; elsewhere "copy"
    // goes to local_file_path like any other line.
    const bool skip_verb = first && type == pasteboard_types::kGnomeCopiedFiles && (line == "copy" || line == "cut");
    first = false;
    if (skip_verb || line.empty() || line.starts_with('#')) continue;
    if (auto path = support::url::local_file_path(line)) paths.push_back(std::move(*path));
  }
  return paths;
}

PasteboardResult<std::string> TypedPasteboardContext::read_text() {
  for (std::string_view type : pasteboard_types::kText) {
    // A failed read only moves on to the next type; its error is dropped, and the fixed message
    // below is returned when none reads.
    if (auto data = read_raw(type)) return text_as_utf8(type, *data);
  }
  return std::unexpected(std::string("no text on the clipboard"));
}

PasteboardResult<std::string> TypedPasteboardContext::read_html() {
  auto data = read_raw(pasteboard_types::kHtml);
  // With a single HTML type to try, the error from read_raw itself is passed on.
  if (!data) return std::unexpected(data.error());
  return html_as_utf8(*data);
}

PasteboardResult<std::string> TypedPasteboardContext::read_rtf() {
  for (std::string_view type : pasteboard_types::kRtf) {
    if (auto data = read_raw(type)) return text_as_utf8(type, *data);
  }
  return std::unexpected(std::string("no RTF on the clipboard"));
}

PasteboardResult<std::vector<std::string>> TypedPasteboardContext::read_file_list() {
  for (std::string_view type : pasteboard_types::kFileList) {
    auto data = read_raw(type);
    if (!data) continue;
    // The first type that reads decides the answer, even when its body yields no paths.
    return file_list_paths(type, std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  }
  return std::unexpected(std::string("no file list on the clipboard"));
}

PasteboardResult<Bytes> TypedPasteboardContext::read_image(std::size_t max_bytes) {
  auto types = this->types();
  if (!types) return std::unexpected(types.error());
  for (const std::string& type : *types) {
    if (!type.starts_with("image/")) continue;
    // max_bytes applies to each read separately, so an image type whose read fails gives way to
    // the next one listed.
    if (auto data = read_raw(type, max_bytes)) return data;
  }
  return std::unexpected(std::string("no image on the clipboard"));
}

}  // namespace jorvabel::platform::common
