#include "history/model/content_type.h"

#include <fmt/core.h>

namespace jorvabel::history::model {

std::string_view to_text(ContentType type) {
  switch (type) {
    case ContentType::Text: return "text";
    case ContentType::Link: return "link";
    case ContentType::Color: return "color";
    case ContentType::Image: return "image";
    case ContentType::File: return "file";
  }
  return "text";  // unreachable: the switch covers every member
}

error::Result<ContentType> from_str(std::string_view text) {
  for (ContentType type : kAllContentTypes) {
    if (to_text(type) == text) return type;
  }
  return std::unexpected(error::AppError::storage(fmt::format("unknown content type: {}", text)));
}

}  // namespace jorvabel::history::model
