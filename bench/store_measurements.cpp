#include "store_measurements.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "bare_store.h"
#include "history/model/json.h"
#include "history/service/history_service.h"
#include "storage/database/short_terms.h"
#include "storage/sqlite/bind.h"
#include "storage/sqlite/connection.h"
#include "history_generator.h"
#include "support/uuid.h"
#include "vocabulary.h"

namespace jorvabel::bench {
namespace {

using history::model::HistoryQuery;
using history::model::NewClip;
using storage::database::Database;
using support::rfc3339::Timestamp;

// Searches: a rare word ("xylophonist", the last of the generator's words),
// a word of some hundreds of matches per 100,000 clips ("kumquat"), the
// commonest word ("the", in most texts), a part of a word ("ophoni"), a word
// no clip holds, two words together, and the first two letters of a word as
// the field holds them while it is typed ("ku", a term of the short-term
// index, LIKE in the reference statements), a single letter ("e", in most
// texts) and a short term with a long one.
constexpr std::string_view kSearches[] = {"xylophonist", "kumquat", "the", "ophoni", "zzqqxxnotfound", "kumquat the",
                                          "ku", "e", "kumquat ku"};
// The search of the facets and of the bare diagnostics.
constexpr std::string_view kLongTerm = "kumquat";

constexpr std::uint32_t kPageSize = 10;  // the browser's page size
constexpr std::uint32_t kKeep = 500;
constexpr int kCutoffDays = 30;

template <class T>
T must(error::Result<T> result, std::string_view what) {
  if (!result) die(fmt::format("{}: {}", what, result.error().message()));
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// One browser query measured both ways.
struct QueryCase {
  std::string key;
  std::string label;
  HistoryQuery query;
  bare::Where where;
};

std::vector<QueryCase> page_cases(std::uint64_t size) {
  std::vector<QueryCase> cases;
  cases.push_back({"first_page", "first page (no filter)", {}, {}});

  QueryCase deep{"deep_page", "a page halfway down (no filter)", {}, {}};
  deep.query.page = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, size / kPageSize / 2));
  cases.push_back(deep);

  for (const std::string_view text : kSearches) {
    QueryCase search{"search_" + std::string(text), fmt::format("search \"{}\": count + first page", text), {}, {}};
    std::replace(search.key.begin(), search.key.end(), ' ', '_');
    search.query.query = std::string(text);
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = std::min(text.find(' ', start), text.size());
      const std::string_view term = text.substr(start, end - start);
      if (term.size() < 3) search.where.short_term(term);
      else search.where.long_term(term);
      start = end + 1;
    }
    cases.push_back(search);
  }

  for (QueryCase& c : cases) c.query.page_size = kPageSize;
  return cases;
}

}  // namespace

void measure_pages(MeasureContext& ctx) {
  for (const QueryCase& c : page_cases(ctx.size)) {
    if (!ctx.wanted(c.key)) continue;
    const std::int64_t offset = (std::int64_t{c.query.page} - 1) * kPageSize;
    // Both sides must list the same first clip, or the texts have drifted.
    const auto ours_page = must(ctx.database->query_history(c.query), c.label);
    const auto bare_page = bare::query_history(*ctx.bare, c.where, false, kPageSize, offset);
    if (!ours_page.items.empty() && ours_page.items.front().id != bare_page.first_id) {
      die(fmt::format("{}: the first clips differ", c.label));
    }
    const auto stats = measure_pair(
        c.label,
        [&] {
          const auto page = must(ctx.database->query_history(c.query), c.label);
          return page.total * 101 + page.items.size();
        },
        [&] {
          const auto page = bare::query_history(*ctx.bare, c.where, false, kPageSize, offset);
          return page.total * 101 + page.rows;
        },
        ctx.budget, true, nullptr);
    std::string answer = fmt::format("{} of {}", ours_page.items.size(), with_commas(ours_page.total));
    if (c.query.page > 1) answer += fmt::format(" (page {})", with_commas(c.query.page));
    ctx.rows.push_back({c.key, c.label, answer, stats});
    ctx.plans.push_back({c.label + ": count", bare::count_sql(c.where), c.where.params});
    auto page_params = c.where.params;
    page_params.emplace_back(std::int64_t{kPageSize});
    page_params.emplace_back(offset);
    ctx.plans.push_back({c.label + ": page", bare::page_sql(c.where, false), page_params});
  }
}

