// An in-process clipboard for tests and jorvabel-headless: an ordered list
// of typed contents and a change count that the test sets, the last write
// kept for inspection, and a failure switch per operation.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/common/pasteboard_formats.h"
#include "platform/pasteboard.h"

namespace jorvabel::platform::headless {

class HeadlessPasteboard : public platform::Pasteboard {
 public:
  enum class Operation { Context, Types, Read, Write };

  HeadlessPasteboard();

  // Replaces the contents, as another application's copy does, and bumps
  // the change count by one.
  void set_contents(std::vector<common::TypedData> contents);
  // Sets the change count without touching the contents.
  void set_change_count(std::uint64_t count);
  // While on, the operation fails with "<operation> failed (test switch)".
  // Read covers every read; fail_read_of covers reads of one type.
  void set_failing(Operation operation, bool failing);
  void fail_read_of(std::string type, bool failing = true);

  std::vector<common::TypedData> contents() const;
  std::uint64_t change_count_now() const;
  // The contents of the last successful write, as given; none before one.
  std::optional<std::vector<PasteboardContent>> last_write() const;
  // The contents last offered as the PRIMARY selection; none before.
  std::optional<std::vector<PasteboardContent>> last_primary() const;
  // Every type whose bytes were read, in order (for tests that check what
  // the pipeline did not read).
  std::vector<std::string> read_log() const;

  PasteboardResult<std::shared_ptr<PasteboardContext>> open() override;

 private:
  class Context;
  struct State {
    mutable std::mutex mutex;
    std::vector<common::TypedData> contents;
    std::uint64_t change_count = 0;
    std::set<Operation> failing;
    std::set<std::string> failing_types;
    std::optional<std::vector<PasteboardContent>> last_write;
    std::optional<std::vector<PasteboardContent>> last_primary;
    std::vector<std::string> read_log;
  };
  std::shared_ptr<State> state_;
};

}  // namespace jorvabel::platform::headless
