// store_bench: how fast the history store captures and answers the history
// browser at a given history size, beside the same SQL run bare.
//
//   store_bench generate --size N --out FILE [--seed S]
//       fills FILE with a generated history of N clips and writes FILE.info
//   store_bench measure --db FILE --size N [--info FILE.info] [--captures K]
//                       [--seconds T] [--tsv OUT] [--plans]
//       measures every operation on FILE (which it changes: give it a copy)
//       and prints a Markdown section
//   store_bench overview TSV...
//       prints the table across sizes from the --tsv files of measure
//   store_bench generator-version
//       prints the version of the generated data, part of a reusable file's name
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bare_sqlite.h"
#include "bare_store.h"
#include "history/model/json.h"
#include "history/service/history_service.h"
#include "history_generator.h"
#include "history_loader.h"
#include "measure.h"
#include "report.h"
#include "storage/database/database.h"
#include "support/rfc3339.h"
#include "support/uuid.h"
#include "vocabulary.h"

namespace jorvabel::bench {
namespace {

using history::model::HistoryQuery;
using history::model::NewClip;
using storage::database::Database;
using support::rfc3339::Timestamp;

// Bump whenever the generator or the loader changes what they store, so an
// old generated file is not reused by mistake.
constexpr int kGeneratorVersion = 1;
constexpr std::uint64_t kDefaultSeed = 20250601;

// The generated year ends here; retention's cutoff and the captures measured
// are placed relative to it, never to the wall clock, so every run sees the
// same data.
Timestamp bench_now() {
  auto t = support::rfc3339::parse("2025-06-01T12:00:00Z");
  if (!t) die("bad fixed time");
  return *t;
}

// Search terms. The long term is a word of moderate frequency (a search a
// person makes for a topic), the short one is the first two letters of it
// (what the search field holds while the word is being typed), and the three
// terms narrow a search down as people do.
constexpr std::string_view kLongTerm = "invoice";
constexpr std::string_view kShortTerm = "in";
constexpr std::string_view kThreeTerms[] = {"please", "review", "report"};

constexpr std::uint32_t kPageSize = 10;  // the browser's page size
constexpr std::uint32_t kKeep = 500;
constexpr int kCutoffDays = 30;

struct Args {
  std::map<std::string, std::string> named;
  std::vector<std::string> positional;
  bool flag(const std::string& name) const { return named.contains(name); }
  std::string get(const std::string& name, const std::string& fallback = {}) const {
    const auto it = named.find(name);
    return it == named.end() ? fallback : it->second;
  }
  std::string need(const std::string& name) const {
    const auto it = named.find(name);
    if (it == named.end()) die(fmt::format("missing --{}", name));
    return it->second;
  }
};

Args parse_args(int argc, char** argv, int first) {
  static const std::set<std::string> kFlags = {"plans"};
  Args args;
  for (int i = first; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.starts_with("--")) {
      std::string name = arg.substr(2);
      if (kFlags.contains(name)) {
        args.named[name] = "1";
      } else {
        if (i + 1 >= argc) die(fmt::format("--{} needs a value", name));
        args.named[name] = argv[++i];
      }
    } else {
      args.positional.push_back(std::move(arg));
    }
  }
  return args;
}

std::map<std::string, std::string> read_info(const std::string& path) {
  std::map<std::string, std::string> info;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) info[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return info;
}

template <class T>
T must(error::Result<T> result, std::string_view what) {
  if (!result) die(fmt::format("{}: {}", what, result.error().message()));
  return std::move(*result);
}

int generate(const Args& args) {
  const std::string out = args.need("out");
  const std::uint64_t size = std::stoull(args.need("size"));
  const std::uint64_t seed = std::stoull(args.get("seed", std::to_string(kDefaultSeed)));
  std::filesystem::remove(out);
  std::filesystem::remove(out + "-wal");
  std::filesystem::remove(out + "-shm");
  const LoadStats stats = generate_history(out, size, seed, bench_now());
  const auto bytes = std::filesystem::file_size(out);
  std::ofstream info(out + ".info");
  info << "generator=" << kGeneratorVersion << "\nseed=" << seed << "\nclips=" << stats.clips
       << "\ncaptures=" << stats.captures << "\nfavourites=" << stats.favourites << "\ntouched=" << stats.touched
       << "\nseconds=" << stats.seconds << "\nbytes=" << bytes << "\npeak_rss_mib=" << peak_rss_mib() << "\n";
  std::fprintf(stderr, "generated %s: %s clips in %.1f s (%.0f clips/s), %.1f MiB\n", out.c_str(),
               with_commas(stats.clips).c_str(), stats.seconds, static_cast<double>(stats.clips) / stats.seconds,
               static_cast<double>(bytes) / (1024.0 * 1024.0));
  return 0;
}

// EXPLAIN QUERY PLAN of `sql` with `params` bound, as an indented tree.
std::string query_plan(BareConnection& db, std::string_view sql, std::span<const BareParam> params) {
  BareStatement stmt = db.prepare("EXPLAIN QUERY PLAN " + std::string(sql));
  stmt.bind_all(params);
  std::map<int, int> depth;
  std::string out;
  while (stmt.step()) {
    const int id = sqlite3_column_int(stmt.get(), 0);
    const int parent = sqlite3_column_int(stmt.get(), 1);
    depth[id] = depth.contains(parent) ? depth[parent] + 1 : 0;
    out += std::string(static_cast<std::size_t>(depth[id]) * 2, ' ') + "- " +
           reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 3)) + "\n";
  }
  return out;
}