void measure_facets(MeasureContext& ctx) {
  struct FacetsCase {
    std::string key, label;
    HistoryQuery query;
    bare::Where types, availability;
  };
  std::vector<FacetsCase> cases;
  cases.push_back({"facets", "facets (no filter)", {}, {}, {}});
  FacetsCase searching{"facets_search", fmt::format("facets while searching \"{}\"", kLongTerm), {}, {}, {}};
  searching.query.query = std::string(kLongTerm);
  searching.types.long_term(kLongTerm);
  searching.availability.long_term(kLongTerm);
  cases.push_back(searching);

  for (const FacetsCase& c : cases) {
    if (!ctx.wanted(c.key)) continue;
    const auto ours = must(ctx.database->history_facets(c.query, ""), c.label);
    std::uint64_t available = 0;
    for (const auto& source : ours.sources) available += source.available ? 1 : 0;
    // type_total, the number of sources and of available ones, in one number.
    const auto fingerprint = [](std::uint64_t total, std::uint64_t sources, std::uint64_t avail) {
      return total * 1000 + sources * 21 + avail;
    };
    const auto stats = measure_pair(
        c.label,
        [&] {
          const auto facets = must(ctx.database->history_facets(c.query, ""), c.label);
          std::uint64_t n = 0;
          for (const auto& source : facets.sources) n += source.available ? 1 : 0;
          return fingerprint(facets.type_total, facets.sources.size(), n);
        },
        [&] {
          const auto facets = bare::history_facets(*ctx.bare, c.types, "", c.availability);
          return fingerprint(facets.type_total, facets.sources, facets.available);
        },
        ctx.budget, true, nullptr);
    ctx.rows.push_back({c.key, c.label,
                        fmt::format("{} clips, {} sources, {} available", with_commas(ours.type_total),
                                    ours.sources.size(), available),
                        stats});
    ctx.plans.push_back({c.label + ": type counts", bare::type_counts_sql(c.types), c.types.params});
    ctx.plans.push_back({c.label + ": source list", std::string(bare::kSourceListSql), {BareParam{bare::like_param("")}}});
    bare::Where availability = c.availability;
    availability.source(source_apps().front().id);
    ctx.plans.push_back(
        {c.label + ": availability (one of up to 20)", bare::count_sql(availability), availability.params});
  }
}

void measure_diagnostics(MeasureContext& ctx) {
  struct Case {
    std::string label;
    std::string sql;
    std::vector<BareParam> params;
    bool count;  // the statement answers one count, else its rows are counted
  };
  bare::Where search;
  search.long_term(kLongTerm);
  std::vector<BareParam> page_params = search.params;
  page_params.emplace_back(std::int64_t{kPageSize});
  page_params.emplace_back(std::int64_t{0});
  const std::vector<Case> cases = {
      {fmt::format("search \"{}\", its count", kLongTerm), bare::count_sql(search), search.params, true},
      {fmt::format("search \"{}\", its page", kLongTerm), bare::page_sql(search, false), page_params, false},
      {"the match alone", "SELECT COUNT(*) FROM clips_fts WHERE clips_fts MATCH ?", search.params, true},
      {"the match reading clip_id, as the search subquery does",
       "SELECT clip_id FROM clips_fts WHERE clips_fts MATCH ?", search.params, false},
      {"one availability count of facets (no filter)", "SELECT COUNT(*) FROM clips c WHERE c.source_id = ?",
       {BareParam{std::string(source_apps().front().id)}}, true},
  };
  for (const Case& c : cases) {
    std::uint64_t answer = 0;
    const Stats stats = measure_one(
        [&] {
          BareStatement stmt = ctx.bare->prepare(c.sql);
          stmt.bind_all(c.params);
          std::uint64_t n = 0;
          while (stmt.step()) {
            if (c.count) {
              n += static_cast<std::uint64_t>(sqlite3_column_int64(stmt.get(), 0));
            } else {
              for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i) sqlite3_column_text(stmt.get(), i);
              ++n;
            }
          }
          return n;
        },
        ctx.budget, &answer);
    ctx.diagnostics.push_back({c.label, c.sql, with_commas(answer), stats});
  }
}

