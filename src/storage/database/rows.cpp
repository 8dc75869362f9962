/*
 * Builds history records from result rows by column position, returning the first error met
 * instead of a partial record. The positions are a contract with the SELECT that made the row:
 * summary_from_row follows kSummaryColumns, and the two flavor readers each expect their own pair
 * of columns. Texts are read first and then parsed into types, times and metadata.
 */
#include "storage/database/rows.h"

#include <utility>

#include "history/model/json.h"
#include "storage/sqlite/statement.h"
#include "support/rfc3339.h"

namespace jorvabel::storage::database {
namespace {

// Wraps the parser's message in a storage error, so a malformed stored time fails the row like an
// unreadable column.
error::Result<support::rfc3339::Timestamp> parse_time(const std::string& text) {
  auto t = support::rfc3339::parse(text);
  if (!t) return std::unexpected(error::AppError::storage(t.error()));
  return *t;
}

}  // namespace

error::Result<history::model::ClipSummary> summary_from_row(const sqlite::Statement& row) {
  // The numbers are places in kSummaryColumns, so a change to that list must be repeated here.
  // Source id and name are the two columns that may be NULL.
  auto source_id = row.column_optional_text(3);
  if (!source_id) return std::unexpected(source_id.error());
  auto source_name = row.column_optional_text(4);
  if (!source_name) return std::unexpected(source_name.error());
  auto content_type_text = row.column_text(1);
  if (!content_type_text) return std::unexpected(content_type_text.error());
  auto created_at_text = row.column_text(5);
  if (!created_at_text) return std::unexpected(created_at_text.error());
  auto last_used_at_text = row.column_text(8);
  if (!last_used_at_text) return std::unexpected(last_used_at_text.error());
  auto metadata_text = row.column_text(7);
  if (!metadata_text) return std::unexpected(metadata_text.error());
  auto id = row.column_text(0);
  if (!id) return std::unexpected(id.error());
  // The column is an IS NOT NULL expression, which yields 0 or 1, so a clip that is not a favorite
  // still reads without error.
  auto is_favorite = row.column_bool(9);
  if (!is_favorite) return std::unexpected(is_favorite.error());

  // A type text that from_str does not accept fails the row rather than falling back to a default.
  auto content_type = history::model::from_str(*content_type_text);
  if (!content_type) return std::unexpected(content_type.error());
  auto preview = row.column_text(2);
  if (!preview) return std::unexpected(preview.error());

  std::optional<history::model::SourceApp> source_app;
  // Both halves are needed: a row with a source id but a NULL name gets no source.
  if (*source_id && *source_name) {
    history::model::SourceApp source{std::move(**source_id), std::move(**source_name)};
    if (source.is_meaningful()) source_app = std::move(source);
  }

  auto created_at = parse_time(*created_at_text);
  if (!created_at) return std::unexpected(created_at.error());
  auto last_used_at = parse_time(*last_used_at_text);
  if (!last_used_at) return std::unexpected(last_used_at.error());
  auto byte_size = row.column_uint64(6);
  if (!byte_size) return std::unexpected(byte_size.error());
  auto metadata = history::model::read_clip_metadata(*metadata_text);
  if (!metadata) return std::unexpected(error::AppError::from_json(metadata.error().text()));

  // Filled only after every column was read and parsed, so the values can be moved out of their
  // results.
  history::model::ClipSummary summary;
  summary.is_favorite = *is_favorite;
  summary.id = std::move(*id);
  summary.content_type = *content_type;
  summary.preview = std::move(*preview);
  summary.source_app = std::move(source_app);
  summary.created_at = *created_at;
  summary.last_used_at = *last_used_at;
  summary.byte_size = *byte_size;
  summary.metadata = std::move(*metadata);
  return summary;
}

error::Result<history::model::Flavor> flavor_from_row(const sqlite::Statement& row) {
  auto format = row.column_text(0);
  if (!format) return std::unexpected(format.error());
  auto data = row.column_blob(1);
  if (!data) return std::unexpected(data.error());
  return history::model::Flavor{std::move(*format), std::move(*data)};
}

// Takes the size where flavor_from_row takes the data, so flavors can be listed without reading
// their blobs.
error::Result<history::model::FlavorInfo> flavor_info_from_row(const sqlite::Statement& row) {
  auto format = row.column_text(0);
  if (!format) return std::unexpected(format.error());
  auto byte_size = row.column_uint64(1);
  if (!byte_size) return std::unexpected(byte_size.error());
  return history::model::FlavorInfo{std::move(*format), *byte_size};
}

}  // namespace jorvabel::storage::database
