// The five kinds of clip. The text forms are stored in the clips table,
// sent to the front end and accepted as query parameters, so they never
// change once written.
#pragma once

#include <array>
#include <string_view>

#include "error/app_error.h"

namespace jorvabel::history::model {

enum class ContentType { Text, Link, Color, Image, File };

inline constexpr std::array<ContentType, 5> kAllContentTypes = {
    ContentType::Text, ContentType::Link, ContentType::Color, ContentType::Image, ContentType::File};

// The texts in enumerator order: "text", "link", "color", "image", "file".
inline constexpr std::array<std::string_view, 5> kContentTypeTexts = {"text", "link", "color", "image", "file"};

// The type's text from kContentTypeTexts.
std::string_view to_text(ContentType type);

// Exact, case-sensitive match of one of the five words. Used when rows are
// read back, so any other text is a Storage error "unknown content type: {}".
error::Result<ContentType> from_str(std::string_view text);

}  // namespace jorvabel::history::model
