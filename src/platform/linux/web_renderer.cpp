/*
 * Decides through the process environment: the variable is set to "1" when either the X server's
 * DRI3 extension or a render node is missing.
 */
#include "platform/linux/web_renderer.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib.h>

#include <filesystem>

namespace jorvabel::platform::linux_desktop {
namespace {

constexpr const char* kDisableDmabuf = "WEBKIT_DISABLE_DMABUF_RENDERER";

bool has_render_node() {
  std::error_code error;
  // With the error_code overload a missing /dev/dri gives an empty loop, hence false, and no
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

bool server_shares_buffers() {
  GdkDisplay* display = gdk_display_get_default();
  // The DRI3 question only applies to X11; other displays pass.
  if (!display || !GDK_IS_X11_DISPLAY(display)) return true;
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(gdk_x11_display_get_xdisplay(display), "DRI3", &opcode, &event, &error);
}

}  // namespace

void choose_web_renderer() {
  // Any value counts as a choice, even an empty one.
  if (g_getenv(kDisableDmabuf)) return;
  if (!server_shares_buffers() || !has_render_node()) g_setenv(kDisableDmabuf, "1", TRUE);
}

}  // namespace jorvabel::platform::linux_desktop
