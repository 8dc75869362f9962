// Reading one clip back: its detail record and its flavors.
#include <fmt/format.h>

#include <utility>

#include "storage/database/database.h"
#include "storage/database/rows.h"
#include "storage/sqlite/statement.h"

namespace jorvabel::storage::database {

// The guard lives until the return, so both queries run under one hold of the connection and no
// other user of it can delete the clip between them.
error::Result<history::model::ClipDetail> Database::get_clip(std::string_view id) {
  auto conn = lock_connection();
  if (!conn) return std::unexpected(conn.error());
  auto stmt = (*conn)->prepare(fmt::format("SELECT {}, c.plain_text AS plain_text FROM clips c WHERE c.id = ?1",
                                           kSummaryColumns));
  if (!stmt) return std::unexpected(stmt.error());
  if (auto r = stmt->bind_text(1, id); !r) return std::unexpected(r.error());
  auto found = sqlite::read_first_row(*stmt, [](const sqlite::Statement& row) -> error::Result<history::model::ClipDetail> {
    history::model::ClipDetail detail;
    auto summary = summary_from_row(row);
    if (!summary) return std::unexpected(summary.error());
    detail.summary = std::move(*summary);
    // Found by the alias set in the SELECT, so it does not depend on how many columns
    // kSummaryColumns lists.
    auto column = row.column_index("plain_text");
    if (!column) return std::unexpected(column.error());
    auto plain_text = row.column_optional_text(*column);
    if (!plain_text) return std::unexpected(plain_text.error());
    detail.plain_text = std::move(*plain_text);
    return detail;
  });
  // Two layers: the outer result fails when SQLite or the row mapping fails, the inner optional is
  // empty when no row has the id.
  if (!found) return std::unexpected(found.error());
  if (!*found) return std::unexpected(error::AppError::not_found());

  // Reads the stored sizes and leaves inline_data out, so large flavors are not loaded just to
  // list them.
  auto flavors = (*conn)->prepare("SELECT format, byte_size FROM clip_flavors WHERE clip_id = ?1 ORDER BY format");
  if (!flavors) return std::unexpected(flavors.error());
  if (auto r = flavors->bind_text(1, id); !r) return std::unexpected(r.error());
  auto infos = sqlite::read_rows(*flavors, flavor_info_from_row);
  if (!infos) return std::unexpected(infos.error());
  (*found)->flavors = std::move(*infos);
  return std::move(**found);
}

// Existence of the clip is not checked: an unknown id and a clip without flavors both give an
// empty list, where get_clip answers not_found for the former.
error::Result<std::vector<history::model::Flavor>> Database::get_flavors(std::string_view id) {
  auto conn = lock_connection();
  if (!conn) return std::unexpected(conn.error());
  auto stmt = (*conn)->prepare("SELECT format, inline_data FROM clip_flavors WHERE clip_id = ?1 ORDER BY format");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto r = stmt->bind_text(1, id); !r) return std::unexpected(r.error());
  // A row without inline bytes cannot be written back; the store never
  // writes one, so meeting one fails the whole read.
  return sqlite::read_rows(*stmt, flavor_from_row);
}

}  // namespace jorvabel::storage::database
