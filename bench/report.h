// The benchmark's output: one Markdown section per history size, a tab-
// separated record of every figure for the overview across sizes, and the
// overview table itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bare_sqlite.h"
#include "measure.h"

namespace jorvabel::bench {

struct Row {
  std::string key;     // stable name, the overview's row key
  std::string label;   // what was measured, as the tables show it
  std::string answer;  // the size of the answer, as text
  PairStats stats;
};

// A statement as the store runs it, with the values of one call, for
// EXPLAIN QUERY PLAN.
struct Plan {
  std::string title;
  std::string sql;
  std::vector<BareParam> params;
};

// A statement timed bare only, to show where an operation's time goes.
struct Diagnostic {
  std::string label;
  std::string sql;
  std::string answer;
  Stats stats;
};

// "1,234,567".
std::string with_commas(std::uint64_t n);

// The figures table of one size, in Markdown.
std::string markdown_table(const std::vector<Row>& rows);

// The diagnostics table, in Markdown.
std::string diagnostics_markdown(const std::vector<Diagnostic>& rows);

// Each distinct statement of `plans` with its EXPLAIN QUERY PLAN tree, in
// Markdown.
std::string plans_markdown(BareConnection& db, const std::vector<Plan>& plans);

// One line per row: size, key, label, answer, ours median, ours p95, bare
// median, bare p95, ratio, runs, load average.
std::string tsv_lines(std::uint64_t size, const std::vector<Row>& rows);

// The overview across sizes from the lines of tsv_lines: one row per key, one
// column per size with the store's median and its ratio to bare.
std::string overview_table(const std::vector<std::string>& tsv_files);

}  // namespace jorvabel::bench
