// Reading one clip back: its detail record and its flavors.
#include <utility>

#include "storage/database/database.h"
#include "storage/database/rows.h"
#include "storage/sqlite/statement.h"

namespace jorvabel::storage::database {

error::Result<history::model::ClipDetail> Database::get_clip(std::string_view id) {
  auto conn = connection();
  if (!conn) return std::unexpected(conn.error());
  auto stmt = (*conn)->prepare(
      "SELECT id, content_type, preview, source_id, source_name, created_at, byte_size, metadata_json, "
      "last_used_at, favorited_at IS NOT NULL, plain_text\n"
      "FROM clips WHERE id = ?1");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto r = stmt->bind_text(1, id); !r) return std::unexpected(r.error());
  auto step = stmt->step();
  if (!step) return std::unexpected(step.error());
  if (*step == sqlite::Step::Done) return std::unexpected(error::AppError::not_found());

  history::model::ClipDetail detail;
  auto summary = summary_from_row(*stmt);
  if (!summary) return std::unexpected(summary.error());
  detail.summary = std::move(*summary);
  auto plain_text = stmt->column_optional_text(10);
  if (!plain_text) return std::unexpected(plain_text.error());
  detail.plain_text = std::move(*plain_text);

  auto flavors = (*conn)->prepare("SELECT format, byte_size FROM clip_flavors WHERE clip_id = ?1 ORDER BY format");
  if (!flavors) return std::unexpected(flavors.error());
  if (auto r = flavors->bind_text(1, id); !r) return std::unexpected(r.error());
  for (;;) {
    auto s = flavors->step();
    if (!s) return std::unexpected(s.error());
    if (*s == sqlite::Step::Done) break;
    auto info = flavor_info_from_row(*flavors);
    if (!info) return std::unexpected(info.error());
    detail.flavors.push_back(std::move(*info));
  }
  return detail;
}

error::Result<std::vector<history::model::Flavor>> Database::get_flavors(std::string_view id) {
  auto conn = connection();
  if (!conn) return std::unexpected(conn.error());
  auto stmt = (*conn)->prepare("SELECT format, inline_data FROM clip_flavors WHERE clip_id = ?1 ORDER BY format");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto r = stmt->bind_text(1, id); !r) return std::unexpected(r.error());
  std::vector<history::model::Flavor> out;
  for (;;) {
    auto s = stmt->step();
    if (!s) return std::unexpected(s.error());
    if (*s == sqlite::Step::Done) break;
    // A row without inline bytes cannot be written back; the store never
    // writes one, so meeting one fails the whole read.
    auto flavor = flavor_from_row(*stmt);
    if (!flavor) return std::unexpected(flavor.error());
    out.push_back(std::move(*flavor));
  }
  return out;
}

}  // namespace jorvabel::storage::database
