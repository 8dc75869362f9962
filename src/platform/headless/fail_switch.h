// Failure injection for the headless fakes: each fake names its operations,
// and a test (or the driver's "fail"/"unfail" control lines) switches one to
// fail with a given text until it is switched back.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"

namespace jorvabel::platform::headless {

class FailSwitch {
 public:
  // `operations` are the names this switch accepts. A name ending in ":"
  // is a family: it accepts that prefix followed by any argument
  // ("register:" accepts "register:Control+Alt+K").
  explicit FailSwitch(std::vector<std::string> operations);

  // Makes `operation` fail with Platform `text` until unfail. False (and no
  // change) for a name this switch does not accept.
  bool fail(std::string_view operation, std::string text);
  // Lets `operation` succeed again; false for a name this switch does not accept.
  bool unfail(std::string_view operation);
  // The text `operation` fails with now, or none.
  std::optional<std::string> failure(std::string_view operation) const;
  // Platform with the failure's text when `operation` is switched to fail.
  error::Result<void> check(std::string_view operation) const;
  const std::vector<std::string>& operations() const { return operations_; }

 private:
  bool accepts(std::string_view operation) const;

  const std::vector<std::string> operations_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> failing_;
};

}  // namespace jorvabel::platform::headless
