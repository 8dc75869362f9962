/*
 * Holds one process-wide path in a function-local static. It is written without a lock and handed
 * out by reference, so the capture must be over before another thread reads it.
 */
#include "runtime/executable_path.h"

#include <system_error>

namespace jorvabel::runtime {
namespace {

std::optional<std::filesystem::path>& stored() {
  static std::optional<std::filesystem::path> path;
  return path;
}

}  // namespace

void capture_executable_path(std::string_view argv0) {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && path.is_absolute()) {
    stored() = std::move(path);
    return;
  }
  // A bare name was looked up through PATH; joined to a working directory of /tmp, "tool" would
  // become the unrelated "/tmp/tool".
  if (argv0.find('/') == std::string_view::npos) {
    stored().reset();
    return;
  }
  auto absolute = std::filesystem::absolute(std::filesystem::path(argv0), ec);
  if (ec) {
    stored().reset();
  } else {
    stored() = std::move(absolute);
  }
}

const std::optional<std::filesystem::path>& executable_path() { return stored(); }

}  // namespace jorvabel::runtime
