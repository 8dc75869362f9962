/*
 * Writes the JSON text by hand in a fixed key order; each later piece brings its own leading
 * comma, and the last one also closes the object.
 */
#include "assets/preview_resource.h"

#include <fmt/format.h>

#include "support/json.h"

namespace jorvabel::assets {

std::string PreviewResource::body() const {
  std::string out = "{\"data_url\":";
  if (data_url) {
    support::json::append_string(out, *data_url);
  } else {
    out += "null";
  }
  out += ",\"byte_size\":";
  // An empty file prints 0; only an absent size prints null.
  out += byte_size ? fmt::format("{}", *byte_size) : std::string("null");
  out += access_denied ? ",\"access_denied\":true" : ",\"access_denied\":false";
  out += is_directory ? ",\"is_directory\":true}" : ",\"is_directory\":false}";
  return out;
}

}  // namespace jorvabel::assets
