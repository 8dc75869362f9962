#include "support/log.h"

#include <cstdio>
#include <utility>

#include "support/rfc3339.h"

namespace jorvabel::support::log {
namespace {

// Writes each line to standard error; used when no sink is installed and
// offered to the program so it can put standard error after its log file.
class StderrSink : public Sink {
 public:
  void write(const Record&, std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
};

// The facade's state. One mutex guards the sink list and serialises every
// write, so lines from different threads never interleave.
struct Facade {
  std::mutex mutex;
  std::vector<std::shared_ptr<Sink>> sinks;
  StderrSink fallback;
};

Facade& facade() {
  // Never destroyed: threads may still log while static objects are torn down.
  static Facade* f = new Facade();
  return *f;
}

}  // namespace

std::string_view level_word(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  return "TRACE";
}

std::string format_line(const Record& record) {
  // "2026-01-02T03:04:05Z": split the wire form (no fraction) into date and time.
  auto seconds = std::chrono::floor<std::chrono::seconds>(record.time);
  std::string stamp = rfc3339::format_wire(std::chrono::time_point_cast<std::chrono::nanoseconds>(seconds));
  auto t = stamp.find('T');
  std::string_view date = std::string_view(stamp).substr(0, t);
  std::string_view time = std::string_view(stamp).substr(t + 1, 8);
  return fmt::format("[{}][{}][{}][{}] {}", date, time, record.target, level_word(record.level), record.message);
}

void set_sinks(std::vector<std::shared_ptr<Sink>> sinks) {
  auto& f = facade();
  std::lock_guard lock(f.mutex);
  f.sinks = std::move(sinks);
}

void add_sink(std::shared_ptr<Sink> sink) {
  auto& f = facade();
  std::lock_guard lock(f.mutex);
  f.sinks.push_back(std::move(sink));
}

std::vector<std::shared_ptr<Sink>> sinks() {
  auto& f = facade();
  std::lock_guard lock(f.mutex);
  return f.sinks;
}

std::shared_ptr<Sink> stderr_sink() { return std::make_shared<StderrSink>(); }

void write(Level level, std::string_view target, std::string message) {
  if (level > Level::Info) return;
  Record record{std::chrono::system_clock::now(), level, std::string(target), std::move(message)};
  std::string line = format_line(record);
  auto& f = facade();
  std::lock_guard lock(f.mutex);
  if (f.sinks.empty()) {
    f.fallback.write(record, line);
    return;
  }
  for (auto& sink : f.sinks) sink->write(record, line);
}

void CaptureSink::write(const Record& record, std::string_view line) {
  std::lock_guard lock(mutex_);
  records_.push_back(record);
  lines_.emplace_back(line);
}

std::vector<Record> CaptureSink::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<std::string> CaptureSink::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void CaptureSink::clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
  lines_.clear();
}

ScopedCapture::ScopedCapture() : sink_(std::make_shared<CaptureSink>()), previous_(sinks()) {
  set_sinks({sink_});
}

ScopedCapture::~ScopedCapture() { set_sinks(std::move(previous_)); }

}  // namespace jorvabel::support::log
