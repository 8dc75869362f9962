/*
 * Chooses each update setting on its own: a non-empty hook value wins, otherwise the built-in
 * constant or the given executable path stands, so one hook can be set without the others.
 */
#include "config/updater_config.h"

#include "config/test_hooks.h"
#include "runtime/identity.h"

namespace jorvabel::config {

updater::UpdaterSettings updater_settings(const std::filesystem::path& executable) {
  const auto& hooks = test_hooks();
  updater::UpdaterSettings settings;
  settings.endpoint = hooks.update_endpoint.empty() ? std::string(kUpdateEndpoint) : hooks.update_endpoint;
  settings.public_key = hooks.update_pubkey.empty() ? std::string(kUpdatePublicKey) : hooks.update_pubkey;
  // No built-in CA file exists to fall back on here, so an empty value passes through.
  settings.ca_file = hooks.update_ca_file;
  settings.install_target = hooks.install_target.empty() ? executable : std::filesystem::path(hooks.install_target);
  settings.current_version = std::string(runtime::identity::version());
  return settings;
}

}  // namespace jorvabel::config
