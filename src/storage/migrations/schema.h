// The current schema of the history database, as fixed SQL texts.
#pragma once

#include <cstdint>
#include <string_view>

namespace jorvabel::storage::migrations {

// The schema version this program writes into user_version, and the value it
// records as the lowest program version that may open the database.
inline constexpr std::uint32_t kCurrentSchemaVersion = 10;

// The batch that turns an empty database into the layout of version 9: the
// tables clips, clip_flavors, clips_fts and settings with the two indexes on
// clips. db_meta is added by the step to version 10, as for every migration.
extern const std::string_view kSchemaBatch;

// The trigram full-text table over clips; no triggers keep it in step, the
// clip writers do.
extern const std::string_view kClipsFtsTable;

// The compatibility record: one row 'min_compatible_version'.
extern const std::string_view kDbMetaTable;

}  // namespace jorvabel::storage::migrations
