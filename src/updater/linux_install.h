// Installing an update on Linux: the package is the program's executable and
// replaces the file the program was started from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "updater/update.h"

namespace jorvabel::updater {

// Checks that `package` is a 64-bit little-endian x86-64 ELF file, then
// writes it to a new file beside `target` (created exclusively,
// close-on-exec), syncs it, makes it 0755, renames it over `target` and
// syncs the folder. Any failure removes the new file and leaves `target` as
// it was. A target under /usr (not /usr/local), /bin, /sbin or /lib* belongs
// to the system's package manager and is refused before anything is written.
Outcome<void> install_executable(std::span<const std::uint8_t> package, const std::filesystem::path& target);

}  // namespace jorvabel::updater
