// Fills a fresh database with a generated history quickly: the capture
// statements of the store, prepared once and run in transactions of many
// clips, then a pass that stars about 2% of the clips and records later uses
// of some others with the store's own favourite and touch statements.
#pragma once

#include <cstdint>
#include <string>

#include "support/rfc3339.h"

namespace jorvabel::bench {

struct LoadStats {
  std::uint64_t clips = 0;        // clips stored
  std::uint64_t captures = 0;     // captures run (refreshes of duplicates included)
  std::uint64_t favourites = 0;
  std::uint64_t touched = 0;      // clips given a later use
  double seconds = 0;
};

// Creates `path` with Database::open (schema, WAL), then stores generated
// clips captured evenly over the year before `now` until `count` clips are
// stored. The same seed and count always give the same history.
// `frequent_words`: see HistoryGenerator.
LoadStats generate_history(const std::string& path, std::uint64_t count, std::uint64_t seed,
                           support::rfc3339::Timestamp now, bool frequent_words = false);

}  // namespace jorvabel::bench
