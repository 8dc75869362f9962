// store_bench: how fast the history store captures and answers the history
// browser at a given history size, beside the same SQL run bare.
//
//   store_bench generate --size N --out FILE [--seed S] [--frequent-words]
//       fills FILE with a generated history of N clips and writes FILE.info;
//       with --frequent-words "xylophonist" and "kumquat" are each in about
//       a third of the clips
//   store_bench measure --db FILE --size N [--info FILE.info] [--captures K]
//                       [--seconds T] [--min-runs R] [--tsv OUT] [--plans]
//                       [--only KEY,...]
//       measures every operation on FILE (which it changes: give it a copy)
//       and prints a Markdown section
//   store_bench migrated --from FILE --schema V4.sql --out FILE
//       builds a version-4 history from a generated one and times the two
//       opens that migrate and align it (see migrated_history.h)
//   store_bench answers --db FILE [--runs N] [--search TEXT|TEXT...]
//       times the answers the panels' latency benchmark waits for (first
//       and second page, its searches) on FILE, N runs each (default 50);
//       with --search, the first page of each search given instead
//   store_bench overview TSV...
//       prints the table across sizes from the --tsv files of measure
//   store_bench generator-version
//       prints the version of the generated data, part of a reusable file's name
//   store_bench sqlite-version
//       prints the version of the SQLite library the store runs on
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "answer_times.h"
#include "bare_sqlite.h"
#include "history_loader.h"
#include "measure.h"
#include "background_build.h"
#include "migrated_history.h"
#include "report.h"
#include "storage/database/database.h"
#include "storage/database/lock_file.h"
#include "storage/database/short_terms.h"
#include "storage/sqlite/connection.h"
#include "store_measurements.h"
#include "support/rfc3339.h"
#include "history/model/query.h"
#include <chrono>

