// Shared states kept by the program for the life of the process, one per type,
// looked up by type. Start-up registers them once, before any command runs,
// and never replaces them; lookups may come from any thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace jorvabel::runtime {

class StateRegistry {
 public:
  // Registers `value` as the state of type T under `name` (the name the
  // observable state lists, e.g. "state::AppState"). Answers false and keeps
  // the first one when a T is already registered.
  template <class T>
  bool manage(std::shared_ptr<T> value, std::string_view name) {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_)
      if (entry.type == std::type_index(typeid(T))) return false;
    entries_.push_back({std::type_index(typeid(T)), std::string(name), std::move(value)});
    return true;
  }

  // The registered T, or null when none is.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_)
      if (entry.type == std::type_index(typeid(T))) return std::static_pointer_cast<T>(entry.value);
    return nullptr;
  }

  template <class T>
  bool has() const {
    return get<T>() != nullptr;
  }

  // Names of the registered states in registration order.
  std::vector<std::string> names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& entry : entries_) out.push_back(entry.name);
    return out;
  }

 private:
  struct Entry {
    std::type_index type;
    std::string name;
    std::shared_ptr<void> value;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace jorvabel::runtime
