#include "storage/database/search_build.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "storage/database/short_terms.h"
#include "support/log.h"

namespace jorvabel::storage::database {
namespace {

using error::Result;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kLogTarget = "jorvabel_lib::storage::search";

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

error::AppError stopped() { return error::AppError::storage("the search index build was stopped"); }

// What the steps need from whoever runs them: on the build's thread, the
// store's support behind the store's lock; at open, a value of its own.
struct Runner {
  sqlite::Connection& conn;
  const SearchWork& work;
  const SearchBuildOptions& options;
  bool log;
  // Runs `change` on the store's support while the store's connection is held.
  std::function<Result<void>(const std::function<Result<void>(SearchSupport&)>&)> with_support;
  // Before each step and slice; false once the build is to stop.
  std::function<bool(std::string_view)> next_step;
  std::function<void(BuildStep)> record;

  void done(BuildStep step, std::string_view what) const {
    if (log) {
      support::log::info(kLogTarget, "{} in {:.0f} ms ({} transaction(s), write lock held at most {:.1f} ms)", what,
                         step.total_ms, step.transactions, step.longest_hold_ms);
    }
    record(std::move(step));
  }
};

Result<void> check_and_index(const Runner& r) {
  if (!r.next_step("check")) return std::unexpected(stopped());
  auto started = Clock::now();
  auto holds = check_invariant(r.conn);
  if (!holds) return std::unexpected(holds.error());
  r.done({"check", ms_since(started), 0, 1}, *holds ? "full-text rows checked, in step," : "full-text rows checked, out of step,");
  if (!*holds) {
    if (!r.next_step("realign")) return std::unexpected(stopped());
    started = Clock::now();
    if (auto done = realign(r.conn); !done) return done;
    const double ms = ms_since(started);
    r.done({"realign", ms, ms, 1}, "full-text table rebuilt in step with clips");
  }
  auto aligned = r.with_support([&](SearchSupport& s) -> Result<void> {
    s.aligned = true;
    s.checked = true;
    s.realigned = !*holds;
    return {};
  });
  if (!aligned) return aligned;
  for (const std::string_view sql : added_indexes()) {
    const std::string_view name = index_name(sql);
    if (!r.next_step(name)) return std::unexpected(stopped());
    started = Clock::now();
    if (auto created = create_index(r.conn, sql); !created) return created;
    const double ms = ms_since(started);
    r.done({std::string(name), ms, ms, 1}, fmt::format("index {} created", name));
  }
  return r.with_support([](SearchSupport& s) -> Result<void> {
    s.plans = SearchPlans::Indexed;
    s.short_terms = s.short_through == kAllRows;
    return {};
  });
}

Result<void> build_short_terms(const Runner& r) {
  if (!r.next_step("short-term reset")) return std::unexpected(stopped());
  auto started = Clock::now();
  if (auto reset = reset_short_terms(r.conn, r.work.short_index == SearchWork::ShortIndex::Reset); !reset)
    return reset;
  const double reset_ms = ms_since(started);
  r.done({"short-term reset", reset_ms, reset_ms, 1}, "short-term index emptied");
  // Nothing is indexed yet: from here the writers keep the rows up to the
  // watermark, none so far. (Rowids are positive: SQLite assigns them from 1.)
  auto watermark = r.with_support([](SearchSupport& s) -> Result<void> {
    s.short_through = 0;
    return {};
  });
  if (!watermark) return watermark;

  BuildStep fill{"short-term fill", 0, 0, 0};
  std::uint64_t rows = 0;
  started = Clock::now();
  for (bool finished = false; !finished;) {
    if (!r.next_step("short-term slice")) return std::unexpected(stopped());
    auto filled = r.with_support([&](SearchSupport& s) -> Result<void> {
      // A clear rebuilds a partly filled index whole.
      if (!s.short_through || *s.short_through == kAllRows) {
        finished = true;
        return {};
      }
      const auto slice_started = Clock::now();
      auto slice = fill_short_slice(r.conn, *s.short_through, r.options.batch_rows, r.options.slice_budget);
      if (!slice) return std::unexpected(slice.error());
      fill.longest_hold_ms = std::max(fill.longest_hold_ms, ms_since(slice_started));
      ++fill.transactions;
      rows += slice->rows;
      s.short_through = slice->done ? kAllRows : slice->through;
      if (slice->done) {
        s.short_terms = s.plans == SearchPlans::Indexed;
        s.short_built = true;
        finished = true;
      }
      return {};
    });
    if (!filled) return filled;
  }
  fill.total_ms = ms_since(started);
  r.done(fill, fmt::format("short-term index filled with {} rows", rows));
  return {};
}

Result<void> run_steps(const Runner& r) {
  if (r.work.check) {
    if (auto done = check_and_index(r); !done) return done;
  }
  if (r.work.short_index != SearchWork::ShortIndex::Keep) return build_short_terms(r);
  return {};
}

std::string describe(const SearchWork& work) {
  std::string out;
  if (work.check) out = "full-text check, added indexes";
  if (work.short_index != SearchWork::ShortIndex::Keep) out += out.empty() ? "short-term index" : ", short-term index";
  return out;
}

}  // namespace

error::Result<std::unique_ptr<SearchBuild>> SearchBuild::start(const std::filesystem::path& path, SearchWork work,
                                                               Store& store, SearchSupport& support,
                                                               SearchBuildOptions options) {
  auto conn = sqlite::Connection::open(path.string(), sqlite::kStoreOpenFlags);
  if (!conn) return std::unexpected(conn.error());
  // A capture holds the write lock for a moment; an index build waits for it.
  if (auto r = conn->exec("PRAGMA busy_timeout = 60000; PRAGMA cache_size = -65536"); !r)
    return std::unexpected(r.error());
  if (work.short_index != SearchWork::ShortIndex::Keep) {
    if (auto r = register_short_term_tokenizer(*conn); !r) return std::unexpected(r.error());
  }
  // The build holds the write lock for a slice or one CREATE INDEX at a
  // time: while it runs, the store's writes wait for it rather than fail
  // (run() takes this back).
  {
    auto held = store.lock();
    if (!held) return std::unexpected(error::AppError::storage("database lock was poisoned"));
    if (auto r = (*held)->exec("PRAGMA busy_timeout = 60000"); !r) return std::unexpected(r.error());
  }
  std::unique_ptr<SearchBuild> build(new SearchBuild(std::move(*conn), work, store, support, std::move(options)));
  build->thread_ = std::thread([b = build.get()] { b->run(); });
  return build;
}

SearchBuild::SearchBuild(sqlite::Connection conn, SearchWork work, Store& store, SearchSupport& support,
                         SearchBuildOptions options)
    : conn_(std::move(conn)), work_(work), store_(store), support_(support), options_(std::move(options)) {
  // A statement of the build (an index over every clip) ends within a few
  // thousand steps of a stop.
  sqlite3_progress_handler(
      conn_.handle(), 1000, [](void* stop) { return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0; },
      &stop_);
}

SearchBuild::~SearchBuild() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  stop_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool SearchBuild::wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return done_; });
}

