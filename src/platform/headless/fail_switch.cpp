/*
 * Maps operation names to failure texts: fail and unfail edit the map after checking the name, and
 * check turns a stored text into a Platform error.
 */
#include "platform/headless/fail_switch.h"

#include <utility>

namespace jorvabel::platform::headless {

FailSwitch::FailSwitch(std::vector<std::string> operations) : operations_(std::move(operations)) {}

bool FailSwitch::accepts(std::string_view operation) const {
  for (const auto& name : operations_) {
    if (name == operation) return true;
    // With "remove:" in the list, "remove:a" passes here because it is longer than the prefix and
    // starts with it.
    if (name.ends_with(':') && operation.size() > name.size() && operation.starts_with(name)) return true;
  }
  return false;
}

bool FailSwitch::fail(std::string_view operation, std::string text) {
  if (!accepts(operation)) return false;
  std::lock_guard lock(mutex_);
  failing_.insert_or_assign(std::string(operation), std::move(text));
  return true;
}

bool FailSwitch::unfail(std::string_view operation) {
  if (!accepts(operation)) return false;
  std::lock_guard lock(mutex_);
  // An accepted name that was not failing still answers true.
  if (auto it = failing_.find(operation); it != failing_.end()) failing_.erase(it);
  return true;
}

std::optional<std::string> FailSwitch::failure(std::string_view operation) const {
  std::lock_guard lock(mutex_);
  // The lookup is exact: a failure set for "register" is not found under "register:X", so a fake
  // that offers both must check both.
  auto it = failing_.find(operation);
  if (it == failing_.end()) return std::nullopt;
  return it->second;
}

error::Result<void> FailSwitch::check(std::string_view operation) const {
  if (auto text = failure(operation)) return std::unexpected(error::AppError::platform(std::move(*text)));
  return {};
}

}  // namespace jorvabel::platform::headless
