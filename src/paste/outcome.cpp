/*
 * Turns paste outcomes into their command and log names through one table, and quotes the former
 * as JSON.
 */
#include "paste/outcome.h"

#include <array>

namespace jorvabel::paste {
namespace {

struct Names {
  std::string_view json;
  std::string_view debug;
};

// Indexed by the enum's value, so rows follow the order of PasteOutcome: CopiedFocusFailed is 3
// and reads the fourth row. A new outcome needs its row and a larger size.
constexpr std::array<Names, 7> kNames{{
    {"pasted", "Pasted"},
    {"copied_permission_required", "CopiedPermissionRequired"},
    {"copied_target_lost", "CopiedTargetLost"},
    {"copied_focus_failed", "CopiedFocusFailed"},
    {"copied_injection_failed", "CopiedInjectionFailed"},
    {"already_in_progress", "AlreadyInProgress"},
    {"copied_unsupported_platform", "CopiedUnsupportedPlatform"},
}};

}  // namespace

std::string_view json_name(PasteOutcome outcome) { return kNames[static_cast<std::size_t>(outcome)].json; }
std::string_view debug_name(PasteOutcome outcome) { return kNames[static_cast<std::size_t>(outcome)].debug; }

void write_json(std::string& out, PasteOutcome outcome) {
  out += '"';
  out += json_name(outcome);
  out += '"';
}

}  // namespace jorvabel::paste
