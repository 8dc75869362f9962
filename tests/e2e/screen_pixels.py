"""The screen's pixels straight from the X server, fast enough to sample a
window's first frames every 20 ms (XGetImage through ctypes), and the
desktop's colour set the way a wallpaper setter sets it (a root pixmap named
by _XROOTPMAP_ID, which compositing managers paint behind the windows)."""

import ctypes
import ctypes.util

_x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))


class _Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


_Display = ctypes.c_void_p
_XID = ctypes.c_ulong
_x.XOpenDisplay.restype = _Display
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XCloseDisplay.argtypes = [_Display]
_x.XDefaultRootWindow.restype = _XID
_x.XDefaultRootWindow.argtypes = [_Display]
_x.XDefaultScreen.argtypes = [_Display]
_x.XDefaultDepth.argtypes = [_Display, ctypes.c_int]
_x.XGetImage.restype = ctypes.POINTER(_Image)
_x.XGetImage.argtypes = [_Display, _XID, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                         ctypes.c_int]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XCreatePixmap.restype = _XID
_x.XCreatePixmap.argtypes = [_Display, _XID, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint]
_x.XCreateGC.restype = ctypes.c_void_p
_x.XCreateGC.argtypes = [_Display, _XID, ctypes.c_ulong, ctypes.c_void_p]
_x.XSetForeground.argtypes = [_Display, ctypes.c_void_p, ctypes.c_ulong]
_x.XFillRectangle.argtypes = [_Display, _XID, ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint]
_x.XFreeGC.argtypes = [_Display, ctypes.c_void_p]
_x.XInternAtom.restype = _XID
_x.XInternAtom.argtypes = [_Display, ctypes.c_char_p, ctypes.c_int]
_x.XChangeProperty.argtypes = [_Display, _XID, _XID, _XID, ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_x.XSetWindowBackgroundPixmap.argtypes = [_Display, _XID, _XID]
_x.XClearWindow.argtypes = [_Display, _XID]
_x.XSetCloseDownMode.argtypes = [_Display, ctypes.c_int]
_x.XSync.argtypes = [_Display, ctypes.c_int]

_x.XGetSelectionOwner.restype = _XID
_x.XGetSelectionOwner.argtypes = [_Display, _XID]

_ZPIXMAP = 2
_RETAIN_PERMANENT = 1
_PROP_MODE_REPLACE = 0
_XA_PIXMAP = 20


class Frame:
    """A rectangle of the screen as RGB triples."""

    def __init__(self, width, height, raw, stride):
        self.width, self.height, self._raw, self._stride = width, height, raw, stride

    def pixel(self, x, y):
        at = y * self._stride + x * 4
        blue, green, red = self._raw[at], self._raw[at + 1], self._raw[at + 2]
        return red, green, blue

    def colours(self, step=4):
        """The distinct colours of a grid of pixels `step` apart."""
        return {self.pixel(x, y) for y in range(0, self.height, step) for x in range(0, self.width, step)}


class Screen:
    """One connection to the display in $DISPLAY."""

    def __init__(self):
        self._display = _x.XOpenDisplay(None)
        if not self._display:
            raise AssertionError("cannot open the X display")
        self._root = _x.XDefaultRootWindow(self._display)

    def close(self):
        _x.XCloseDisplay(self._display)

    def compositing(self):
        """Whether a compositing manager runs on the display (it owns _NET_WM_CM_S0)."""
        atom = _x.XInternAtom(self._display, b"_NET_WM_CM_S0", 0)
        return _x.XGetSelectionOwner(self._display, atom) != 0

    def grab(self, left, top, width, height):
        """The screen's pixels in the rectangle, as the user sees them (24-bit TrueColor)."""
        image = _x.XGetImage(self._display, self._root, left, top, width, height, 0xFFFFFFFF, _ZPIXMAP)
        if not image:
            raise AssertionError(f"cannot read the screen at {left},{top} {width}x{height}")
        contents = image.contents
        raw = ctypes.string_at(contents.data, contents.bytes_per_line * height)
        stride = contents.bytes_per_line
        _x.XFree(contents.data)
        _x.XFree(image)
        return Frame(width, height, raw, stride)

    def set_desktop_colour(self, rgb):
        """Paints the desktop one colour: the root's background and the _XROOTPMAP_ID pixmap a compositor
        draws behind the windows. The pixmap outlives this connection, as a wallpaper setter leaves it."""
        screen = _x.XDefaultScreen(self._display)
        pixmap = _x.XCreatePixmap(self._display, self._root, 8, 8, _x.XDefaultDepth(self._display, screen))
        gc = _x.XCreateGC(self._display, pixmap, 0, None)
        _x.XSetForeground(self._display, gc, (rgb[0] << 16) | (rgb[1] << 8) | rgb[2])
        _x.XFillRectangle(self._display, pixmap, gc, 0, 0, 8, 8)
        _x.XFreeGC(self._display, gc)
        value = ctypes.c_ulong(pixmap)
        for name in (b"_XROOTPMAP_ID", b"ESETROOT_PMAP_ID"):
            atom = _x.XInternAtom(self._display, name, 0)
            _x.XChangeProperty(self._display, self._root, atom, _XA_PIXMAP, 32, _PROP_MODE_REPLACE,
                               ctypes.byref(value), 1)
        _x.XSetWindowBackgroundPixmap(self._display, self._root, pixmap)
        _x.XClearWindow(self._display, self._root)
        _x.XSetCloseDownMode(self._display, _RETAIN_PERMANENT)
        _x.XSync(self._display, 0)