struct Plan {
  std::string title;
  std::string sql;
  std::vector<BareParam> params;
};

// One browser query measured both ways.
struct QueryCase {
  std::string key;
  std::string label;
  HistoryQuery query;
  bare::Where where;
};

int measure(const Args& args) {
  const std::string path = args.need("db");
  const std::uint64_t size = std::stoull(args.need("size"));
  const std::uint64_t captures = std::stoull(args.get("captures", "2000"));
  Budget budget;
  budget.seconds = std::stod(args.get("seconds", "1.0"));
  const auto info = read_info(args.get("info", path + ".info"));

  auto database = must(Database::open(path), "open");
  BareConnection bare_db(path);
  std::vector<Row> rows;
  std::vector<Plan> plans;

  const Timestamp now = bench_now();
  const std::string cutoff_text = support::rfc3339::format_stored(now - std::chrono::days(kCutoffDays));

  // ---- history pages and searches ----
  std::vector<QueryCase> cases;
  {
    QueryCase first{"first_page", "first page (no filter)", {}, {}};
    first.query.page_size = kPageSize;
    cases.push_back(first);

    QueryCase deep{"deep_page", "", {}, {}};
    deep.query.page_size = kPageSize;
    deep.query.page = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, size / kPageSize / 2));
    deep.label = fmt::format("page {} (offset {})", with_commas(deep.query.page),
                             with_commas(std::uint64_t{deep.query.page - 1} * kPageSize));
    cases.push_back(deep);

    QueryCase long_term{"search_long", fmt::format("search \"{}\" (FTS)", kLongTerm), {}, {}};
    long_term.query.query = std::string(kLongTerm);
    long_term.where.long_term(kLongTerm);
    cases.push_back(long_term);

    QueryCase short_term{"search_short", fmt::format("search \"{}\" (LIKE)", kShortTerm), {}, {}};
    short_term.query.query = std::string(kShortTerm);
    short_term.where.short_term(kShortTerm);
    cases.push_back(short_term);

    QueryCase three{"search_three", "", {}, {}};
    for (const std::string_view term : kThreeTerms) {
      three.query.query += (three.query.query.empty() ? "" : " ") + std::string(term);
      three.where.long_term(term);
    }
    three.label = fmt::format("search \"{}\" (3 FTS terms)", three.query.query);
    cases.push_back(three);
  }
  for (QueryCase& c : cases) {
    if (c.query.page_size != kPageSize) c.query.page_size = kPageSize;
    const std::int64_t offset = (std::int64_t{c.query.page} - 1) * kPageSize;
    std::uint64_t answer = 0;
    // Both sides must list the same first clip, or the texts have drifted.
    const auto ours_page = must(database->query_history(c.query), c.label);
    const auto bare_page = bare::query_history(bare_db, c.where, false, kPageSize, offset);
    if (!ours_page.items.empty() && ours_page.items.front().id != bare_page.first_id) {
      die(fmt::format("{}: first clips differ", c.label));
    }
    const auto stats = measure_pair(
        c.label,
        [&] {
          const auto page = must(database->query_history(c.query), c.label);
          return page.total * 101 + page.items.size();
        },
        [&] {
          const auto page = bare::query_history(bare_db, c.where, false, kPageSize, offset);
          return page.total * 101 + page.rows;
        },
        budget, true, &answer);
    rows.push_back({c.key, c.label, fmt::format("{} of {}", ours_page.items.size(), with_commas(answer / 101)), stats});
    plans.push_back({c.label + ": count", bare::count_sql(c.where), c.where.params});
    auto page_params = c.where.params;
    page_params.emplace_back(std::int64_t{kPageSize});
    page_params.emplace_back(offset);
    plans.push_back({c.label + ": page", bare::page_sql(c.where, false), page_params});
  }

  // ---- facets ----
  {
    struct FacetsCase {
      std::string key, label;
      HistoryQuery query;
      bare::Where types, availability;
    };
    std::vector<FacetsCase> facet_cases;
    facet_cases.push_back({"facets", "facets (no filter)", {}, {}, {}});
    FacetsCase searching{"facets_search", fmt::format("facets while searching \"{}\"", kLongTerm), {}, {}, {}};
    searching.query.query = std::string(kLongTerm);
    searching.types.long_term(kLongTerm);
    searching.availability.long_term(kLongTerm);
    facet_cases.push_back(searching);
    for (const FacetsCase& c : facet_cases) {
      std::uint64_t answer = 0;
      const auto stats = measure_pair(
          c.label,
          [&] {
            const auto facets = must(database->history_facets(c.query, ""), c.label);
            std::uint64_t available = 0;
            for (const auto& source : facets.sources) available += source.available ? 1 : 0;
            return facets.type_total * 1000 + facets.sources.size() * 21 + available;
          },
          [&] {
            const auto facets = bare::history_facets(bare_db, c.types, "", c.availability);
            return facets.type_total * 1000 + facets.sources * 21 + facets.available;
          },
          budget, true, &answer);
      rows.push_back({c.key, c.label,
                      fmt::format("{} clips, {} sources, {} available", with_commas(answer / 1000),
                                  (answer % 1000) / 21, (answer % 1000) % 21),
                      stats});
      plans.push_back({c.label + ": type counts", bare::type_counts_sql(c.types), c.types.params});
      plans.push_back({c.label + ": source list", std::string(bare::kSourceListSql), {BareParam{bare::like_param("")}}});
      bare::Where availability = c.availability;
      availability.source(source_apps().front().id);
      plans.push_back({c.label + ": availability (one of up to 20)", bare::count_sql(availability), availability.params});
    }
  }

  // ---- clip_page of the clip halfway down the history ----
  {
    std::string middle_id;
    {
      BareStatement stmt = bare_db.prepare("SELECT id FROM clips ORDER BY sort_at DESC, id DESC LIMIT 1 OFFSET ?1");
      stmt.bind(1, static_cast<std::int64_t>(size / 2));
      if (!stmt.step()) die("no middle clip");
      middle_id = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    }
    std::uint64_t answer = 0;
    const auto stats = measure_pair(
        "clip_page", [&] { return std::uint64_t{must(database->clip_page(middle_id, kPageSize), "clip_page")}; },
        [&] { return bare::clip_page(bare_db, middle_id, kPageSize).value_or(0); }, budget, true, &answer);
    rows.push_back({"clip_page", "clip_page of the middle clip", fmt::format("page {}", with_commas(answer)), stats});
    plans.push_back({"clip_page", std::string(bare::kClipPageSql), {BareParam{middle_id}, BareParam{std::int64_t{kPageSize}}}});
  }

  // ---- retention candidates ----
  {
    const Timestamp cutoff = now - std::chrono::days(kCutoffDays);
    std::uint64_t answer = 0;
    const auto stats = measure_pair(
        "cleanup_candidate_ids",
        [&] { return std::uint64_t{must(database->cleanup_candidate_ids(cutoff, kKeep), "cleanup").size()}; },
        [&] { return bare::cleanup_candidates(bare_db, cutoff_text, std::int64_t{kKeep}); }, budget, false,
        &answer);
    rows.push_back({"cleanup", fmt::format("cleanup_candidate_ids ({} days, keep {})", kCutoffDays, kKeep),
                    fmt::format("{} ids", with_commas(answer)), stats});
    plans.push_back({"cleanup: by age", std::string(bare::kCleanupByAgeSql), {BareParam{cutoff_text}}});
    plans.push_back({"cleanup: beyond keep", std::string(bare::kCleanupBeyondKeepSql), {BareParam{std::int64_t{kKeep}}}});
  }

  // ---- opening the file (the store's own value must be gone first) ----
  database.reset();
  {
    const auto stats = measure_pair(
        "open",
        [&] {
          auto opened = must(Database::open(path), "open");
          return std::uint64_t{0};
        },
        [&] {
          sqlite3_close_v2(bare::open(path));
          return std::uint64_t{0};
        },
        budget, true, nullptr);
    rows.push_back({"open", "Database::open + close", "–", stats});
  }

  // ---- capture ----
  database = must(Database::open(path), "open");
  {
    history::service::HistoryService service(database);
    HistoryGenerator generator(kDefaultSeed + 1000 + size);
    std::vector<NewClip> clips;
    clips.reserve(2 * captures);
    for (std::uint64_t i = 0; i < 2 * captures; ++i) clips.push_back(generator.next(now + std::chrono::seconds(i + 1)));
    std::vector<double> ours_ms, bare_ms;
    constexpr std::uint64_t kBatch = 100;
    for (std::uint64_t start = 0; start < captures; start += kBatch) {
      const std::uint64_t end = std::min(captures, start + kBatch);
      const auto run_ours = [&] {
        for (std::uint64_t i = start; i < end; ++i) {
          const auto t = std::chrono::steady_clock::now();
          must(service.capture(clips[2 * i]), "capture");
          ours_ms.push_back(elapsed_ms(t));
        }
      };
      const auto run_bare = [&] {
        for (std::uint64_t i = start; i < end; ++i) {
          const NewClip& clip = clips[2 * i + 1];
          const std::string id = support::uuid::new_v7();
          const std::string stored = support::rfc3339::format_stored(clip.captured_at);
          const std::string metadata = history::model::to_json(clip.metadata);
          const auto t = std::chrono::steady_clock::now();
          bare::capture(bare_db, clip, id, stored, metadata);
          bare_ms.push_back(elapsed_ms(t));
        }
      };
      if ((start / kBatch) % 2 == 0) {
        run_ours();
        run_bare();
      } else {
        run_bare();
        run_ours();
      }
    }
    double ours_total = 0, bare_total = 0;
    for (double v : ours_ms) ours_total += v;
    for (double v : bare_ms) bare_total += v;
    PairStats stats{summarise(ours_ms), summarise(bare_ms)};
    rows.insert(rows.begin(), Row{"capture", "capture, per clip (HistoryService::capture)",
                                  fmt::format("{} new captures", with_commas(captures)), stats});
    const double ours_rate = static_cast<double>(captures) / (ours_total / 1000);
    const double bare_rate = static_cast<double>(captures) / (bare_total / 1000);
    rows.insert(rows.begin() + 1,
                Row{"capture_rate", "capture throughput",
                    fmt::format("{:.0f} clips/s (bare {:.0f})", ours_rate, bare_rate), PairStats{}});
    plans.insert(plans.begin(), {"capture: look-up by hash", std::string(bare::kFindByHashSql), {BareParam{clips[0].content_hash}}});
  }

  // ---- output ----
  const double rss = peak_rss_mib();
  std::string md = fmt::format("### {} clips\n\n", with_commas(size));
  if (!info.empty()) {
    const double bytes = std::stod(info.contains("bytes") ? info.at("bytes") : "0");
    const double seconds = std::stod(info.contains("seconds") ? info.at("seconds") : "0");
    md += fmt::format(
        "History: {} clips from {} generated captures (duplicates refreshed, as capture does), {} favourites, "
        "{} clips used again after capture; database file {:.0f} MiB. Loaded in {:.1f} s ({:.0f} clips/s) with the "
        "store's capture SQL prepared once, 10,000 clips per transaction and synchronous=OFF (not through "
        "HistoryService; the capture figures below are). Peak resident memory while generating: {} MiB.\n\n",
        with_commas(std::stoull(info.at("clips"))), with_commas(std::stoull(info.at("captures"))),
        with_commas(std::stoull(info.at("favourites"))), with_commas(std::stoull(info.at("touched"))),
        bytes / (1024.0 * 1024.0), seconds, std::stod(info.at("clips")) / seconds, info.at("peak_rss_mib"));
  }
  // The throughput row has no timings of its own; it is stated in the text.
  std::vector<Row> timed;
  std::string throughput;
  for (const Row& row : rows) {
    if (row.key == "capture_rate") throughput = row.answer;
    else timed.push_back(row);
  }
  md += fmt::format("Capture throughput through HistoryService::capture, {} new clips into this history, one "
                    "transaction each: {}.\nPeak resident memory of the measuring process (ru_maxrss): {:.0f} MiB.\n\n",
                    with_commas(captures), throughput, rss);
  md += markdown_table(timed);
  if (args.flag("plans")) {
    md += fmt::format("\n#### Query plans at {} clips\n\n", with_commas(size));
    std::set<std::string> seen;
    for (const Plan& plan : plans) {
      if (!seen.insert(plan.sql).second) continue;
      md += fmt::format("{}:\n\n```\n{}\n---\n{}```\n\n", plan.title, plan.sql, query_plan(bare_db, plan.sql, plan.params));
    }
  }
  std::fputs(md.c_str(), stdout);

  if (args.named.contains("tsv")) {
    rows.push_back({"peak_rss", "peak resident memory (measuring)", fmt::format("{:.0f} MiB", rss), {}});
    std::ofstream tsv(args.get("tsv"));
    tsv << tsv_lines(size, rows);
  }
  return 0;
}

}  // namespace
}  // namespace jorvabel::bench

int main(int argc, char** argv) {
  using namespace jorvabel::bench;
  if (argc < 2) die("usage: store_bench generate|measure|overview|generator-version ...");
  const std::string command = argv[1];
  const Args args = parse_args(argc, argv, 2);
  if (command == "generate") return generate(args);
  if (command == "measure") return measure(args);
  if (command == "overview") {
    std::fputs(overview_table(args.positional).c_str(), stdout);
    return 0;
  }
  if (command == "generator-version") {
    std::printf("%d\n", kGeneratorVersion);
    return 0;
  }
  die(fmt::format("unknown command {}", command));
}
