/*
 * Asks the desktop's file manager to show a file, by a D-Bus call that blocks the caller. Without
 * a bus or a URI the result is an error; a call that fails or gets no answer in time is logged and
 * gives false. Each exit releases what was taken up to then.
 */
#include "platform/linux/dbus_file_manager.h"

#include <gio/gio.h>

#include <string>

#include "support/log.h"

namespace jorvabel::platform::linux_desktop {
namespace {

constexpr int kAnswerWaitMs = 5000;

}  // namespace

error::Result<bool> DbusFileManager::reveal(const std::filesystem::path& path) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::string text = error ? error->message : "no session bus";
    if (error) g_error_free(error);
    return std::unexpected(error::AppError::platform(text));
  }
  // The URI is made from the path's bytes as they stand.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  // A relative path ends here, since g_filename_to_uri accepts absolute paths only.
  if (uri == nullptr) {
    std::string text = error ? error->message : "path cannot be a file URI";
    if (error) g_error_free(error);
    g_object_unref(bus);
    return std::unexpected(error::AppError::platform(text));
  }
  // The ^as format reads up to a closing null pointer and copies the strings into the message, so
  // uri can be freed after the call.
  const gchar* uris[] = {uri, nullptr};
  GVariant* answer = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kAnswerWaitMs, nullptr, &error);
  g_free(uri);
  g_object_unref(bus);
  if (answer == nullptr) {
    support::log::warn("jorvabel_lib::platform::file_manager", "ShowItems failed: {}",
                       error ? error->message : "no answer");
    if (error) g_error_free(error);
    return false;
  }
  g_variant_unref(answer);
  return true;
}

}  // namespace jorvabel::platform::linux_desktop