std::vector<BuildStep> SearchBuild::steps() {
  std::lock_guard lock(mutex_);
  return steps_;
}

void SearchBuild::run() {
  const auto started = Clock::now();
  support::log::info(kLogTarget, "building in the background: {}", describe(work_));
  const auto with_support = [&](const std::function<Result<void>(SearchSupport&)>& change) -> Result<void> {
    auto store = store_.lock();
    if (!store) return std::unexpected(error::AppError::storage("database lock was poisoned"));
    return change(support_);
  };
  const Runner runner{
      conn_, work_, options_, true, with_support,
      [&](std::string_view step) {
        {
          std::unique_lock lock(mutex_);
          if (changed_.wait_for(lock, options_.pause, [&] { return stop_.load(); })) return false;
        }
        if (options_.between_steps) options_.between_steps(step, stop_);
        return !stop_.load();
      },
      [&](BuildStep step) {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
      }};
  const auto built = run_steps(runner);
  if (auto store = store_.lock()) {
    support_.building = false;
    // Nothing else writes to the file now (the lock file keeps other
    // programs out): the store's writes fail at once on a lock again rather
    // than wait for a build (start).
    if (auto r = (*store)->exec("PRAGMA busy_timeout = 0"); !r) {
      support::log::warn(kLogTarget, "could not end the writers' wait for the build: {}", r.error().message());
    }
  }
  // The connection stays open until the store closes but reads nothing
  // more: the pages it cached (up to 64 MiB, the whole history's at 100,000
  // clips) go back now rather than for the rest of the session.
  sqlite3_db_release_memory(conn_.handle());
  if (built) {
    support::log::info(kLogTarget, "built in the background in {:.0f} ms", ms_since(started));
  } else if (stop_.load()) {
    support::log::info(kLogTarget, "background build stopped after {:.0f} ms; the next open goes on with it",
                       ms_since(started));
  } else {
    support::log::warn(kLogTarget, "background build failed after {:.0f} ms ({}); searching without what was left",
                       ms_since(started), built.error().message());
  }
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
}

SearchSupport build_now(sqlite::Connection& conn, SearchState state) {
  SearchSupport support = state.support;
  const SearchBuildOptions options{1'000'000, std::chrono::hours(1), {}, {}};
  const Runner runner{conn,
                      state.work,
                      options,
                      false,
                      [&](const std::function<Result<void>(SearchSupport&)>& change) { return change(support); },
                      [](std::string_view) { return true; },
                      [](const BuildStep&) {}};
  if (auto built = run_steps(runner); !built) {
    support::log::warn(kLogTarget, "could not prepare the search indexes ({}); searching without what was left",
                       built.error().message());
  }
  support.building = false;
  return support;
}

}  // namespace jorvabel::storage::database
