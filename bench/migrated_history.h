// An older history at benchmark size: a version-4 database made from a
// generated history, opened twice by the store. The first open migrates it
// to the current schema and aligns the full-text rowids with the clips'; the
// second must do neither.
#pragma once

#include <string>

namespace jorvabel::bench {

// Writes a version-4 database to `out` from the clips and flavors of the
// generated history `generated`, with the version-4 schema of `schema_sql`
// (the schema fixture, whose own sample rows are removed) and every seventh
// clip deleted, as use leaves gaps in the rowids. Then opens it twice through
// Database::open and answers a Markdown paragraph with both times, what
// each open did and the peak memory. Ends the benchmark on any failure.
std::string measure_migrated_open(const std::string& generated, const std::string& schema_sql, const std::string& out);

}  // namespace jorvabel::bench
