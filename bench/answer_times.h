// The store's own time for the answers the latency benchmark waits for in
// the panels (bench/ui_latency): the first page, the second page and the
// searches it types, each `query_history` on the store's connection.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace jorvabel::bench {

// Opens the history at `path` (as the program does), times each answer
// `runs` times after one warm-up and prints "key<TAB>median ms<TAB>p95 ms"
// lines to stdout. With `searches`, those searches' first pages (count
// included) are timed instead, each line ending with the count. Answers the
// process's exit status.
int print_answer_times(const std::string& path, std::size_t runs, const std::vector<std::string>& searches = {});

}  // namespace jorvabel::bench
