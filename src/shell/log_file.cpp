#include "shell/log_file.h"

#include <system_error>

#include <fmt/format.h>

namespace jorvabel::shell {

error::Result<std::shared_ptr<LogFileSink>> LogFileSink::open(const std::filesystem::path& dir,
                                                              std::string_view file_name,
                                                              std::uintmax_t max_bytes) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected(error::AppError::platform(fmt::format("{}: {}", dir.string(), ec.message())));
  auto path = dir / file_name;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) size = 0;  // no file yet
  if (size >= max_bytes) {
    std::filesystem::remove(path, ec);
    if (ec) return std::unexpected(error::AppError::platform(fmt::format("{}: {}", path.string(), ec.message())));
  }
  std::shared_ptr<LogFileSink> sink(new LogFileSink(path, max_bytes));
  if (!sink->out_) return std::unexpected(error::AppError::platform(fmt::format("{}: cannot open", path.string())));
  return sink;
}

LogFileSink::LogFileSink(std::filesystem::path path, std::uintmax_t max_bytes)
    : path_(std::move(path)), max_bytes_(max_bytes), out_(path_, std::ios::binary | std::ios::app) {}

void LogFileSink::start_new_file() {
  out_.close();
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  out_.clear();
  out_.open(path_, std::ios::binary | std::ios::trunc);
  written_ = 0;
}

void LogFileSink::write(const support::log::Record&, std::string_view line) {
  const std::uintmax_t bytes = line.size() + 1;
  if (written_ > 0 && written_ + bytes > max_bytes_) start_new_file();
  out_ << line << '\n';
  out_.flush();
  written_ += bytes;
}

}  // namespace jorvabel::shell
