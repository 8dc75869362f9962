// The store's own time for the answers the latency benchmark waits for in
// the panels (bench/ui_latency): the first page, the second page and the
// searches it types, each `query_history` on the store's connection.
#pragma once

#include <cstddef>
#include <string>

namespace jorvabel::bench {

// Opens the history at `path` (as the program does), times each answer
// `runs` times after one warm-up and prints "key<TAB>median ms<TAB>p95 ms"
// lines to stdout. Answers the process's exit status.
int print_answer_times(const std::string& path, std::size_t runs);

}  // namespace jorvabel::bench
