// The update service's built-in settings: the manifest on the product
// website and the public half of the project's update-signing key. A test
// build (config/test_hooks.h) may replace the addresses, the CA store, the
// key and the install target from its environment.
#pragma once

#include <filesystem>
#include <string_view>

#include "updater/http_update_service.h"

namespace jorvabel::config {

inline constexpr std::string_view kUpdateEndpoint = "https://jorvabel.app/latest.json";
// Base64 of the two-line minisign .pub file (key id 5FB9C3BCFFB9152C).
inline constexpr std::string_view kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNUZCOUMzQkNGRkI5MTUyQwpSV1FzRmJuL3ZNTzVYMkdiaTVTR1VHbUpOdWlMVmZUdVNNcDdBZEF3enRNTER4RHFiRitlTjVMawo=";

// The settings in force: the built-in ones, `executable` as the install
// target (the path read at start-up), and the test hooks where set.
updater::UpdaterSettings updater_settings(const std::filesystem::path& executable);

}  // namespace jorvabel::config
