/*
 * Converts between ContentType and its stored text, both ways through the one table
 * kContentTypeTexts.
 */
#include "history/model/content_type.h"

#include <fmt/core.h>

#include "support/json.h"

namespace jorvabel::history::model {

// The enumerator is the index: Color is 2 and gives "color", so enum and table must stay in step.
std::string_view to_text(ContentType type) { return kContentTypeTexts[static_cast<std::size_t>(type)]; }

error::Result<ContentType> from_str(std::string_view text) {
  if (auto type = support::json::enum_from_text<ContentType>(kContentTypeTexts, text)) return *type;
  return std::unexpected(error::AppError::storage(fmt::format("unknown content type: {}", text)));
}

}  // namespace jorvabel::history::model
