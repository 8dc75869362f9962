// The operations the benchmark measures, each beside the same statements run
// bare. Every function appends its rows (figures) and plans (statements for
// EXPLAIN QUERY PLAN) to the context.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bare_sqlite.h"
#include "measure.h"
#include "report.h"
#include "storage/database/database.h"
#include "support/rfc3339.h"

namespace jorvabel::bench {

struct MeasureContext {
  std::string path;  // the database file
  std::uint64_t size = 0;
  std::shared_ptr<storage::database::Database> database;
  BareConnection* bare = nullptr;
  Budget budget;
  support::rfc3339::Timestamp now{};  // the end of the generated year
  // Whether an operation (by row key) is to be measured in this run.
  std::function<bool(std::string_view)> wanted;
  std::vector<Row> rows;
  std::vector<Plan> plans;
  std::vector<Diagnostic> diagnostics;
  std::string first_open;  // what the first and second open of the file took
};

// One settings row upserted and committed by the store and by a bare
// statement: the cost of the smallest write transaction, the sync floor of
// every capture.
void measure_sync_floor(MeasureContext& ctx);
// delete_clip_ids of the oldest clips against the reference delete
// statements, alternating; each side deletes clips of its own. Changes the
// history: to be run last.
void measure_deletes(MeasureContext& ctx);

// The first page, a page halfway down, and the three searches (keys
// first_page, deep_page, search_long, search_short, search_three).
void measure_pages(MeasureContext& ctx);
// Facets without a filter and while searching (facets, facets_search).
void measure_facets(MeasureContext& ctx);
// Parts of the slow operations run bare and alone: the full-text match with
// and without reading clip_id, and one scan of clips for a source count.
void measure_diagnostics(MeasureContext& ctx);
// clip_page of the clip halfway down the history.
void measure_clip_page(MeasureContext& ctx);
// cleanup_candidate_ids with a 30-day cutoff and keep 500.
void measure_cleanup(MeasureContext& ctx);
// cleanup_candidate_ids with nothing due: no limit, a cutoff before every clip.
void measure_retention_nothing_due(MeasureContext& ctx);
// Database::open, the first page and closing again; the database must have
// been released first, as for measure_open.
void measure_open_to_first_page(MeasureContext& ctx);
// Database::open (and closing it again) on the file; the context's database
// must have been released first, since the file's lock allows one value.
void measure_open(MeasureContext& ctx);
// `captures` new clips through HistoryService::capture and as many through
// the bare statements, in alternating batches; the rows include the
// throughput and, apart, captures that refreshed an existing duplicate.
void measure_capture(MeasureContext& ctx, std::uint64_t captures, std::uint64_t seed);
// New clips captured with the reference statements, durably, with every
// added index and without each one in turn (dropped for its batch and made
// again after it), in alternating rounds of 20: what each index costs a
// capture (keys capture_without_<index>; bare = with every index).
void measure_capture_costs(MeasureContext& ctx, std::uint64_t per_variant, std::uint64_t seed);

}  // namespace jorvabel::bench
