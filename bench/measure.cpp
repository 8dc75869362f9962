/*
 * Times callables against the steady clock and condenses the samples into a median and a 95th
 * percentile. Both timing functions follow one pattern: an untimed first call supplies the
 * reported answer, a loop collects samples until the budget is met, and summarise turns them into
 * figures. The paired form also reads the machine's load once its loop has ended. Budgets are in
 * seconds and samples in milliseconds, hence the factor of 1000.
 */
#include "measure.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include <fmt/format.h>

#include "bare_sqlite.h"

namespace jorvabel::bench {

Stats summarise(std::vector<double> samples_ms) {
  Stats stats;
  stats.runs = samples_ms.size();
  if (samples_ms.empty()) return stats;
  std::sort(samples_ms.begin(), samples_ms.end());
  const std::size_t n = samples_ms.size();
  stats.median_ms = n % 2 == 1 ? samples_ms[n / 2] : (samples_ms[n / 2 - 1] + samples_ms[n / 2]) / 2;
  // Ranks count from 1, hence the subtraction below. With 30 samples, 28.5 rounds up to 29 and
  // index 28 is taken; with 10 samples it is rank 10, the slowest run.
  const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
  stats.p95_ms = samples_ms[std::max<std::size_t>(rank, 1) - 1];
  return stats;
}

PairStats measure_pair(const std::string& name, const std::function<std::uint64_t()>& ours,
                       const std::function<std::uint64_t()>& bare, const Budget& budget, bool compare_answers,
                       std::uint64_t* answer) {
  const auto check = [&](std::uint64_t a, std::uint64_t b) {
    if (compare_answers && a != b) die(fmt::format("{}: the store answered {}, the bare statements {}", name, a, b));
  };
  const std::uint64_t first = ours();
  check(first, bare());
  if (answer) *answer = first;

  std::vector<double> ours_ms, bare_ms;
  double ours_total = 0, bare_total = 0;
  for (std::size_t run = 0; run < budget.max_runs; ++run) {
    // Both sides must use up their time, so the faster one sets the number of runs: at 10 ms
    // against 5 ms and a one-second budget that is 200 runs, in which ours takes two seconds.
    if (run >= budget.min_runs && ours_total >= budget.seconds * 1000 && bare_total >= budget.seconds * 1000) break;
    std::uint64_t a = 0, b = 0;
    const auto time_ours = [&] {
      const auto start = std::chrono::steady_clock::now();
      a = ours();
      ours_ms.push_back(elapsed_ms(start));
      ours_total += ours_ms.back();
    };
    const auto time_bare = [&] {
      const auto start = std::chrono::steady_clock::now();
      b = bare();
      bare_ms.push_back(elapsed_ms(start));
      bare_total += bare_ms.back();
    };
    if (run % 2 == 0) {
      time_ours();
      time_bare();
    } else {
      time_bare();
      time_ours();
    }
    check(a, b);
  }
  return PairStats{summarise(std::move(ours_ms)), summarise(std::move(bare_ms)), load_average()};
}

Stats measure_one(const std::function<std::uint64_t()>& run, const Budget& budget, std::uint64_t* answer) {
  const std::uint64_t first = run();
  if (answer) *answer = first;
  std::vector<double> samples;
  double total = 0;
  while (samples.size() < budget.max_runs && (samples.size() < budget.min_runs || total < budget.seconds * 1000)) {
    const auto start = std::chrono::steady_clock::now();
    run();
    samples.push_back(elapsed_ms(start));
    total += samples.back();
  }
  return summarise(std::move(samples));
}

double load_average() {
  std::ifstream in("/proc/loadavg");
  double load = -1;
  // A failed read can leave 0 in `load`, which would pass for an idle machine, so -1 is returned
  // outright.
  if (!(in >> load)) return -1;
  return load;
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

}  // namespace jorvabel::bench
