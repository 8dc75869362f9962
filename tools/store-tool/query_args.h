// Argument readers shared by the history query commands (query, facets,
// clip-page, candidates) and hold. Every bad argument is a Validation error
// naming it.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "error/app_error.h"
#include "history/model/json.h"

namespace jorvabel::tools::query_args {

// A decimal number from 0 to 4,294,967,295 and nothing else.
inline error::Result<std::uint32_t> parse_u32(std::string_view text, std::string_view what) {
  std::uint32_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) {
    return std::unexpected(error::AppError::validation(fmt::format("{} must be a number from 0 to 4294967295: {}", what, text)));
  }
  return value;
}

// A HistoryQuery as the IPC argument would carry it: an object or an array.
inline error::Result<history::model::HistoryQuery> parse_query(std::string_view text) {
  auto query = history::model::read_history_query(text);
  if (!query) return std::unexpected(error::AppError::validation(fmt::format("invalid query: {}", query.error().text())));
  return *query;
}

}  // namespace jorvabel::tools::query_args
