// The logging facade. Every record is one line:
//   [YYYY-MM-DD][HH:MM:SS][target][LEVEL] message
// in UTC; records below Info are dropped. Targets are module paths under
// "jorvabel_lib" ("jorvabel_lib::storage::backup"). Sinks (standard error, a
// log file, a test capture) are installed once and receive every kept line.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace jorvabel::support::log {

enum class Level { Error, Warn, Info, Debug, Trace };

// The level word as it appears in a line: "ERROR", "WARN", "INFO", ...
std::string_view level_word(Level level);

struct Record {
  std::chrono::system_clock::time_point time;
  Level level;
  std::string target;
  std::string message;
};

// Formats a record as its one line, without the trailing newline.
std::string format_line(const Record& record);

class Sink {
 public:
  virtual ~Sink() = default;
  // Receives a line already formatted by format_line; called under the
  // facade's lock, so a sink needs no lock of its own.
  virtual void write(const Record& record, std::string_view line) = 0;
};

// Replaces the installed sinks. With none installed, records go to standard error.
void set_sinks(std::vector<std::shared_ptr<Sink>> sinks);
void add_sink(std::shared_ptr<Sink> sink);
// The sinks installed now (empty when records go to standard error by default).
std::vector<std::shared_ptr<Sink>> sinks();
// A sink writing each line and a newline to standard error, flushed at once;
// for a sink list that keeps standard error beside a log file.
std::shared_ptr<Sink> stderr_sink();

// Writes a record now (unless below Info).
void write(Level level, std::string_view target, std::string message);

template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Error, target, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Warn, target, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Info, target, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Debug, target, fmt::format(f, std::forward<Args>(args)...));
}

// A sink that keeps what it receives, for tests.
class CaptureSink : public Sink {
 public:
  void write(const Record& record, std::string_view line) override;
  std::vector<Record> records() const;
  std::vector<std::string> lines() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Record> records_;
  std::vector<std::string> lines_;
};

// Installs a CaptureSink as the only sink for its lifetime and puts the
// previous sinks back afterwards. Tests read what was logged through it.
class ScopedCapture {
 public:
  ScopedCapture();
  ~ScopedCapture();
  ScopedCapture(const ScopedCapture&) = delete;
  ScopedCapture& operator=(const ScopedCapture&) = delete;
  const CaptureSink& sink() const { return *sink_; }
  std::vector<std::string> lines() const { return sink_->lines(); }

 private:
  std::shared_ptr<CaptureSink> sink_;
  std::vector<std::shared_ptr<Sink>> previous_;
};

}  // namespace jorvabel::support::log
