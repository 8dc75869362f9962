/*
 * Builds the new argument list and hands it to the page shell. A successful call does not come
 * back, so the code after it deals with failure alone.
 */
#include "runtime/restart.h"

#include <fmt/format.h>

#include "runtime/executable_path.h"
#include "runtime/identity.h"

namespace jorvabel::runtime {

std::vector<std::string> restart_arguments(const std::string& executable, const std::vector<std::string>& args) {
  std::vector<std::string> out{executable};
  // Index 0 is the old program path, replaced by `executable`: {"app", "--autostart", "-v"}
  // becomes {executable, "-v"}.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] != identity::kAutostartMarker) out.push_back(args[i]);
  }
  return out;
}

std::string restart(App& app) {
  const auto& executable = executable_path();
  if (!executable) return "cannot restart: the program's own path is not known";
  auto reason = app.platform().page_shell->restart(*executable, restart_arguments(executable->string(), app.args()));
  return fmt::format("cannot restart {}: {}", executable->string(), reason);
}

}  // namespace jorvabel::runtime
