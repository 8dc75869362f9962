/*
 * Hands addresses and paths to the user's default application through GIO. Both public methods end
 * in launch, which turns GIO's error into an AppError; settings addresses and relative paths are
 * turned away before that.
 */
#include "platform/linux/gio_opener.h"

#include <gio/gio.h>

#include <string>

#include "platform/common/system_settings_address.h"

namespace jorvabel::platform::linux_desktop {
namespace {

error::Result<void> launch(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
  // The message is copied here because g_error_free releases it below.
  std::string text = error ? error->message : "no application can open " + uri;
  if (error) g_error_free(error);
  return std::unexpected(error::AppError::platform(text));
}

}  // namespace

error::Result<void> GioOpener::open_url(std::string_view address) {
  if (common::is_system_settings_address(address)) return std::unexpected(common::refuse_system_settings(address));
  return launch(std::string(address));
}

error::Result<void> GioOpener::open_path(const std::filesystem::path& path) {
  if (!path.is_absolute()) return std::unexpected(error::AppError::platform("not an absolute path: " + path.string()));
  GFile* file = g_file_new_for_path(path.c_str());
  char* uri = g_file_get_uri(file);
  std::string text = uri;
  g_free(uri);
  g_object_unref(file);
  return launch(text);
}

}  // namespace jorvabel::platform::linux_desktop
