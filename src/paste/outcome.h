// What an automatic paste ends with. Every outcome but AlreadyInProgress
// means the clip is on the clipboard, pasted or not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace jorvabel::paste {

enum class PasteOutcome : std::uint8_t {
  Pasted,                     // the paste chord went to the target
  CopiedPermissionRequired,   // the program may not post key events
  CopiedTargetLost,           // no target, or its process is gone
  CopiedFocusFailed,          // a panel came back, or the target could not be brought or kept in front
  CopiedInjectionFailed,      // the key events could not be posted
  AlreadyInProgress,          // another paste was running; nothing was done
  CopiedUnsupportedPlatform,  // this session cannot paste into other applications
};

// "pasted", "copied_permission_required", ...: the command's answer.
std::string_view json_name(PasteOutcome outcome);
// "Pasted", "CopiedPermissionRequired", ...: the name in log lines.
std::string_view debug_name(PasteOutcome outcome);
// The JSON string of the outcome (the paste command's reply).
void write_json(std::string& out, PasteOutcome outcome);

}  // namespace jorvabel::paste