namespace jorvabel::bench {
namespace {

using storage::database::Database;
using support::rfc3339::Timestamp;

// Bump whenever the generator or the loader changes what they store, so an
// old generated file is not reused by mistake.
constexpr int kGeneratorVersion = 2;
constexpr std::uint64_t kDefaultSeed = 20250601;

// The generated year ends here; retention's cutoff and the captures measured
// are placed relative to it, never to the wall clock, so every run sees the
// same data.
Timestamp bench_now() {
  auto t = support::rfc3339::parse("2025-06-01T12:00:00Z");
  if (!t) die("bad fixed time");
  return *t;
}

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
  static const std::set<std::string> kFlags = {"plans", "frequent-words"};
  Args args;
  for (int i = first; i < argc; ++i) {
    std::string arg = argv[i];
    if (!arg.starts_with("--")) {
      args.positional.push_back(std::move(arg));
      continue;
    }
    std::string name = arg.substr(2);
    if (kFlags.contains(name)) {
      args.named[name] = "1";
    } else {
      if (i + 1 >= argc) die(fmt::format("--{} needs a value", name));
      args.named[name] = argv[++i];
    }
  }
  return args;
}

std::uint64_t number(const std::string& text, std::string_view what) {
  try {
    std::size_t used = 0;
    const auto value = std::stoull(text, &used);
    if (used == text.size()) return value;
  } catch (const std::exception&) {
  }
  die(fmt::format("{}: not a number: {}", what, text));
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

int generate(const Args& args) {
  const std::string out = args.need("out");
  const std::uint64_t size = number(args.need("size"), "--size");
  const std::uint64_t seed = number(args.get("seed", std::to_string(kDefaultSeed)), "--seed");
  if (size == 0) die("--size must be positive");
  for (const char* suffix : {"", "-wal", "-shm", ".info"}) std::filesystem::remove(out + suffix);
  const bool frequent = args.flag("frequent-words");
  const LoadStats stats = generate_history(out, size, seed, bench_now(), frequent);
  // The lock file the store left beside the file is of no use to a copy.
  std::filesystem::remove(storage::database::LockFile::path_for(out));
  const auto bytes = std::filesystem::file_size(out);
  // Written last: a file without its .info was not finished.
  std::ofstream info(out + ".info");
  info << "generator=" << kGeneratorVersion << "\nseed=" << seed << "\nfrequent_words=" << frequent
       << "\nclips=" << stats.clips
       << "\ncaptures=" << stats.captures << "\nfavourites=" << stats.favourites << "\ntouched=" << stats.touched
       << "\nseconds=" << stats.seconds << "\nbytes=" << bytes << "\npeak_rss_mib=" << peak_rss_mib() << "\n";
  std::fprintf(stderr, "generated %s: %s clips in %.1f s (%.0f clips/s), %.1f MiB\n", out.c_str(),
               with_commas(stats.clips).c_str(), stats.seconds, static_cast<double>(stats.clips) / stats.seconds,
               static_cast<double>(bytes) / (1024.0 * 1024.0));
  return 0;
}

std::string history_text(const std::map<std::string, std::string>& info) {
  const auto get = [&](const char* key) { return info.contains(key) ? info.at(key) : std::string("0"); };
  const double seconds = std::stod(get("seconds"));
  return fmt::format(
      "History: {} clips from {} generated captures (duplicates refreshed, as capture does), {} favourites, {} clips "
      "used again after capture; database file {:.0f} MiB. Loaded in {:.0f} s ({:.0f} clips/s) with the store's "
      "capture SQL prepared once, 10,000 clips per transaction, without journal or syncs (not through "
      "HistoryService; the capture figures below are); peak resident memory while loading {:.0f} MiB.\n\n",
      with_commas(number(get("clips"), "clips")), with_commas(number(get("captures"), "captures")),
      with_commas(number(get("favourites"), "favourites")), with_commas(number(get("touched"), "touched")),
      std::stod(get("bytes")) / (1024.0 * 1024.0), seconds, seconds > 0 ? std::stod(get("clips")) / seconds : 0.0,
      std::stod(get("peak_rss_mib")));
}

int measure(const Args& args) {
  MeasureContext ctx;
  ctx.path = args.need("db");
  ctx.size = number(args.need("size"), "--size");
  ctx.now = bench_now();
  ctx.budget.seconds = std::stod(args.get("seconds", "1.0"));
  ctx.budget.min_runs = number(args.get("min-runs", "5"), "--min-runs");
  const std::uint64_t captures = number(args.get("captures", "2000"), "--captures");
  // --only KEY[,KEY...] limits the run to some operations (for profiling).
  const std::string only = "," + args.get("only") + ",";
  ctx.wanted = [only](std::string_view key) {
    return only == ",," || only.find("," + std::string(key) + ",") != std::string::npos;
  };

  // The first open of this copy checks the full-text invariant (and
  // realigns it where it does not hold) and builds the added indexes; every
  // later open finds them and does no work for it.
  const auto open_started = std::chrono::steady_clock::now();
  auto opened = Database::open(ctx.path);
  if (!opened) die(fmt::format("open {}: {}", ctx.path, opened.error().message()));
  const double first_open_ms = elapsed_ms(open_started);
  const auto first_page = (*opened)->query_history(history::model::HistoryQuery{});
  if (!first_page) die(fmt::format("first page: {}", first_page.error().message()));
  const double first_page_ms = elapsed_ms(open_started);
  // What the open leaves to the background is waited for: every figure
  // below is of the store's own plans.
  if (!(*opened)->wait_for_search_build(std::chrono::hours(2))) die("the background build did not end");
  const double built_ms = elapsed_ms(open_started);
  const storage::database::SearchSupport search = (*opened)->search_support();
  if (search.plans != storage::database::SearchPlans::Indexed) die("the store's plans are not in use");
  ctx.database = std::move(*opened);
  if (!search.short_terms) die("the short-term index is not in use");
  // The short-term index alone, as an open builds it on a database prepared
  // before it existed: dropped, then the file opened again.
  std::string short_build;
  // Released first: the file's lock allows one open value at a time.
  ctx.database.reset();
  if (ctx.wanted("short_build")) {
    {
      auto raw = storage::sqlite::Connection::open(ctx.path, storage::sqlite::kStoreOpenFlags);
      if (!raw || !storage::database::register_short_term_tokenizer(*raw) || !raw->exec("DROP TABLE clips_short")) {
        die("could not drop the short-term index");
      }
    }
    const double rss_before = peak_rss_mib();
    const auto build_started = std::chrono::steady_clock::now();
    auto rebuilt = Database::open(ctx.path);
    if (!rebuilt) die(fmt::format("open {}: {}", ctx.path, rebuilt.error().message()));
    if (!(*rebuilt)->wait_for_search_build(std::chrono::hours(2))) die("the background build did not end");
    const double build_ms = elapsed_ms(build_started);
    if (!(*rebuilt)->search_support().short_built) die("the open did not build the short-term index");
    short_build = fmt::format(
        " An open of this file without the short-term index (prepared before it existed) built it in the background in {:.0f} ms "
        "(peak resident memory {:.0f} MiB before, {:.0f} MiB after).",
        build_ms, rss_before, peak_rss_mib());
  }
  // A second open, timed alone: it must find the indexes and do nothing.
  {
    const auto again_started = std::chrono::steady_clock::now();
    auto again = Database::open(ctx.path);
    if (!again) die(fmt::format("open {}: {}", ctx.path, again.error().message()));
    const double again_ms = elapsed_ms(again_started);
    if ((*again)->search_support().checked) die("the second open checked the full-text table again");
    if ((*again)->search_support().short_built) die("the second open built the short-term index again");
    ctx.database = std::move(*again);
    ctx.first_open = fmt::format(
        "First open of this file: {:.0f} ms, first page shown {:.0f} ms after the open began; in the background "
        "({}{}{}) until {:.0f} ms after it; the second open took {:.2f} ms and did no work for the indexes or the "
        "full-text table.{}",
        first_open_ms, first_page_ms, search.checked ? "full-text rowids checked" : "nothing to check",
        search.realigned ? " and realigned" : (search.checked ? ", in step, indexes created" : ""),
        search.short_built ? ", short-term index built" : "", built_ms, again_ms, short_build);
  }
  BareConnection bare(ctx.path);
  // The same page cache as the store's connection, so the ratios compare
  // the statements, not the caches.
  bare.exec("PRAGMA cache_size = -65536");
  ctx.bare = &bare;
  {
    // dbstat counts every page of the index's tables (FTS5 keeps it in
    // clips_short_data, _idx and _config).
    BareStatement size = bare.prepare(
        "SELECT COALESCE(SUM(pgsize), 0), (SELECT page_count * page_size FROM pragma_page_count, pragma_page_size) "
        "FROM dbstat WHERE name GLOB 'clips_short*'");
    if (size.step()) {
      ctx.first_open += fmt::format(" The short-term index takes {:.0f} MiB of the {:.0f} MiB file.",
                                    static_cast<double>(sqlite3_column_int64(size.get(), 0)) / 1048576.0,
                                    static_cast<double>(sqlite3_column_int64(size.get(), 1)) / 1048576.0);
    }
  }

  measure_pages(ctx);
  measure_facets(ctx);
  if (ctx.wanted("diagnostics")) measure_diagnostics(ctx);
  if (ctx.wanted("clip_page")) measure_clip_page(ctx);
  if (ctx.wanted("cleanup")) measure_cleanup(ctx);
  if (ctx.wanted("retention_nothing_due")) measure_retention_nothing_due(ctx);
  // Capture last but one: it adds clips, and every figure above is taken on
  // the history of exactly the generated size.
  if (ctx.wanted("capture") || ctx.wanted("sync_floor")) measure_sync_floor(ctx);
  if (ctx.wanted("capture")) measure_capture(ctx, captures, kDefaultSeed + 1000 + ctx.size);
  if (ctx.wanted("capture_costs")) measure_capture_costs(ctx, captures, kDefaultSeed + 2000 + ctx.size);
  if (ctx.wanted("delete")) measure_deletes(ctx);
  ctx.database.reset();
  if (ctx.wanted("open")) measure_open(ctx);
  if (ctx.wanted("open_first_page")) measure_open_to_first_page(ctx);

  const double rss = peak_rss_mib();
  std::string md = fmt::format("### {} clips\n\n", with_commas(ctx.size));
  const auto info = read_info(args.get("info", ctx.path + ".info"));
  if (!info.empty()) md += history_text(info);
  // The throughput rows have no timings of their own; they are stated in
  // the text.
  std::vector<Row> timed;
  for (const Row& row : ctx.rows) {
    if (row.key == "capture_rate") {
      md += fmt::format("Capture throughput through HistoryService::capture, {} new clips per side into this "
                        "history, one transaction each (mean time per clip): {} for new content",
                        with_commas(captures), row.answer);
    } else if (row.key == "capture_mixed") {
      md += fmt::format("; {}, the share of duplicates in the generated stream (each refreshes a stored clip).\n",
                        row.answer);
    } else {
      timed.push_back(row);
    }
  }
  md += fmt::format("Peak resident memory of the measuring process (ru_maxrss): {:.0f} MiB.\n\n", rss);
  md += ctx.first_open + "\n\n";
  md += markdown_table(timed);
  if (!ctx.diagnostics.empty()) {
    md += "\nWhere the time of searches and facets goes (bare statements alone):\n\n";
    md += diagnostics_markdown(ctx.diagnostics);
  }
  if (args.flag("plans")) {
    md += fmt::format("\n#### Query plans at {} clips\n\n", with_commas(ctx.size));
    md += plans_markdown(bare, ctx.plans);
  }
  std::fputs(md.c_str(), stdout);

  if (args.named.contains("tsv")) {
    ctx.rows.push_back({"peak_rss", "peak resident memory (measuring)", fmt::format("{:.0f} MiB", rss), {}});
    std::ofstream tsv(args.get("tsv"));
    tsv << tsv_lines(ctx.size, ctx.rows);
  }
  return 0;
}

}  // namespace
}  // namespace jorvabel::bench

