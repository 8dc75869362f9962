// The store's own SQL texts, copied character for character from
// src/storage/database and src/storage/migrations, run bare through the
// sqlite3 C API: prepared, bound, stepped, every column of every row read
// with sqlite3_column_*, nothing decoded into records. This is the floor the
// store's figures are compared with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bare_sqlite.h"
#include "history/model/clip.h"

namespace jorvabel::bench::bare {

// Filter conditions as the store builds them: the same fixed condition texts
// joined the same way, with the values kept apart for binding.
struct Where {
  std::vector<std::string> conditions;
  std::vector<BareParam> params;

  Where& favourites();
  // A term of three or more characters: one FTS phrase condition.
  Where& long_term(std::string_view term);
  // A term of one or two characters: LIKE over the three indexed columns.
  Where& short_term(std::string_view term);
  Where& content_type(std::string_view type);
  Where& source(std::string_view source_id);
  Where& since(std::string_view stored_time);
  // " WHERE a AND b ..." or empty text.
  std::string clause() const;
};

struct PageResult {
  std::uint64_t total = 0;
  std::uint64_t rows = 0;
  std::string first_id;
};

// The count and the page statements of query_history.
PageResult query_history(BareConnection& db, const Where& where, bool favourites_only, std::int64_t page_size,
                         std::int64_t offset);

struct FacetsResult {
  std::uint64_t type_total = 0;
  std::uint64_t sources = 0;
  std::uint64_t available = 0;
};

// The type counts (with `type_where`), the source list and one availability
// count per listed source (with `availability_where` plus the source
// condition), as history_facets runs them.
FacetsResult history_facets(BareConnection& db, const Where& type_where, std::string_view source_query,
                            const Where& availability_where);

// The clip_page statement; none for an unknown id.
std::optional<std::uint64_t> clip_page(BareConnection& db, std::string_view id, std::int64_t page_size);

// The two statements of cleanup_candidate_ids; answers the rows read (an id
// found by both counts twice: the bare side keeps no set).
std::uint64_t cleanup_candidates(BareConnection& db, std::optional<std::string_view> cutoff,
                                 std::optional<std::int64_t> keep);

// What Database::open runs on an existing, current database file, from
// sqlite3_open_v2 to the WAL pragma. The caller closes the handle.
sqlite3* open(const std::string& path);

// A capture as capture_clip runs it (look-up by hash, then refresh or
// insert with flavors and full-text row, in one deferred transaction), with
// the id, stored time and metadata JSON made beforehand. Answers true when a
// new clip was inserted.
bool capture(BareConnection& db, const history::model::NewClip& clip, const std::string& new_id,
             const std::string& stored_time, const std::string& metadata_json);

// The statements behind each operation, for EXPLAIN QUERY PLAN.
std::string count_sql(const Where& where);
std::string page_sql(const Where& where, bool favourites_only);
std::string type_counts_sql(const Where& where);
extern const std::string_view kSourceListSql;
extern const std::string_view kClipPageSql;
extern const std::string_view kCleanupByAgeSql;
extern const std::string_view kCleanupBeyondKeepSql;
extern const std::string_view kFindByHashSql;
extern const std::string_view kRefreshFtsSql;

// "%" + the term with "\", "%" and "_" escaped + "%".
std::string like_param(std::string_view term);

}  // namespace jorvabel::bench::bare
