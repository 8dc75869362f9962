// The path of this program's executable, read once at start-up. Both programs
// keep it here: an installed update renames a new file over the executable,
// after which /proc/self/exe names the replaced file, so restarting and
// installing use the path as it was when the process started.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace jorvabel::runtime {

// Reads /proc/self/exe (the path as the kernel resolved it at exec). When it
// cannot be read, `argv0` is used if it names a path (holds a "/"), made
// absolute; else the path stays unknown. Call first thing in main, once.
void capture_executable_path(std::string_view argv0);

// The path captured at start-up, or none when it could not be determined
// (or capture_executable_path was never called).
const std::optional<std::filesystem::path>& executable_path();

}  // namespace jorvabel::runtime