void measure_clip_page(MeasureContext& ctx) {
  std::string middle_id;
  {
    BareStatement stmt = ctx.bare->prepare("SELECT id FROM clips ORDER BY sort_at DESC, id DESC LIMIT 1 OFFSET ?1");
    stmt.bind(1, static_cast<std::int64_t>(ctx.size / 2));
    if (!stmt.step()) die("no middle clip");
    middle_id = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
  }
  std::uint64_t page = 0;
  const auto stats = measure_pair(
      "clip_page", [&] { return std::uint64_t{must(ctx.database->clip_page(middle_id, kPageSize), "clip_page")}; },
      [&] { return bare::clip_page(*ctx.bare, middle_id, kPageSize).value_or(0); }, ctx.budget, true, &page);
  ctx.rows.push_back({"clip_page", "clip_page of the middle clip", fmt::format("page {}", with_commas(page)), stats});
  ctx.plans.push_back(
      {"clip_page", std::string(bare::kClipPageSql), {BareParam{middle_id}, BareParam{std::int64_t{kPageSize}}}});
}

void measure_cleanup(MeasureContext& ctx) {
  const Timestamp cutoff = ctx.now - std::chrono::days(kCutoffDays);
  const std::string cutoff_text = support::rfc3339::format_stored(cutoff);
  std::uint64_t ids = 0;
  // The bare side keeps no set, so it counts an id found by both statements
  // twice: the answers are not compared.
  const auto stats = measure_pair(
      "cleanup_candidate_ids",
      [&] { return std::uint64_t{must(ctx.database->cleanup_candidate_ids(cutoff, kKeep), "cleanup").size()}; },
      [&] { return bare::cleanup_candidates(*ctx.bare, cutoff_text, std::int64_t{kKeep}); }, ctx.budget, false,
      &ids);
  ctx.rows.push_back({"cleanup", fmt::format("cleanup_candidate_ids ({} days, keep {})", kCutoffDays, kKeep),
                      fmt::format("{} ids", with_commas(ids)), stats});
  ctx.plans.push_back({"cleanup: by age", std::string(bare::kCleanupByAgeSql), {BareParam{cutoff_text}}});
  ctx.plans.push_back(
      {"cleanup: beyond keep", std::string(bare::kCleanupBeyondKeepSql), {BareParam{std::int64_t{kKeep}}}});
}

void measure_retention_nothing_due(MeasureContext& ctx) {
  // Keep forever in number ("Unlimited") and a cutoff before the first clip:
  // what retention runs after every capture when nothing is due.
  const Timestamp cutoff = ctx.now - std::chrono::days(3650);
  const std::string cutoff_text = support::rfc3339::format_stored(cutoff);
  std::uint64_t ids = 0;
  const auto stats = measure_pair(
      "retention, nothing due",
      [&] { return std::uint64_t{must(ctx.database->cleanup_candidate_ids(cutoff, std::nullopt), "cleanup").size()}; },
      [&] { return bare::cleanup_candidates(*ctx.bare, cutoff_text, std::nullopt); }, ctx.budget, true, &ids);
  ctx.rows.push_back({"retention_nothing_due", "retention with nothing due (no limit, cutoff before every clip)",
                      fmt::format("{} ids", with_commas(ids)), stats});
}

void measure_sync_floor(MeasureContext& ctx) {
  // The smallest write transaction, committed as a capture's is: what every
  // capture pays for the sync of the log whatever it stores.
  std::uint64_t n = 0;
  const auto stats = measure_pair(
      "sync floor",
      [&] {
        must(ctx.database->set_setting_text("bench.sync_floor", std::to_string(++n)), "setting");
        return std::uint64_t{0};
      },
      [&] {
        BareStatement upsert = ctx.bare->prepare(
            "INSERT INTO settings (key, value_json) VALUES ('bench.sync_floor', ?1) "
            "ON CONFLICT (key) DO UPDATE SET value_json = excluded.value_json");
        upsert.bind(1, std::string_view(std::to_string(++n)));
        upsert.step();
        return std::uint64_t{0};
      },
      ctx.budget, false, nullptr);
  ctx.rows.push_back({"sync_floor", "smallest write: one settings row upserted and committed (the sync floor)",
                      "1 row", stats});
}

