/*
 * Serves a clipboard from one State that the pasteboard and every context opened from it share,
 * guarded by the State's single mutex. A context copies nothing when opened, so it sees later
 * changes to contents, count and switches at once, and its shared pointer keeps the State alive
 * after the pasteboard is gone. Writes and set_contents() advance the change count, while the
 * primary selection is only recorded.
 */
#include "platform/headless/pasteboard.h"

#include <algorithm>

namespace jorvabel::platform::headless {
namespace {

std::string_view operation_name(HeadlessPasteboard::Operation op) {
  switch (op) {
    case HeadlessPasteboard::Operation::Context: return "context";
    case HeadlessPasteboard::Operation::Types: return "type list";
    case HeadlessPasteboard::Operation::Read: return "read";
    case HeadlessPasteboard::Operation::Write: return "write";
  }
  // Reached only by a value outside the enumerators; the switch has no default so that compilers
  // can warn when a new one is not handled.
  return "operation";
}

// Operation::Types, for example, gives "type list failed (test switch)".
std::string switched_off(HeadlessPasteboard::Operation op) {
  return std::string(operation_name(op)) + " failed (test switch)";
}

}  // namespace

class HeadlessPasteboard::Context : public common::TypedPasteboardContext {
 public:
  explicit Context(std::shared_ptr<State> state) : state_(std::move(state)) {}

  // Has no failure switch, so the count stays readable while other operations fail.
  PasteboardResult<std::uint64_t> change_count() override {
    std::lock_guard lock(state_->mutex);
    return state_->change_count;
  }

  PasteboardResult<std::vector<std::string>> types() override {
    std::lock_guard lock(state_->mutex);
    if (state_->failing.contains(Operation::Types)) return std::unexpected(switched_off(Operation::Types));
    std::vector<std::string> out;
    // Keeps the order of the contents and any duplicate types.
    for (const common::TypedData& t : state_->contents) out.push_back(t.type);
    return out;
  }

  PasteboardResult<Bytes> read_raw(std::string_view type, std::size_t max_bytes) override {
    std::lock_guard lock(state_->mutex);
    return read_locked(type, max_bytes);
  }

  PasteboardResult<void> write(const std::vector<PasteboardContent>& contents) override {
    std::lock_guard lock(state_->mutex);
    // Tested before anything is stored: a failed write keeps the old contents, the last write and
    // the count.
    if (state_->failing.contains(Operation::Write)) return std::unexpected(switched_off(Operation::Write));
    // The contents hold the typed form that reads search, while last_write keeps what the caller
    // passed.
    state_->contents = common::typed_contents(contents);
    state_->last_write = contents;
    ++state_->change_count;
    return {};
  }

  // Shares the Write switch with write(), but touches neither the contents nor the change count,
  // so reads never see the primary selection.
  PasteboardResult<void> write_primary(const std::vector<PasteboardContent>& contents) override {
    std::lock_guard lock(state_->mutex);
    if (state_->failing.contains(Operation::Write)) return std::unexpected(switched_off(Operation::Write));
    state_->last_primary = contents;
    return {};
  }

 private:
  // The caller must hold the State's mutex; this method takes no lock and reads and changes shared
  // data.
  PasteboardResult<Bytes> read_locked(std::string_view type, std::size_t max_bytes) {
    if (state_->failing.contains(Operation::Read)) return std::unexpected(switched_off(Operation::Read));
    // A switched-off type fails with the same text as a general read failure, even when the
    // clipboard holds no such type.
    if (state_->failing_types.contains(std::string(type))) return std::unexpected(switched_off(Operation::Read));
    // With duplicate types, the first entry answers.
    auto it = std::find_if(state_->contents.begin(), state_->contents.end(),
                           [&](const common::TypedData& t) { return t.type == type; });
    if (it == state_->contents.end()) return std::unexpected("no data of type " + std::string(type));
    // Logged only once the data is found, so failed reads and absent types leave no trace.
    state_->read_log.emplace_back(type);
    // One byte past the limit is kept so that the caller can tell cut data from data that just
    // fits: with a limit of 10, 25 stored bytes give 11 and 10 give 10. kUnbounded is handled
    // apart, so nothing is added to it.
    const std::size_t keep = max_bytes == kUnbounded ? it->data.size() : std::min(it->data.size(), max_bytes + 1);
    return Bytes(it->data.begin(), it->data.begin() + static_cast<std::ptrdiff_t>(keep));
  }

  std::shared_ptr<State> state_;
};

HeadlessPasteboard::HeadlessPasteboard() : state_(std::make_shared<State>()) {}

void HeadlessPasteboard::set_contents(std::vector<common::TypedData> contents) {
  std::lock_guard lock(state_->mutex);
  state_->contents = std::move(contents);
  // Counts as a change even if the new contents equal the old. last_write stays, since no context
  // wrote this.
  ++state_->change_count;
}

// Any value is accepted, also a lower one, and later changes count on from it: after 41, the next
// write gives 42.
void HeadlessPasteboard::set_change_count(std::uint64_t count) {
  std::lock_guard lock(state_->mutex);
  state_->change_count = count;
}

void HeadlessPasteboard::set_failing(Operation operation, bool failing) {
  std::lock_guard lock(state_->mutex);
  if (failing) {
    state_->failing.insert(operation);
  } else {
    state_->failing.erase(operation);
  }
}

// Independent of set_failing(): the type stays switched off when the contents are replaced or the
// Read switch is cleared.
void HeadlessPasteboard::fail_read_of(std::string type, bool failing) {
  std::lock_guard lock(state_->mutex);
  if (failing) {
    state_->failing_types.insert(std::move(type));
  } else {
    state_->failing_types.erase(type);
  }
}

std::vector<common::TypedData> HeadlessPasteboard::contents() const {
  std::lock_guard lock(state_->mutex);
  return state_->contents;
}

std::uint64_t HeadlessPasteboard::change_count_now() const {
  std::lock_guard lock(state_->mutex);
  return state_->change_count;
}

std::optional<std::vector<PasteboardContent>> HeadlessPasteboard::last_write() const {
  std::lock_guard lock(state_->mutex);
  return state_->last_write;
}

std::optional<std::vector<PasteboardContent>> HeadlessPasteboard::last_primary() const {
  std::lock_guard lock(state_->mutex);
  return state_->last_primary;
}

std::vector<std::string> HeadlessPasteboard::read_log() const {
  std::lock_guard lock(state_->mutex);
  return state_->read_log;
}

PasteboardResult<std::shared_ptr<PasteboardContext>> HeadlessPasteboard::open() {
  {
    std::lock_guard lock(state_->mutex);
    // Stops new contexts only; those already open keep working.
    if (state_->failing.contains(Operation::Context)) return std::unexpected(switched_off(Operation::Context));
  }
  return std::shared_ptr<PasteboardContext>(std::make_shared<Context>(state_));
}

}  // namespace jorvabel::platform::headless
