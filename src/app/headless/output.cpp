#include "headless/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "commands/reply.h"

namespace jorvabel::headless_driver {

void Output::line(std::string_view line) {
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Output::ok(std::string_view id, std::string_view value) {
  line(std::string("{\"id\":").append(id).append(",\"ok\":").append(value).append("}"));
  std::lock_guard lock(mutex_);
  if (pending_ > 0) --pending_;
  answered_.notify_all();
}

void Output::err(std::string_view id, std::string_view value) {
  line(std::string("{\"id\":").append(id).append(",\"err\":").append(value).append("}"));
  std::lock_guard lock(mutex_);
  if (pending_ > 0) --pending_;
  answered_.notify_all();
}

void Output::expect_answer() {
  std::lock_guard lock(mutex_);
  ++pending_;
}

void Output::wait_for_answers(std::chrono::milliseconds deadline) {
  std::unique_lock lock(mutex_);
  answered_.wait_for(lock, deadline, [this] { return pending_ == 0; });
}

error::Result<void> OutputEvents::deliver(std::string_view name, std::string_view payload_json) {
  out_.line(std::string("{\"event\":")
                .append(commands::to_json_text(name))
                .append(",\"payload\":")
                .append(payload_json)
                .append("}"));
  return {};
}

namespace {

// One line of standard input, read a byte at a time so that nothing past
// its newline is taken from the descriptor: after a restart the new image
// reads the next line. False at the end of input (a last line without a
// newline is still handed over).
bool read_line_unbuffered(std::string& line) {
  line.clear();
  char c = 0;
  while (true) {
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return !line.empty();
    if (c == '\n') return true;
    line.push_back(c);
  }
}

}  // namespace

void read_input_lines(runtime::App& app, Output& out, std::function<void(std::string_view)> handle) {
  std::thread([&app, &out, handle = std::move(handle)] {
    std::string line;
    while (read_line_unbuffered(line)) handle(line);
    out.wait_for_answers(std::chrono::seconds(10));
    (void)app.post([&app] { app.exit(0); });
  }).detach();
}

void exit_flushed(runtime::App&, int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace jorvabel::headless_driver