void measure_open_to_first_page(MeasureContext& ctx) {
  const auto stats = measure_pair(
      "open to first page",
      [&] {
        auto opened = must(Database::open(ctx.path), "open");
        const auto page = must(opened->query_history(HistoryQuery{}), "first page");
        return std::uint64_t{page.items.size()};
      },
      [&] {
        sqlite3* handle = bare::open(ctx.path);
        {
          BareConnection borrowed = BareConnection::adopt(handle);
          bare::query_history(borrowed, {}, false, kPageSize, 0);
        }
        return std::uint64_t{kPageSize};
      },
      ctx.budget, true, nullptr);
  ctx.rows.push_back({"open_first_page", "Database::open + first page + close", "10 clips", stats});
}

void measure_open(MeasureContext& ctx) {
  const auto stats = measure_pair(
      "open",
      [&] {
        auto opened = must(Database::open(ctx.path), "open");
        return std::uint64_t{0};
      },
      [&] {
        sqlite3_close_v2(bare::open(ctx.path));
        return std::uint64_t{0};
      },
      ctx.budget, true, nullptr);
  ctx.rows.push_back({"open", "Database::open + close", "–", stats});
}

void measure_capture(MeasureContext& ctx, std::uint64_t captures, std::uint64_t seed) {
  history::service::HistoryService service(ctx.database);
  // One stream of clips, taken in turn by both sides, so both meet the same
  // mix of new content and duplicates of clips already stored.
  HistoryGenerator generator(seed);
  std::uint64_t drawn = 0, duplicates = 0;
  const auto is_stored = [&](const NewClip& clip) {
    BareStatement find = ctx.bare->prepare(bare::kFindByHashSql);
    find.bind(1, std::string_view(clip.content_hash));
    return find.step();
  };

  struct Side {
    std::vector<double> fresh, refreshed;
  } ours, bare_side;
  // Takes clips from the stream until `side` has stored `quota` more new
  // ones; `prepare` runs before the clock starts, `capture` is timed. A
  // duplicate is captured (and timed apart) only while the side has fewer
  // than kMaxRefreshes of them: each refresh scans the full-text table, which
  // at a million clips takes about a second.
  constexpr std::size_t kMaxRefreshes = 40;
  const auto run = [&](Side& side, std::size_t quota, const std::function<void(const NewClip&)>& prepare,
                       const std::function<void(const NewClip&)>& capture,
                       const std::function<void(const NewClip&)>& after) {
    const std::size_t target = side.fresh.size() + quota;
    while (side.fresh.size() < target) {
      const NewClip clip = generator.next(ctx.now + std::chrono::seconds(++drawn));
      const bool refresh = is_stored(clip);
      if (refresh) {
        ++duplicates;
        if (side.refreshed.size() >= kMaxRefreshes) continue;
      }
      prepare(clip);
      const auto t = std::chrono::steady_clock::now();
      capture(clip);
      (refresh ? side.refreshed : side.fresh).push_back(elapsed_ms(t));
      after(clip);
    }
  };
  const auto nothing = [](const NewClip&) {};
  const auto ours_capture = [&](const NewClip& clip) { must(service.capture(clip), "capture"); };
  // What the store makes besides SQL (id, time text, metadata JSON) is made
  // for the bare side before its clock starts.
  // The reference statements know nothing of the short-term index: off the
  // clock, on a connection of its own, the row a bare capture refreshes
  // leaves the index before it and every row it writes enters it after, so
  // the store always finds the index in step with the full-text table.
  auto upkeep = must(storage::sqlite::Connection::open(ctx.path, storage::sqlite::kStoreOpenFlags), "open");
  must(storage::database::register_short_term_tokenizer(upkeep), "tokenizer");
  const auto short_index = [&](bool remove, const NewClip& clip) {
    must(storage::sqlite::execute(
             upkeep,
             fmt::format("INSERT INTO clips_short({}rowid, c1, c2, c3) SELECT {}id, c1, c2, c3 FROM "
                         "clips_fts_content WHERE id = (SELECT rowid FROM clips WHERE content_hash = ?1 "
                         "ORDER BY created_at DESC LIMIT 1)",
                         remove ? "clips_short, " : "", remove ? "'delete', " : ""),
             std::string_view(clip.content_hash)),
         "short-term upkeep");
  };
  std::string id, stored, metadata;
  const auto bare_prepare = [&](const NewClip& clip) {
    id = support::uuid::new_v7();
    stored = support::rfc3339::format_stored(clip.captured_at);
    metadata = history::model::to_json(clip.metadata);
    short_index(true, clip);
  };
  const auto bare_after = [&](const NewClip& clip) { short_index(false, clip); };
  const auto bare_capture = [&](const NewClip& clip) { bare::capture(*ctx.bare, clip, id, stored, metadata); };

  // Untimed warm-up: the first insert after the bulk load merges the
  // full-text segments the load left behind (a quarter of a second at
  // 100,000 clips, a second at a million), an artefact of loading in large
  // transactions that would land on whichever side went first.
  Side warm_ours, warm_bare;
  run(warm_ours, 5, nothing, ours_capture, nothing);
  run(warm_bare, 5, bare_prepare, bare_capture, bare_after);

  constexpr std::size_t kBatch = 100;
  for (std::uint64_t done = 0; done < captures; done += kBatch) {
    const auto quota = static_cast<std::size_t>(std::min<std::uint64_t>(kBatch, captures - done));
    if ((done / kBatch) % 2 == 0) {
      run(ours, quota, nothing, ours_capture, nothing);
      run(bare_side, quota, bare_prepare, bare_capture, bare_after);
    } else {
      run(bare_side, quota, bare_prepare, bare_capture, bare_after);
      run(ours, quota, nothing, ours_capture, nothing);
    }
  }

  const auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
  };
  // Throughput is a mean quantity: new content alone, and the mix at the
  // stream's own share of duplicates (refreshes weighted by that share).
  const double share = drawn > 0 ? static_cast<double>(duplicates) / static_cast<double>(drawn) : 0;
  const auto mixed_rate = [&](const Side& side) {
    const double ms = (1 - share) * mean(side.fresh) + share * mean(side.refreshed);
    return ms > 0 ? 1000 / ms : 0;
  };
  std::vector<Row> rows;
  rows.push_back({"capture_new", "capture of new content (HistoryService::capture)",
                  fmt::format("{} clips", with_commas(ours.fresh.size())),
                  PairStats{summarise(ours.fresh), summarise(bare_side.fresh), load_average()}});
  rows.push_back({"capture_refresh", "capture of a duplicate (refresh)",
                  fmt::format("{} (bare {})", with_commas(ours.refreshed.size()), with_commas(bare_side.refreshed.size())),
                  PairStats{summarise(ours.refreshed), summarise(bare_side.refreshed), load_average()}});
  rows.push_back({"capture_rate", "capture throughput, new content",
                  fmt::format("{:.0f} clips/s (bare {:.0f})", 1000 / mean(ours.fresh), 1000 / mean(bare_side.fresh)),
                  PairStats{}});
  rows.push_back({"capture_mixed", "capture throughput with the stream's duplicates",
                  fmt::format("{:.0f} clips/s (bare {:.0f}) at {:.0f}% duplicates", mixed_rate(ours),
                              mixed_rate(bare_side), 100 * share),
                  PairStats{}});
  ctx.rows.insert(ctx.rows.begin(), rows.begin(), rows.end());
  const NewClip probe = HistoryGenerator(seed).next(ctx.now);
  ctx.plans.insert(ctx.plans.begin(),
                   {{"capture: look-up by hash", std::string(bare::kFindByHashSql), {BareParam{probe.content_hash}}},
                    {"capture of a duplicate: full-text refresh", std::string(bare::kRefreshFtsSql),
                     {BareParam{std::string("Terminal")}, BareParam{std::string("x")}}}});
}

}  // namespace jorvabel::bench
