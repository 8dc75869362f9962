// Timing of paired runs: the store's operation and the same statements run
// bare, alternated run by run (and which goes first alternates too), so both
// see the same cache state and the same background noise.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace jorvabel::bench {

struct Stats {
  double median_ms = 0;
  double p95_ms = 0;
  std::size_t runs = 0;
};

// Median and 95th percentile (nearest rank) of samples in milliseconds.
Stats summarise(std::vector<double> samples_ms);

// How long to keep repeating one pair: at least `min_runs` runs of each side,
// then more until each side has used `seconds`, at most `max_runs`.
struct Budget {
  std::size_t min_runs = 5;
  std::size_t max_runs = 400;
  double seconds = 1.0;
};

struct PairStats {
  Stats ours;
  Stats bare;
  // The machine's 1-minute load average when the runs ended (other
  // processes share it); negative when unknown.
  double load = -1;
  double ratio() const { return bare.median_ms > 0 ? ours.median_ms / bare.median_ms : 0; }
};

// Runs one warm-up of each side, then the timed runs. Each side answers a
// number describing its result (rows, total); the two are compared on every
// run when `compare_answers` is set, so a drift between the store's SQL and
// the copied texts cannot go unnoticed.
PairStats measure_pair(const std::string& name, const std::function<std::uint64_t()>& ours,
                       const std::function<std::uint64_t()>& bare, const Budget& budget, bool compare_answers,
                       std::uint64_t* answer);

// One side alone, timed the same way (one warm-up, then the budget).
Stats measure_one(const std::function<std::uint64_t()>& run, const Budget& budget, std::uint64_t* answer);

// Milliseconds since `start`.
inline double elapsed_ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The 1-minute load average (/proc/loadavg), or -1 when it cannot be read.
double load_average();

// Peak resident set of this process so far, in MiB (getrusage ru_maxrss).
double peak_rss_mib();

}  // namespace jorvabel::bench
