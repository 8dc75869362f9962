/* A CLIPBOARD owner for tests that offers several targets at once, which
 * xclip cannot do.
 *
 *   selection-owner [--silent] TYPE FILE [TYPE FILE ...]
 *
 * Takes the CLIPBOARD selection and serves TARGETS, TIMESTAMP and each TYPE
 * with the bytes of its FILE (INCR above 64 KiB). Prints "owned" on a line
 * of its own once it owns the selection, and exits when it loses it.
 * --silent: owns the selection but never answers a request, as a hung
 * application would. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Loads each FILE into memory, takes the CLIPBOARD selection and then answers other X clients from
   a single event loop. Small contents go out in one property; larger ones are announced first and
   then sent piece by piece, each piece triggered by the requestor deleting the last one. The
   targets array is filled before ownership is claimed and stays unchanged afterwards, so the
   transfers can point into it. The progress of piecewise sends lives in a table of eight slots
   that the loop revisits on property events. */
#define MAX_TARGETS 16
#define CHUNK (64 * 1024)

struct target {
  Atom atom;
  unsigned char* data;
  long size;
};

/* One piecewise send in progress. requestor and property together identify it when a deletion
   event arrives; target points into main's array and is not owned here. */
struct transfer {
  Window requestor;
  Atom property;
  struct target* target;
  long offset;
  int active;
};

/* Reads a whole file into a malloc'd buffer that the caller frees. An empty file still gets one
   byte of memory, so NULL stands for failure and not for emptiness. */
static unsigned char* slurp(const char* path, long* size) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  fseek(f, 0, SEEK_END);
  *size = ftell(f);
  fseek(f, 0, SEEK_SET);
  unsigned char* data = malloc(*size > 0 ? (size_t)*size : 1);
  if (data && *size > 0 && fread(data, 1, (size_t)*size, f) != (size_t)*size) {
    free(data);
    data = NULL;
  }
  fclose(f);
  return data;
}

int main(int argc, char** argv) {
  int silent = 0;
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "--silent") == 0) {
    silent = 1;
    first = 2;
  }
  if ((argc - first) % 2 != 0 || argc - first < 2 || (argc - first) / 2 > MAX_TARGETS) {
    fprintf(stderr, "usage: selection-owner [--silent] TYPE FILE [TYPE FILE ...]\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "selection-owner: cannot open display\n");
    return 1;
  }
  struct target targets[MAX_TARGETS];
  int count = 0;
  for (int i = first; i < argc; i += 2, ++count) {
    targets[count].atom = XInternAtom(dpy, argv[i], False);
    targets[count].data = slurp(argv[i + 1], &targets[count].size);
    if (!targets[count].data) {
      fprintf(stderr, "selection-owner: cannot read %s\n", argv[i + 1]);
      return 1;
    }
  }
  Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  Atom targets_atom = XInternAtom(dpy, "TARGETS", False);
  Atom timestamp_atom = XInternAtom(dpy, "TIMESTAMP", False);
  Atom incr = XInternAtom(dpy, "INCR", False);
  Window win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  /* Must come before the property change below, or its PropertyNotify would not be delivered and
     the wait for it would never end. */
  XSelectInput(dpy, win, PropertyChangeMask);

  /* A server time for the ownership: that of a property change. */
  XEvent ev;
  XChangeProperty(dpy, win, XA_WM_NAME, XA_STRING, 8, PropModeReplace, (unsigned char*)"owner", 5);
  do XNextEvent(dpy, &ev);
  while (ev.type != PropertyNotify);
  Time owned_at = ev.xproperty.time;
  XSetSelectionOwner(dpy, clipboard, win, owned_at);
  /* The query is a round trip, so the server has handled the claim by the time "owned" is printed. */
  if (XGetSelectionOwner(dpy, clipboard) != win) {
    fprintf(stderr, "selection-owner: could not own CLIPBOARD\n");
    return 1;
  }
  printf("owned\n");
  /* Standard output is usually a pipe here, hence block-buffered; without the flush a parent
     waiting for the line would not see it. */
  fflush(stdout);

  struct transfer transfers[8];
  memset(transfers, 0, sizeof transfers);
  for (;;) {
    XNextEvent(dpy, &ev);
    if (ev.type == SelectionClear) {
      for (int i = 0; i < count; ++i) free(targets[i].data);
      XCloseDisplay(dpy);
      return 0;
    }
    /* A deletion by the requestor asks for the next piece. With 150000 bytes the pieces are 65536,
       65536 and 18928, then an empty one, which tells the requestor the data is complete and frees
       the slot. */
    if (ev.type == PropertyNotify && ev.xproperty.state == PropertyDelete) {
      for (int i = 0; i < 8; ++i) {
        struct transfer* t = &transfers[i];
        if (!t->active || t->requestor != ev.xproperty.window || t->property != ev.xproperty.atom) continue;
        long piece = t->target->size - t->offset;
        if (piece > CHUNK) piece = CHUNK;
        XChangeProperty(dpy, t->requestor, t->property, t->target->atom, 8, PropModeReplace,
                        t->target->data + t->offset, (int)piece);
        t->offset += piece;
        if (piece == 0) t->active = 0;
        XFlush(dpy);
      }
      continue;
    }
    /* SelectionClear was handled above, so a silent owner still exits when another client takes
       over. */
    if (ev.type != SelectionRequest || silent) continue;
    XSelectionRequestEvent* req = &ev.xselectionrequest;
    XSelectionEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.type = SelectionNotify;
    reply.requestor = req->requestor;
    reply.selection = req->selection;
    reply.target = req->target;
    reply.time = req->time;
    reply.property = None;
    /* A requestor may leave the property out; the target's name then serves as the property. */
    Atom property = req->property == None ? req->target : req->property;
    if (req->target == targets_atom) {
      /* Xlib takes format 32 data as an array of long, even where long has 64 bits. */
      long atoms[MAX_TARGETS + 2];
      atoms[0] = (long)targets_atom;
      atoms[1] = (long)timestamp_atom;
      for (int i = 0; i < count; ++i) atoms[i + 2] = (long)targets[i].atom;
      XChangeProperty(dpy, req->requestor, property, XA_ATOM, 32, PropModeReplace, (unsigned char*)atoms, count + 2);
      reply.property = property;
    } else if (req->target == timestamp_atom) {
      long t = (long)owned_at;
      XChangeProperty(dpy, req->requestor, property, XA_INTEGER, 32, PropModeReplace, (unsigned char*)&t, 1);
      reply.property = property;
    } else {
      for (int i = 0; i < count; ++i) {
        if (targets[i].atom != req->target) continue;
        if (targets[i].size > CHUNK) {
          for (int k = 0; k < 8; ++k) {
            if (transfers[k].active) continue;
            transfers[k] = (struct transfer){req->requestor, property, &targets[i], 0, 1};
            break;
          }
          /* Asks for the requestor's property events before the INCR announcement is written, so
             that the deletion which starts the transfer cannot be missed. */
          XSelectInput(dpy, req->requestor, PropertyChangeMask);
          long size = targets[i].size;
          XChangeProperty(dpy, req->requestor, property, incr, 32, PropModeReplace, (unsigned char*)&size, 1);
        } else {
          XChangeProperty(dpy, req->requestor, property, targets[i].atom, 8, PropModeReplace, targets[i].data,
                          (int)targets[i].size);
        }
        reply.property = property;
        break;
      }
    }
    /* Sent for an unknown target too, with property still None, which tells the requestor it was
       refused. */
    XSendEvent(dpy, req->requestor, False, NoEventMask, (XEvent*)&reply);
    XFlush(dpy);
  }
}
