/*
 * Times the background rebuild of a history's search indexes as a user would meet it. It strips
 * the indexes from the file, opens it, then takes the first page, a few searches and a run of
 * captures while the build goes on, and compares the searches with the same ones asked afterwards.
 * A second strip and open serve to time a close in the middle of an index statement. A failed call
 * or check ends the process through die, so a returned paragraph means the checks held.
 */
#include "background_build.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bare_sqlite.h"
#include "history/model/model.h"
#include "measure.h"
#include "storage/database/database.h"
#include "storage/database/short_terms.h"
#include "storage/sqlite/connection.h"

namespace jorvabel::bench {
namespace {

using storage::database::Database;
using Clock = std::chrono::steady_clock;

// The tokenizer is registered before the drops, so this connection knows it when DROP TABLE
// reaches clips_short. IF EXISTS lets the same call serve a file that lacks some of the indexes.
void drop_search_indexes(const std::string& path) {
  auto raw = storage::sqlite::Connection::open(path, storage::sqlite::kStoreOpenFlags);
  if (!raw || !storage::database::register_short_term_tokenizer(*raw) ||
      !raw->exec("DROP INDEX IF EXISTS idx_clips_source; DROP INDEX IF EXISTS idx_clips_type; "
                 "DROP INDEX IF EXISTS idx_clips_unstarred_used; DROP INDEX IF EXISTS idx_clips_unstarred_order; "
                 "DROP INDEX IF EXISTS idx_clips_starred_order; DROP TABLE IF EXISTS clips_short")) {
    die("could not take the search indexes away");
  }
}

// The counter and the clock reading make each text new, and the hash is built from that text, so a
// capture doesn't match a clip already stored. The fixed words contain none of the searched texts;
// otherwise the totals would shift between the two rounds of searches.
history::model::NewClip new_clip(int n) {
  history::model::NewClip clip;
  const std::string text = fmt::format("zzqq background capture {} {}", n, Clock::now().time_since_epoch().count());
  clip.content_type = history::model::ContentType::Text;
  clip.plain_text = text;
  clip.preview = text;
  clip.flavors = {{"text/plain", std::vector<std::uint8_t>(text.begin(), text.end())}};
  clip.content_hash = "background-" + text;
  clip.captured_at = support::rfc3339::now();
  return clip;
}

// Equality covers the order of the ids as well as their values, and the total shows a difference
// that lies beyond the first page.
struct Answer {
  std::vector<std::string> ids;
  std::uint64_t total = 0;
  bool operator==(const Answer&) const = default;
};

Answer search(Database& db, const std::string& text) {
  history::model::HistoryQuery q;
  q.query = text;
  auto page = db.query_history(q);
  if (!page) die(fmt::format("search \"{}\": {}", text, page.error().message()));
  Answer out{{}, page->total};
  for (const auto& item : page->items) out.ids.push_back(item.id);
  return out;
}

}  // namespace

std::string measure_background_build(const std::string& path, int capture_every_ms) {
  drop_search_indexes(path);
  const double load_before = load_average();

  const auto started = Clock::now();
  auto opened = Database::open(path);
  if (!opened) die(fmt::format("open {}: {}", path, opened.error().message()));
  const double open_ms = elapsed_ms(started);
  // Moved, not copied: a copy would leave `opened` holding the store after db.reset() below.
  std::shared_ptr<Database> db = std::move(*opened);
  history::model::HistoryQuery first;
  if (!db->query_history(first)) die("first page");
  const double first_page_ms = elapsed_ms(started);
  // A build that is already over also stops the run here, so the history must be large enough for
  // its build to outlast the first page query.
  if (!db->search_support().building) die("the open did not leave the indexes to the background");

  // Searches answered during the build (none of them meets the captures'
  // text), asked again once it is done.
  const std::vector<std::string> texts = {"kumquat", "the", "ku", "y"};
  // Kept in the order of `texts`, since the comparison after the build pairs them by index.
  std::vector<Answer> during;
  std::vector<double> search_ms;
  for (const std::string& text : texts) {
    const auto t = Clock::now();
    during.push_back(search(*db, text));
    search_ms.push_back(elapsed_ms(t));
  }

  // Captures of new content while the build runs, each timed.
  std::vector<double> waits;
  int n = 0;
  // The wait doubles as the pause between captures and as the end test. The pause starts after the
  // previous capture returns, so captures are spaced by the interval plus their own time.
  while (!db->wait_for_search_build(std::chrono::milliseconds(capture_every_ms))) {
    const auto t = Clock::now();
    if (auto id = db->capture_clip(new_clip(++n)); !id) die(fmt::format("capture: {}", id.error().message()));
    waits.push_back(elapsed_ms(t));
  }
  const double build_ms = elapsed_ms(started);
  const double load_after = load_average();
  const auto support = db->search_support();
  if (support.plans != storage::database::SearchPlans::Indexed || !support.short_terms) {
    die("the background build did not end with the store's own plans");
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (search(*db, texts[i]) != during[i]) die(fmt::format("\"{}\" answered otherwise after the build", texts[i]));
  }

  std::string steps;
  for (const auto& step : db->search_build_steps()) {
    steps += fmt::format("{}{} {:.0f} ms (longest write-lock hold {:.1f} ms{})", steps.empty() ? "" : "; ",
                         step.name, step.total_ms, step.longest_hold_ms,
                         step.transactions > 1 ? fmt::format(", {} transactions", step.transactions) : "");
  }
  std::vector<double> sorted = waits;
  std::sort(sorted.begin(), sorted.end());
  // Takes the sample at floor(q * size), held to the last index: 30 waits give index 15 for 0.5
  // and 28 for 0.95. A build that ends before the first capture gives 0.
  const auto at = [&](double q) {
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
  };
  const std::size_t over = static_cast<std::size_t>(std::count_if(waits.begin(), waits.end(), [](double w) { return w > 50; }));
  db.reset();

  // A close while an index is being made.
  drop_search_indexes(path);
  // The hook below holds these by reference, so they are declared before the store that calls it
  // and outlive it.
  std::mutex mutex;
  std::condition_variable reached;
  bool in_index = false;
  storage::database::SearchBuildOptions options;
  options.between_steps = [&](std::string_view step, const std::atomic<bool>&) {
    if (step != "idx_clips_unstarred_order") return;
    // The flag is set under the mutex, so an index reached before the wait below begins is still
    // noticed.
    std::lock_guard lock(mutex);
    in_index = true;
    reached.notify_all();
  };
  auto again = Database::open(path, support::rfc3339::now, options);
  if (!again) die("second open");
  {
    std::unique_lock lock(mutex);
    if (!reached.wait_for(lock, std::chrono::minutes(10), [&] { return in_index; })) die("the build never reached the index");
  }
  // Well into the statement.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto closing = Clock::now();
  // The arrow reaches the shared pointer inside the result, so this lets the store go and the time
  // taken is that of its close.
  again->reset();
  const double close_ms = elapsed_ms(closing);

  return fmt::format(
      "Background build (a copy of this history without the added indexes and the short-term index): the open "
      "returned in {:.0f} ms and the first page was shown {:.0f} ms after the open began (reference statements); "
      "searches during the build ({}: {} ms) answered as after it. The build ended {:.1f} s after the open: {}. "
      "{} captures of new content during it, one every {} ms: median {:.2f} ms, p95 {:.1f} ms, longest {:.0f} ms, "
      "{} over 50 ms. A close during a CREATE INDEX returned in {:.0f} ms. Load average {:.0f} before, {:.0f} after.\n",
      open_ms, first_page_ms,
      fmt::format("\"{}\"", fmt::join(texts, "\", \"")), fmt::join(search_ms, ", "), build_ms / 1000, steps,
      waits.size(), capture_every_ms, at(0.5), at(0.95), sorted.empty() ? 0.0 : sorted.back(), over, close_ms,
      load_before, load_after);
}

}  // namespace jorvabel::bench
