/*
 * Appends log lines to a single file and replaces that file when it grows too large. `open` checks
 * the size left by earlier runs, and `write` then counts only this process's bytes. Both openings
 * go through open_for_append, so a link is handled alike at start and at rotation.
 */
#include "shell/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include <fmt/format.h>

namespace jorvabel::shell {
namespace {

// Opens `path` for appending (made when missing) without following a link:
// a link in its place is removed and a new file made.
support::fd::UniqueFd open_for_append(const std::filesystem::path& path, bool truncate) {
  const int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | (truncate ? O_TRUNC : 0);
  support::fd::UniqueFd fd(::open(path.c_str(), flags, 0666));
  // With O_NOFOLLOW a link as the last path part fails with ELOOP. unlink removes the link, not
  // its target, and the open is tried once more.
  if (!fd.valid() && errno == ELOOP && ::unlink(path.c_str()) == 0) fd = support::fd::UniqueFd(::open(path.c_str(), flags, 0666));
  return fd;
}

}  // namespace

error::Result<std::shared_ptr<LogFileSink>> LogFileSink::open(const std::filesystem::path& dir,
                                                              std::string_view file_name,
                                                              std::uintmax_t max_bytes) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected(error::AppError::platform(fmt::format("{}: {}", dir.string(), ec.message())));
  auto path = dir / file_name;
  std::uintmax_t size = std::filesystem::is_symlink(path, ec) ? 0 : std::filesystem::file_size(path, ec);
  // Must come before the comparison: a failed file_size answers the largest value, which would
  // look like a full file.
  if (ec) size = 0;  // no file yet
  if (size >= max_bytes) {
    std::filesystem::remove(path, ec);
    if (ec) return std::unexpected(error::AppError::platform(fmt::format("{}: {}", path.string(), ec.message())));
  }
  // The constructor is private, out of make_shared's reach.
  std::shared_ptr<LogFileSink> sink(new LogFileSink(path, max_bytes));
  if (!sink->out_.valid()) return std::unexpected(error::AppError::platform(fmt::format("{}: cannot open", path.string())));
  return sink;
}

// `out_` is declared after `path_`, so the path is ready when the file is opened from it.
LogFileSink::LogFileSink(std::filesystem::path path, std::uintmax_t max_bytes)
    : path_(std::move(path)), max_bytes_(max_bytes), out_(open_for_append(path_, false)) {}

void LogFileSink::start_new_file() {
  out_ = support::fd::UniqueFd(-1);
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  // Truncating empties the old file if the removal above failed.
  out_ = open_for_append(path_, true);
  written_ = 0;
}

void LogFileSink::write(const support::log::Record&, std::string_view line) {
  const std::uintmax_t bytes = line.size() + 1;
  // With a maximum of 100 and 90 written, a 9-byte line makes exactly 100 and stays; a 10-byte
  // line makes 101 and rotates. The first test lets an oversized line into a fresh file instead of
  // rotating again.
  if (written_ > 0 && written_ + bytes > max_bytes_) start_new_file();
  if (!out_.valid()) return;
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line);
  text += '\n';
  std::size_t done = 0;
  while (done < text.size()) {
    // May take only part of the text, so the loop resumes at `done`.
    const ssize_t n = ::write(out_.get(), text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // dropped: logging never fails
    done += static_cast<std::size_t>(n);
  }
  written_ += bytes;
}

}  // namespace jorvabel::shell
