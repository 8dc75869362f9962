// The driver's standard output: one JSON object a line, written whole and
// flushed, whichever thread writes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/event_sink.h"
#include "runtime/app.h"

namespace jorvabel::headless_driver {

class Output {
 public:
  // Writes `line` and a newline, flushed, without interleaving other lines.
  void line(std::string_view line);
  // {"id":ID,"ok":VALUE} and {"id":ID,"err":VALUE}; ID and VALUE are JSON text.
  void ok(std::string_view id, std::string_view value);
  void err(std::string_view id, std::string_view value);

  // Counts a line that will be answered with ok() or err().
  void expect_answer();
  // Waits until every expected answer has been written, or `deadline` passed.
  void wait_for_answers(std::chrono::milliseconds deadline);

 private:
  std::mutex mutex_;
  std::condition_variable answered_;
  std::size_t pending_ = 0;
};

// Reads standard input a line at a time on a thread of its own, handing each
// to `handle` in input order. End of input ends the program like quit_app:
// lines already sent are answered first (a slow answer is not waited for
// past a deadline), then the loop ends after the queued jobs.
void read_input_lines(runtime::App& app, Output& out, std::function<void(std::string_view)> handle);

// The exit hook of both drivers: the reader thread may still be blocked on
// input, so the process ends here, with every line written and flushed.
void exit_flushed(runtime::App& app, int status);

// Events as {"event":NAME,"payload":PAYLOAD}, in the order emitted.
class OutputEvents : public platform::EventSink {
 public:
  explicit OutputEvents(Output& out) : out_(out) {}
  error::Result<void> deliver(std::string_view name, std::string_view payload_json) override;

 private:
  Output& out_;
};

}  // namespace jorvabel::headless_driver
