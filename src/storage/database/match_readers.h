// Connections that read one MATCH in slices at once. A long term in a third
// of a million clips is a read of every entry of a few long lists, and one
// thread walks them at a fixed pace; split by rowid, the slices are read at
// the same time, one on the store's own connection and the others on
// read-only connections to the same file, each in a thread of its own. The
// answer is the single read's: the slices' rowids, one after the other.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"
#include "storage/database/long_terms.h"
#include "storage/sqlite/connection.h"

namespace jorvabel::storage::database {

class MatchReaders {
 public:
  // Readers for the database file at `path`, `count` of them (none reads
  // everything on the store's connection). They are opened at their first
  // use. `read_alone` (at least 1): how many matches are read on the store's
  // connection alone before the rest is split.
  MatchReaders(std::filesystem::path path, std::size_t count, std::size_t read_alone = kReadAlone);

  // A few milliseconds' read.
  static constexpr std::size_t kReadAlone = 16'384;

  MatchReaders(const MatchReaders&) = delete;
  MatchReaders& operator=(const MatchReaders&) = delete;

  // As many readers as the machine has cores beside the caller's, at most 3.
  static std::size_t default_count();

  // How many readers are open: none before the first sliced read, or after
  // one could not be opened.
  std::size_t open_count() const { return readers_.size(); }

  // kept_rowids of `table` over every rowid: the first matches on `store`
  // alone, then (when there are more) the rowids after them up to
  // `last_rowid` split evenly into slices read at once, the last slice
  // open-ended. Only while the store's connection `store` is held outside a
  // transaction, so no write comes between the slices and every reader sees
  // what it sees. Where the readers cannot be opened, all is read on `store`.
  error::Result<std::vector<std::int64_t>> kept_rowids(sqlite::Connection& store, std::string_view table,
                                                      const std::string& expression,
                                                      std::span<const std::vector<CoverTrigram>> terms,
                                                      std::int64_t last_rowid, std::size_t most);

 private:
  // Opens the readers not yet open; false when one cannot be.
  bool ready();

  std::filesystem::path path_;
  std::size_t count_;
  std::size_t read_alone_;
  std::vector<sqlite::Connection> readers_;
  bool failed_ = false;
};

}  // namespace jorvabel::storage::database
