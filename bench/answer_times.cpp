#include "answer_times.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include <fmt/format.h>

#include "history/model/query.h"
#include "measure.h"
#include "bare_sqlite.h"
#include "storage/database/database.h"

namespace jorvabel::bench {

int print_answer_times(const std::string& path, std::size_t runs, const std::vector<std::string>& searches) {
  auto opened = storage::database::Database::open(path);
  if (!opened) die(fmt::format("open {}: {}", path, opened.error().message()));
  auto& database = **opened;
  // A generated history has no short-term index yet: the open builds it in
  // the background. The answers are timed on the store's own plans, and the
  // file is left whole for the program that opens it next.
  if (!database.wait_for_search_build(std::chrono::hours(2))) die("the background build did not end");
  struct Case {
    const char* key;
    std::string query;
    std::uint32_t page;
  };
  std::vector<Case> cases = {
      {"first_page", "", 1}, {"second_page", "", 2}, {"search_kumquat", "kumquat", 1}, {"search_the", "the", 1}};
  if (!searches.empty()) {
    cases.clear();
    for (const std::string& text : searches) cases.push_back({text.c_str(), text, 1});
  }
  for (const Case& c : cases) {
    history::model::HistoryQuery query;
    query.query = c.query;
    query.page = c.page;
    query.page_size = 10;
    const auto run = [&]() -> std::uint64_t {
      auto page = database.query_history(query);
      if (!page) die(fmt::format("{}: {}", c.key, page.error().message()));
      return page->total;
    };
    const Budget budget{runs, runs, 0.0};
    std::uint64_t total = 0;
    const Stats stats = measure_one(run, budget, &total);
    if (searches.empty()) {
      std::printf("%s\t%.3f\t%.3f\n", c.key, stats.median_ms, stats.p95_ms);
    } else {
      std::printf("%s\t%.3f\t%.3f\t%llu\n", c.key, stats.median_ms, stats.p95_ms, static_cast<unsigned long long>(total));
    }
  }
  return 0;
}

}  // namespace jorvabel::bench
