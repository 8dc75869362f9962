// What every asset operation answers: a picture as a data URL and, for one
// file of a file clip, that file's facts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace jorvabel::assets {

struct PreviewResource {
  // "data:<media type>;base64,<bytes>"; none when there is nothing to show.
  std::optional<std::string> data_url;
  // The size of a regular file (file asset only).
  std::optional<std::uint64_t> byte_size;
  // The system refused to open the file for reading (file asset only).
  bool access_denied = false;
  // The path, following symbolic links, is a directory (file asset only).
  bool is_directory = false;

  // A resource with only a picture (or none) and no file facts.
  static PreviewResource picture(std::optional<std::string> url) {
    PreviewResource r;
    r.data_url = std::move(url);
    return r;
  }

  // The IPC form: {"data_url","byte_size","access_denied","is_directory"} in
  // this order, always all four, absent values as null.
  std::string body() const;

  bool operator==(const PreviewResource&) const = default;
};

// The IPC form, for command replies.
inline void write_json(std::string& out, const PreviewResource& resource) { out += resource.body(); }

}  // namespace jorvabel::assets
