// Readers that turn result rows into history records. A NULL or mistyped
// column, or a value that does not parse, fails the whole read with Storage.
#pragma once

#include <string_view>

#include "error/app_error.h"
#include "history/model/clip.h"
#include "history/model/flavor.h"

namespace jorvabel::storage::sqlite {
class Statement;
}

namespace jorvabel::storage::database {

// The columns summary_from_row reads, in its order, from the clips table
// under the alias "c". Every SELECT that feeds summary_from_row starts its
// column list with this text; columns after it are the caller's own.
inline constexpr std::string_view kSummaryColumns =
    "c.id, c.content_type, c.preview, c.source_id, c.source_name, c.created_at, c.byte_size, c.metadata_json, "
    "c.last_used_at, c.favorited_at IS NOT NULL";

// A row that starts with kSummaryColumns (further columns are ignored). A
// source that is not meaningful reads as none.
error::Result<history::model::ClipSummary> summary_from_row(const sqlite::Statement& row);

// Columns: format (text), inline_data (blob).
error::Result<history::model::Flavor> flavor_from_row(const sqlite::Statement& row);

// Columns: format (text), byte_size (non-negative integer).
error::Result<history::model::FlavorInfo> flavor_info_from_row(const sqlite::Statement& row);

}  // namespace jorvabel::storage::database
