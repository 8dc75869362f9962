// The benchmark's output: one Markdown section per history size, a tab-
// separated record of every figure for the overview across sizes, and the
// overview table itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "measure.h"

namespace jorvabel::bench {

struct Row {
  std::string key;     // stable name, the overview's row key
  std::string label;   // what was measured, as the tables show it
  std::string answer;  // the size of the answer, as text
  PairStats stats;
};

// "1,234,567".
std::string with_commas(std::uint64_t n);

// The figures table of one size, in Markdown.
std::string markdown_table(const std::vector<Row>& rows);

// One line per row: size, key, label, answer, ours median, ours p95, bare
// median, bare p95, ratio, runs.
std::string tsv_lines(std::uint64_t size, const std::vector<Row>& rows);

// The overview across sizes from the lines of tsv_lines: one row per key, one
// column per size with the store's median and its ratio to bare.
std::string overview_table(const std::vector<std::string>& tsv_files);

}  // namespace jorvabel::bench
