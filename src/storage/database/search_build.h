// The work opening leaves to do on the search indexes (search_support.h),
// run on a thread and connection of its own while the store answers with
// the statements that need none of it. Each step takes the write lock in
// transactions of its own: the invariant's check only reads; the realign
// (rare) and each CREATE INDEX are one transaction each, as SQLite builds an
// index in one statement; the short-term index is filled in slices of about
// `slice_budget`, each taken while the store's connection is held, so the
// writers there always know the watermark the slices have committed. When
// the added indexes exist the queries switch to the store's own plans, and to
// the short-term index once it holds every row. Progress goes to the log.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "error/app_error.h"
#include "storage/database/search_support.h"
#include "storage/sqlite/connection.h"
#include "support/sync.h"

namespace jorvabel::storage::database {

struct SearchBuildOptions {
  std::int64_t batch_rows = 64;                   // rows per statement of a slice
  std::chrono::milliseconds slice_budget{20};     // a slice ends once this has passed
  std::chrono::milliseconds pause{5};             // between steps, so the store's users come first
  // Called on the build's thread before each step and slice with the step's
  // name and the flag a close sets, holding nothing (tests write to the
  // store there, or wait there for a close).
  std::function<void(std::string_view step, const std::atomic<bool>& stopping)> between_steps;
};

// One step's figures, for the log and the benchmark.
struct BuildStep {
  std::string name;
  double total_ms = 0;         // from its first transaction to its last commit
  double longest_hold_ms = 0;  // the longest of its write transactions (0: reads only)
  std::uint64_t transactions = 0;
};

class SearchBuild {
 public:
  using Store = support::sync::Mutex<sqlite::Connection>;

  // Opens a connection of its own to `path` and runs `work` on a thread.
  // `support` is the store's and is read and written only while `store` is
  // held; both outlive the value.
  static error::Result<std::unique_ptr<SearchBuild>> start(const std::filesystem::path& path, SearchWork work,
                                                           Store& store, SearchSupport& support,
                                                           SearchBuildOptions options);
  // Stops the work (a statement running is interrupted, what it began is
  // rolled back) and waits for the thread.
  ~SearchBuild();
  SearchBuild(const SearchBuild&) = delete;
  SearchBuild& operator=(const SearchBuild&) = delete;

  // Waits at most `timeout` for the work to end (done, failed or stopped);
  // true when it has.
  bool wait(std::chrono::milliseconds timeout);
  // The steps finished so far.
  std::vector<BuildStep> steps();

 private:
  SearchBuild(sqlite::Connection conn, SearchWork work, Store& store, SearchSupport& support,
              SearchBuildOptions options);
  void run();

  sqlite::Connection conn_;
  SearchWork work_;
  Store& store_;
  SearchSupport& support_;
  SearchBuildOptions options_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;  // guards done_ and steps_
  std::condition_variable changed_;
  bool done_ = false;
  std::vector<BuildStep> steps_;
  std::thread thread_;  // last: started once everything above is in place
};

// Runs `state.work` at once on `conn` (a database nothing else reaches yet:
// in memory, or without a clip) and answers the support it leaves.
SearchSupport build_now(sqlite::Connection& conn, SearchState state);

}  // namespace jorvabel::storage::database
