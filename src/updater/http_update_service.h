// The update service over HTTPS: the manifest and the package through
// updater/http_fetch.h, the signature through updater/minisign.h, the install
// through updater/linux_install.h.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "updater/update_service.h"

namespace jorvabel::updater {

inline constexpr std::uint64_t kManifestCap = 1024 * 1024;
inline constexpr std::uint64_t kPackageCap = 256 * 1024 * 1024;

struct UpdaterSettings {
  std::string endpoint;         // the manifest's address
  std::string public_key;       // Base64 of the minisign .pub file
  std::string ca_file;          // replaces the system CA store when not empty
  std::filesystem::path install_target;  // the executable an install replaces
  std::string current_version;
};

std::shared_ptr<UpdateService> make_http_update_service(UpdaterSettings settings, std::chrono::milliseconds limit);

// A builder of make_http_update_service with these settings.
UpdaterBuilder http_updater_builder(UpdaterSettings settings);

}  // namespace jorvabel::updater
