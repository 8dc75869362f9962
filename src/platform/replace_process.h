// Replacing this process with a new program image (execv): the restart of
// both programs. The process id, standard input, output and error stay;
// every other descriptor is closed by the exec.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace jorvabel::platform {

// Starts `executable` with `args` (args[0] included) in place of this
// process. Descriptors above standard error are marked close-on-exec first,
// so a descriptor a library opened without the flag cannot keep a lock of
// ours (or a socket) alive in the new image. Returns only when the exec
// failed, with the system's reason ("No such file or directory").
std::string replace_process(const std::filesystem::path& executable, const std::vector<std::string>& args);

}  // namespace jorvabel::platform