int main(int argc, char** argv) {
  using namespace jorvabel::bench;
  if (argc < 2) {
    die("usage: store_bench generate|measure|answers|migrated|background|overview|generator-version|sqlite-version ...");
  }
  const std::string command = argv[1];
  const Args args = parse_args(argc, argv, 2);
  if (command == "generate") return generate(args);
  if (command == "measure") return measure(args);
  if (command == "answers") {
    std::vector<std::string> searches;
    const std::string listed = args.get("search");
    for (std::size_t start = 0; !listed.empty() && start <= listed.size();) {
      const std::size_t end = std::min(listed.find('|', start), listed.size());
      searches.push_back(listed.substr(start, end - start));
      start = end + 1;
    }
    return print_answer_times(args.need("db"), number(args.get("runs", "50"), "--runs"), searches);
  }
  if (command == "migrated") {
    const std::string md = measure_migrated_open(args.need("from"), args.need("schema"), args.need("out"));
    std::fputs(md.c_str(), stdout);
    return 0;
  }
  if (command == "background") {
    const std::string md =
        measure_background_build(args.need("db"), static_cast<int>(number(args.get("capture-every-ms", "20"), "--capture-every-ms")));
    std::fputs(md.c_str(), stdout);
    return 0;
  }
  if (command == "overview") {
    std::fputs(overview_table(args.positional).c_str(), stdout);
    return 0;
  }
  if (command == "generator-version") {
    std::printf("%d\n", kGeneratorVersion);
    return 0;
  }
  if (command == "sqlite-version") {
    std::printf("%s\n", sqlite3_libversion());
    return 0;
  }
  die(fmt::format("unknown command {}", command));
}
