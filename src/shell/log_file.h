// The log file: one file in the per-user log directory, with keep-one
// rotation. When the file is at or past the maximum size as the program
// starts, or when a write would take what this process has written to it
// past the maximum, the file is deleted and a new empty one begun; no older
// file survives. A file just under the maximum at start is appended to, so
// the file stays below twice the maximum.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "error/app_error.h"
#include "support/fd.h"
#include "support/log.h"

namespace jorvabel::shell {

inline constexpr std::uintmax_t kMaxLogFileBytes = 5'242'880;

class LogFileSink : public support::log::Sink {
 public:
  // Creates `dir` with its parents, starts `dir/<file_name>` anew when it is
  // already at or past `max_bytes`, and opens it for appending; a link in
  // its place is removed, never followed, and a file of our own begun. Fails
  // (Platform) when the directory or file cannot be made or opened.
  static error::Result<std::shared_ptr<LogFileSink>> open(const std::filesystem::path& dir,
                                                          std::string_view file_name,
                                                          std::uintmax_t max_bytes = kMaxLogFileBytes);

  // Writes the line and a newline, flushed; rotates first when they would
  // take this process's part past the maximum. A failed write is dropped
  // (logging never fails).
  void write(const support::log::Record& record, std::string_view line) override;

  const std::filesystem::path& path() const { return path_; }

 private:
  LogFileSink(std::filesystem::path path, std::uintmax_t max_bytes);
  void start_new_file();

  std::filesystem::path path_;
  std::uintmax_t max_bytes_;
  std::uintmax_t written_ = 0;  // bytes this process wrote since the file was (re)started or opened
  support::fd::UniqueFd out_{-1};
};

}  // namespace jorvabel::shell
