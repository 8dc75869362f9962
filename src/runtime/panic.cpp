/*
 * Turns caught exceptions into log lines and messages. An exception_ptr does not reveal its type,
 * so panic_message and log_panic each rethrow it and sort it by catch clause. run_guarded feeds
 * them at job boundaries, and the terminate hook does so for what escaped.
 */
#include "runtime/panic.h"

#include <fmt/format.h>

#include "support/log.h"

namespace jorvabel::runtime {

// `error` must not be null, since rethrowing a null exception_ptr is undefined.
std::string panic_message(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s;
  } catch (...) {
    return "<non-string panic payload>";
  }
}

std::string log_panic(const std::exception_ptr& error, std::source_location boundary) {
  std::source_location where = boundary;
  try {
    std::rethrow_exception(error);
  } catch (const Panic& p) {
    where = p.where();
  } catch (...) {
    // Not a Panic: the boundary is the best location there is.
  }
  std::string message = panic_message(error);
  support::log::error("jorvabel_lib", "panic at {}:{}:{}: {}", where.file_name(), where.line(), where.column(),
                      message);
  return message;
}

bool run_guarded(const std::function<void()>& body, std::source_location boundary) {
  try {
    body();
    return true;
  } catch (...) {
    log_panic(std::current_exception(), boundary);
    return false;
  }
}

namespace {
std::terminate_handler previous_hook = nullptr;
}  // namespace

void install_panic_hook() {
  previous_hook = std::set_terminate([] {
    // Terminate can also run with no exception in flight; the pointer is then null and must not
    // reach log_panic.
    if (auto error = std::current_exception()) log_panic(error);
    if (previous_hook) previous_hook();
    // A terminate handler may not return, so this covers a previous handler that is absent or
    // comes back.
    std::abort();
  });
}

}  // namespace jorvabel::runtime
