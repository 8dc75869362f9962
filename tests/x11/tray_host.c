/* An XEmbed system tray for tests: owns _NET_SYSTEM_TRAY_S0, shows a strip
 * at the screen's top-right corner and embeds each icon that asks to dock
 * there, 24x24 side by side (or SIZE x SIZE with --size SIZE) on a #404040
 * strip (or #RRGGBB with --background RRGGBB). Prints "ready" once it owns
 * the selection and "docked WINDOW" for each icon, flushed. Runs until
 * killed. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kSlots = 4, kRequestDock = 0, kEmbeddedNotify = 0 };

/* An icon may be gone before its dock request is read (a tray does not
 * end for that): errors are counted, not fatal. */
static int x_errors;

static int count_error(Display *display, XErrorEvent *event) {
  (void)display;
  (void)event;
  ++x_errors;
  return 0;
}

int main(int argc, char **argv) {
  int icon_size = 24;
  unsigned long background = 0x404040;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--size") == 0) icon_size = atoi(argv[i + 1]);
    else if (strcmp(argv[i], "--background") == 0) background = strtoul(argv[i + 1], NULL, 16);
  }
  if (icon_size <= 0 || icon_size > 256) {
    fprintf(stderr, "tray-host: --size must be 1 to 256\n");
    return 1;
  }
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "tray-host: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(count_error);
  int screen = DefaultScreen(display);
  Window root = RootWindow(display, screen);
  XSetWindowAttributes attributes;
  memset(&attributes, 0, sizeof attributes);
  attributes.override_redirect = True;
  attributes.background_pixel = background;
  attributes.event_mask = SubstructureNotifyMask | StructureNotifyMask;
  int width = icon_size * kSlots;
  Window tray = XCreateWindow(display, root, DisplayWidth(display, screen) - width, 0, (unsigned)width, (unsigned)icon_size, 0,
                              CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  XMapRaised(display, tray);

  Atom orientation = XInternAtom(display, "_NET_SYSTEM_TRAY_ORIENTATION", False);
  long horizontal = 0;
  XChangeProperty(display, tray, orientation, XA_CARDINAL, 32, PropModeReplace, (unsigned char *)&horizontal, 1);

  char name[32];
  snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", screen);
  Atom selection = XInternAtom(display, name, False);
  XSetSelectionOwner(display, selection, tray, CurrentTime);
  if (XGetSelectionOwner(display, selection) != tray) {
    fprintf(stderr, "tray-host: another tray owns %s\n", name);
    return 1;
  }
  XClientMessageEvent manager;
  memset(&manager, 0, sizeof manager);
  manager.type = ClientMessage;
  manager.window = root;
  manager.message_type = XInternAtom(display, "MANAGER", False);
  manager.format = 32;
  manager.data.l[0] = CurrentTime;
  manager.data.l[1] = (long)selection;
  manager.data.l[2] = (long)tray;
  XSendEvent(display, root, False, StructureNotifyMask, (XEvent *)&manager);
  XFlush(display);
  printf("ready\n");
  fflush(stdout);

  Atom opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
  Atom xembed = XInternAtom(display, "_XEMBED", False);
  int docked = 0;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != ClientMessage || event.xclient.message_type != opcode ||
        event.xclient.data.l[1] != kRequestDock || docked == kSlots) {
      continue;
    }
    Window icon = (Window)event.xclient.data.l[2];
    /* In the save-set, the icon outlives this host: it goes back to the root
     * window instead of being destroyed with the strip. */
    XAddToSaveSet(display, icon);
    XReparentWindow(display, icon, tray, docked * icon_size, 0);
    XResizeWindow(display, icon, (unsigned)icon_size, (unsigned)icon_size);
    XClientMessageEvent notify;
    memset(&notify, 0, sizeof notify);
    notify.type = ClientMessage;
    notify.window = icon;
    notify.message_type = xembed;
    notify.format = 32;
    notify.data.l[0] = CurrentTime;
    notify.data.l[1] = kEmbeddedNotify;
    notify.data.l[3] = (long)tray;
    XSendEvent(display, icon, False, NoEventMask, (XEvent *)&notify);
    XMapWindow(display, icon);
    int errors = x_errors;
    XSync(display, False);
    if (x_errors != errors) continue;
    ++docked;
    printf("docked 0x%lx\n", icon);
    fflush(stdout);
  }
}
