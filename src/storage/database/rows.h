// Readers that turn result rows into history records. A NULL or mistyped
// column, or a value that does not parse, fails the whole read with Storage.
#pragma once

#include "error/app_error.h"
#include "history/model/clip.h"
#include "history/model/flavor.h"

namespace jorvabel::storage::sqlite {
class Statement;
}

namespace jorvabel::storage::database {

// A row whose columns are, in order: id, content_type, preview, source_id,
// source_name, created_at, byte_size, metadata_json, last_used_at,
// favorited_at IS NOT NULL (further columns are ignored). A source that is
// not meaningful reads as none.
error::Result<history::model::ClipSummary> summary_from_row(const sqlite::Statement& row);

// Columns: format (text), inline_data (blob).
error::Result<history::model::Flavor> flavor_from_row(const sqlite::Statement& row);

// Columns: format (text), byte_size (non-negative integer).
error::Result<history::model::FlavorInfo> flavor_info_from_row(const sqlite::Statement& row);

}  // namespace jorvabel::storage::database
