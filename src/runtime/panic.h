// Panics: an exception that escapes a job, a thread's body or a main-loop
// job. Each such boundary catches it, logs ERROR "panic at {}: {}" (target
// "jorvabel_lib") and turns it into a failure of that job; the process goes
// on. Code that wants to fail that way on purpose throws runtime::Panic, which
// records where it was thrown.
#pragma once

#include <exception>
#include <functional>
#include <source_location>
#include <stdexcept>
#include <string>

namespace jorvabel::runtime {

class Panic : public std::runtime_error {
 public:
  explicit Panic(const std::string& message, std::source_location where = std::source_location::current())
      : std::runtime_error(message), where_(where) {}
  const std::source_location& where() const { return where_; }

 private:
  std::source_location where_;
};

// The message of a caught exception: what() of a std::exception, the text of
// a thrown string, else "<non-string panic payload>".
std::string panic_message(const std::exception_ptr& error);

// Logs the panic line for a caught exception. The location is where a
// runtime::Panic was thrown, else `boundary` (where it was caught). Answers
// the message.
std::string log_panic(const std::exception_ptr& error,
                      std::source_location boundary = std::source_location::current());

// Runs `body`, catching any exception as a panic. Answers false after a panic.
bool run_guarded(const std::function<void()>& body,
                 std::source_location boundary = std::source_location::current());

// The process-wide hook for a panic no boundary caught (std::terminate with
// an exception in flight): logs the panic line, then calls the handler
// installed before it. Installed once by start-up.
void install_panic_hook();

}  // namespace jorvabel::runtime
