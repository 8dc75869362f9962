// Long terms read through a few of their trigrams. The full-text table's
// tokenizer makes one token of every three characters from each character
// on, so a term of n characters is the phrase of its n - 2 trigrams, and
// FTS5 reads all of their lists to answer it. A few of those trigrams cover
// every character of the term (at offsets 0, 3, 6, ... and n - 3): a clip
// holds the term exactly when one column holds each of those trigrams at its
// offset from one position. The plans read the lists of those few trigrams
// (one FTS5 AND) and check the offsets of each candidate row in a function of
// their own (kLongTermCheck), which keeps the rowids that pass. Without
// terms to check, the function keeps the rowids of every row a MATCH
// selects, read at once rather than row by row.
#pragma once

#include <cstdint>
#include <climits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"

namespace jorvabel::storage::sqlite {
class Connection;
}

namespace jorvabel::storage::database {

inline constexpr std::string_view kLongTermCheck = "long_term_check";

// One trigram of a term: the FTS5 phrase that holds it, and its offset in
// characters from the term's first.
struct CoverTrigram {
  int phrase = 0;
  int offset = 0;
};

// The long terms of a query as their covering trigrams.
struct CoveredTerms {
  std::string expression;                       // the trigrams' phrases, ANDed, for clips_fts MATCH
  std::vector<std::vector<CoverTrigram>> terms;  // per term, its trigrams (the first at offset 0)
};

// The covering trigrams of `terms`, each of three characters or more; none
// when a term is not valid UTF-8 (its characters are then not surely the
// tokenizer's) or there is no term.
std::optional<CoveredTerms> cover_terms(std::span<const std::string> terms);

// Registers kLongTermCheck on `conn` (through the connection's fts5_api).
error::Result<void> register_long_term_check(sqlite::Connection& conn);

// The rowids from `first` to `last`, both included.
struct RowidRange {
  std::int64_t first = INT64_MIN;
  std::int64_t last = INT64_MAX;
};

// The rowids of the rows of the FTS5 table `table` within `range` that
// `expression` matches and that hold every term of `terms` (with none, every
// row it matches), ascending, read in one statement. `most`: how many there
// can be at most (room for them is taken once the first thousands have
// passed). `limit`: where not 0, the read stops once that many have passed
// (the first ones).
error::Result<std::vector<std::int64_t>> kept_rowids(sqlite::Connection& conn, std::string_view table,
                                                    const std::string& expression,
                                                    std::span<const std::vector<CoverTrigram>> terms, std::size_t most,
                                                    RowidRange range = {}, std::size_t limit = 0);

}  // namespace jorvabel::storage::database
