"""Clicks and screenshots on an X display, through libX11 and its test extension (libXtst), as a user's mouse."""

import ctypes
import hashlib
import struct
import time
import zlib

_x11 = ctypes.CDLL("libX11.so.6")
_xtst = ctypes.CDLL("libXtst.so.6")

_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XGetImage.restype = ctypes.c_void_p
_x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                           ctypes.c_ulong, ctypes.c_int]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                            ctypes.POINTER(ctypes.c_uint)]
_x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

ALL_PLANES, Z_PIXMAP = 0xFFFFFFFF, 2
IS_VIEWABLE = 2


class _XImage(ctypes.Structure):
    """The leading members of Xlib's XImage."""

    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class _XWindowAttributes(ctypes.Structure):
    """Xlib's XWindowAttributes."""

    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class Screen:
    """The screen of a 24-bit X server, such as Xvfb's."""

    def __init__(self, display, width, height):
        self._display = _x11.XOpenDisplay(display.encode())
        if not self._display:
            raise RuntimeError(f"Cannot open the display {display}.")
        self._root = _x11.XDefaultRootWindow(self._display)
        self.width, self.height = width, height

    def shown_windows(self):
        """The windows on the screen that are mapped and at least 100 x 100, as (width, height); there is no window
        manager, so an app's windows are the root's children."""
        root, parent, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
        children = ctypes.POINTER(ctypes.c_ulong)()
        if not _x11.XQueryTree(self._display, self._root, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return []
        shown = []
        for i in range(count.value):
            attributes = _XWindowAttributes()
            if (_x11.XGetWindowAttributes(self._display, children[i], ctypes.byref(attributes))
                    and attributes.map_state == IS_VIEWABLE and min(attributes.width, attributes.height) >= 100):
                shown.append((attributes.width, attributes.height))
        if children:
            _x11.XFree(ctypes.cast(children, ctypes.c_void_p))
        return shown

    def press(self, button=1):
        """A click where the pointer is, held as long as a hand holds it, without the moment that `click` waits for
        controls that show as the pointer moves."""
        for pressed in (1, 0):
            _xtst.XTestFakeButtonEvent(self._display, button, pressed, 0)
            _x11.XSync(self._display, 0)
            time.sleep(0.05)

    def point(self, x, y):
        _xtst.XTestFakeMotionEvent(self._display, -1, x, y, 0)
        _x11.XSync(self._display, 0)

    def click(self, x, y, button=1):
        """Points first and waits a moment, so that controls that show while the pointer moves are there."""
        self.point(x, y)
        time.sleep(0.5)
        for pressed in (1, 0):
            _xtst.XTestFakeButtonEvent(self._display, button, pressed, 0)
            _x11.XSync(self._display, 0)
            time.sleep(0.05)

    def pixel(self, x, y):
        """The colour at a point of the screen, as (red, green, blue)."""
        image = _x11.XGetImage(self._display, self._root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
        fields = _XImage.from_address(image)
        blue, green, red = ctypes.string_at(fields.data, 3)
        _x11.XFree(fields.data)
        _x11.XFree(image)
        return red, green, blue

    def digest(self):
        """A digest of what the screen shows, to tell a moving picture from a frozen one."""
        image = _x11.XGetImage(self._display, self._root, 0, 0, self.width, self.height, ALL_PLANES, Z_PIXMAP)
        fields = _XImage.from_address(image)
        raw = ctypes.string_at(fields.data, fields.bytes_per_line * fields.height)
        _x11.XFree(fields.data)
        _x11.XFree(image)
        return hashlib.sha256(raw).hexdigest()

    def screenshot(self, path):
        """Saves the screen as a PNG file."""
        image = _x11.XGetImage(self._display, self._root, 0, 0, self.width, self.height, ALL_PLANES, Z_PIXMAP)
        fields = _XImage.from_address(image)
        width, height, stride = fields.width, fields.height, fields.bytes_per_line
        raw = ctypes.string_at(fields.data, stride * height)
        _x11.XFree(fields.data)
        _x11.XFree(image)
        rows = []
        for y in range(height):
            line = raw[y * stride:][:4 * width]  # blue, green, red, unused
            row = bytearray(3 * width)
            row[0::3], row[1::3], row[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(b"\0" + row)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
        with open(path, "wb") as file:
            file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 3))
                       + chunk(b"IEND", b""))
