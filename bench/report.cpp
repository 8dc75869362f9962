/*
 * Turns measurements into Markdown tables and into tab-separated lines that can be read back
 * later. The figures of one history size are formatted directly from the rows, while the table
 * across sizes is rebuilt from the saved lines of several runs. Those lines carry unrounded
 * numbers, so rounding and bold type are applied by the same small helpers in both cases. The
 * writer and the reader of the lines agree only by column position, so a change to one needs the
 * same change in the other.
 */
#include "report.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "bare_sqlite.h"

namespace jorvabel::bench {
namespace {

// Milliseconds with three significant figures or more, so 0.0412 and 1234
// both read naturally.
std::string ms(double value) {
  // The limits test the value before rounding, so 9.996 still counts as below 10 and prints as
  // 10.00.
  if (value >= 100) return fmt::format("{:.0f}", value);
  if (value >= 10) return fmt::format("{:.1f}", value);
  if (value >= 1) return fmt::format("{:.2f}", value);
  return fmt::format("{:.3f}", value);
}

std::string ratio_text(double ratio) {
  // Above the 1.5 goal the ratio is set in bold so it cannot be missed.
  const std::string text = fmt::format("{:.2f}", ratio);
  // The unrounded ratio decides: 1.504 is shown as a bold 1.50, while 1.496 is shown as a plain
  // 1.50.
  return ratio > 1.5 ? "**" + text + "**" : text;
}

std::string load_text(double load) { return load < 0 ? std::string("–") : fmt::format("{:.0f}", load); }

// Empty fields between tabs are kept, so later columns hold their positions; an empty field after
// a final tab is dropped.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

}  // namespace

std::string with_commas(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come form whole groups of three: for 1234567
    // that is before the 2 (six left) and the 5 (three left). The test on `i` keeps 123456 from
    // starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string markdown_table(const std::vector<Row>& rows) {
  std::string out =
      "| operation | answer | ours median ms | ours p95 ms | bare median ms | bare p95 ms | ours / bare | runs | load |\n"
      "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const Row& row : rows) {
    out += fmt::format("| {} | {} | {} | {} | {} | {} | {} | {} | {} |\n", row.label, row.answer,
                       ms(row.stats.ours.median_ms), ms(row.stats.ours.p95_ms), ms(row.stats.bare.median_ms),
                       ms(row.stats.bare.p95_ms), ratio_text(row.stats.ratio()), row.stats.ours.runs,
                       load_text(row.stats.load));
  }
  return out;
}

std::string diagnostics_markdown(const std::vector<Diagnostic>& rows) {
  std::string out = "| statement (bare) | answer | median ms | p95 ms | runs |\n|---|---:|---:|---:|---:|\n";
  for (const Diagnostic& row : rows) {
    std::string sql = row.sql;
    // A table row must stay on one line. Only this copy for display is altered, runs of spaces
    // inside SQL literals included.
    std::replace(sql.begin(), sql.end(), '\n', ' ');
    while (sql.find("  ") != std::string::npos) sql.replace(sql.find("  "), 2, " ");
    out += fmt::format("| {}: `{}` | {} | {} | {} | {} |\n", row.label, sql, row.answer, ms(row.stats.median_ms),
                       ms(row.stats.p95_ms), row.stats.runs);
  }
  return out;
}

std::string plans_markdown(BareConnection& db, const std::vector<Plan>& plans) {
  std::string out;
  std::set<std::string> seen;
  for (const Plan& plan : plans) {
    // Statements are told apart by their text alone, so the title and parameters of the first
    // occurrence are the ones used.
    if (!seen.insert(plan.sql).second) continue;
    BareStatement stmt = db.prepare("EXPLAIN QUERY PLAN " + plan.sql);
    stmt.bind_all(plan.params);
    // Rows come parent first; a node's depth is its parent's plus one.
    std::map<int, int> depth;
    std::string tree;
    while (stmt.step()) {
      const int id = sqlite3_column_int(stmt.get(), 0);
      const int parent = sqlite3_column_int(stmt.get(), 1);
      // Top-level nodes name parent 0, which is no node's id, and so get depth 0. Rows (2, 0) and
      // (5, 2) give depths 0 and 1, the second indented by two spaces.
      depth[id] = depth.contains(parent) ? depth[parent] + 1 : 0;
      tree += std::string(static_cast<std::size_t>(depth[id]) * 2, ' ') + "- " +
              reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 3)) + "\n";
    }
    out += fmt::format("{}:\n\n```\n{}\n---\n{}```\n\n", plan.title, plan.sql, tree);
  }
  return out;
}

std::string tsv_lines(std::uint64_t size, const std::vector<Row>& rows) {
  std::string out;
  for (const Row& row : rows) {
    out += fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\n", size, row.key, row.label, row.answer,
                       row.stats.ours.median_ms, row.stats.ours.p95_ms, row.stats.bare.median_ms,
                       row.stats.bare.p95_ms, row.stats.ratio(), row.stats.ours.runs, row.stats.load);
  }
  return out;
}

std::string overview_table(const std::vector<std::string>& tsv_files) {
  std::vector<std::uint64_t> sizes;
  std::vector<std::string> keys;
  std::map<std::string, std::string> labels;
  std::map<std::pair<std::string, std::uint64_t>, std::string> cells;
  for (const std::string& file : tsv_files) {
    std::ifstream in(file);
    if (!in) die(fmt::format("cannot read {}", file));
    std::string line;
    while (std::getline(in, line)) {
      const auto f = split_tabs(line);
      // Ten fields reach up to the run count. The load in the eleventh is optional, so lines
      // without it are still accepted.
      if (f.size() < 10) continue;
      const std::uint64_t size = std::stoull(f[0]);
      // Columns appear in the order the sizes are first met, not sorted, so the order of the files
      // sets the order of the table.
      if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
      if (!labels.contains(f[1])) {
        keys.push_back(f[1]);
        labels[f[1]] = f[2];
      }
      std::string cell;
      // The answer text is the figure itself for these keys, so it is shown in place of a median
      // and ratio.
      if (f[1] == "capture_rate" || f[1] == "capture_mixed" || f[1] == "peak_rss") {
        cell = f[3];
      } else {
        // Fields 4, 8 and 10 are our median, the ratio and the load: 0.5123, 1.62 and 2.3 become
        // "0.512 (**1.62**×) @2".
        cell = fmt::format("{} ({}×)", ms(std::stod(f[4])), ratio_text(std::stod(f[8])));
        if (f.size() > 10) cell += fmt::format(" @{}", load_text(std::stod(f[10])));
      }
      // If a key and size occur twice, the later line wins, whereas the label stays that of the
      // first line with the key.
      cells[{f[1], size}] = cell;
    }
  }
  std::string out = "| operation |";
  std::string rule = "|---|";
  for (const std::uint64_t size : sizes) {
    out += fmt::format(" {} clips |", with_commas(size));
    rule += "---:|";
  }
  out += "\n" + rule + "\n";
  for (const std::string& key : keys) {
    out += fmt::format("| {} |", labels[key]);
    for (const std::uint64_t size : sizes) {
      const auto it = cells.find({key, size});
      out += " " + (it == cells.end() ? std::string("–") : it->second) + " |";
    }
    out += "\n";
  }
  return out;
}

}  // namespace jorvabel::bench
