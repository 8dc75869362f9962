/*
 * Keeps the status item as plain data and lets a test play the desktop. install asks the failure
 * switch first, then checks the icons, and stores the definition last, so a refused install leaves
 * the earlier item in place; send and installed read that same definition under the mutex.
 */
#include "platform/headless/status_item.h"

#include <array>
#include <algorithm>
#include <utility>

namespace jorvabel::platform::headless {
namespace {

// What a decoder checks first: the PNG signature followed by an IHDR chunk.
bool looks_like_png(const std::vector<std::uint8_t>& bytes) {
  constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 33 bytes are the 8 of the signature plus a whole IHDR chunk: length 4, type 4, data 13,
  // checksum 4. The type therefore sits at bytes 12 to 15.
  if (bytes.size() < 33) return false;
  if (!std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) return false;
  return bytes[12] == 'I' && bytes[13] == 'H' && bytes[14] == 'D' && bytes[15] == 'R';
}

}  // namespace

error::Result<void> HeadlessStatusItem::install(StatusItemDefinition definition) {
  if (auto failed = failures_.check("install"); !failed) return failed;
  if (definition.icon_pngs.empty() || !std::all_of(definition.icon_pngs.begin(), definition.icon_pngs.end(), looks_like_png)) {
    return std::unexpected(error::AppError::platform("failed to decode the status item icon: not a PNG image"));
  }
  std::lock_guard lock(mutex_);
  definition_ = std::move(definition);
  return {};
}

bool HeadlessStatusItem::send(const StatusItemEvent& event) {
  std::function<void(const StatusItemEvent&)> handler;
  {
    std::lock_guard lock(mutex_);
    if (!definition_ || !definition_->on_event) return false;
    // Copied so that the handler runs with the mutex free: one that calls installed or install
    // would otherwise deadlock.
    handler = definition_->on_event;
  }
  handler(event);
  return true;
}

std::optional<StatusItemDefinition> HeadlessStatusItem::installed() const {
  std::lock_guard lock(mutex_);
  return definition_;
}

}  // namespace jorvabel::platform::headless
