#!/usr/bin/env python3
"""A remote desktop backend for the desktop portal, for the tests.

xdg-desktop-portal hands it the sessions of the program under test. It records
every call, one line each, in $PORTAL_TEST_DIR/calls, and answers the approval
dialog as $PORTAL_TEST_DIR/answer says: "approve", "refuse", or "hold" (no
answer until the file says otherwise). A session restored from data this
backend gave out earlier starts without asking. The keysyms it is sent go on
to the X server of $DISPLAY through XTest, the way a compositor turns them into
key presses of its own keyboard: the key that carries the keysym in the
current map, with Shift when the keysym is on its second level, and a spare key
mapped for a keysym no key carries.
"""
import ctypes
import os
import sys

import dbus
import dbus.service
from gi.repository import GLib

from portal_stand_in import KEYBOARD, PROPERTIES, record, serve, session_class, test_dir

BUS_NAME = "org.freedesktop.impl.portal.desktop.kavindotest"
REMOTE_DESKTOP = "org.freedesktop.impl.portal.RemoteDesktop"
SESSION = "org.freedesktop.impl.portal.Session"
REQUEST = "org.freedesktop.impl.portal.Request"
RESTORE_VENDOR = "kavindotest"


def answer():
    try:
        with open(os.path.join(test_dir, "answer"), encoding="utf-8") as f:
            return f.read().strip()
    except FileNotFoundError:
        return "approve"


class XKeyboard:
    NO_SYMBOL = 0
    SHIFT_L = 0xFFE1

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XkbKeycodeToKeysym.restype = ctypes.c_ulong
        self.x11.XkbKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.c_int]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        self.x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                    ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("remote-desktop-backend: no X display")
        low, high = ctypes.c_int(), ctypes.c_int()
        self.x11.XDisplayKeycodes(self.display, ctypes.byref(low), ctypes.byref(high))
        self.keycodes = range(low.value, high.value + 1)
        self.spare = [k for k in reversed(self.keycodes) if self.keysym(k, 0) == self.NO_SYMBOL][:8]
        self.next_spare = 0
        self.shift_held = False
        self.pressed_with_shift = set()

    def keysym(self, keycode, level):
        return self.x11.XkbKeycodeToKeysym(self.display, keycode, 0, level)

    def find(self, keysym):
        for level in (0, 1):
            for keycode in self.keycodes:
                if self.keysym(keycode, level) == keysym:
                    return keycode, level
        keycode = self.spare[self.next_spare % len(self.spare)]
        self.next_spare += 1
        syms = (ctypes.c_ulong * 2)(keysym, keysym)
        self.x11.XChangeKeyboardMapping(self.display, keycode, 2, syms, 1)
        self.x11.XSync(self.display, 0)
        return keycode, 0

    def fake(self, keycode, down):
        self.xtst.XTestFakeKeyEvent(self.display, keycode, 1 if down else 0, 0)

    def key(self, keysym, down):
        keycode, level = self.find(keysym)
        if keysym in (self.SHIFT_L, 0xFFE2):
            self.shift_held = down
        shift = self.x11.XKeysymToKeycode(self.display, self.SHIFT_L)
        if down and level == 1 and not self.shift_held:
            self.fake(shift, True)
            self.pressed_with_shift.add(keycode)
        self.fake(keycode, down)
        if not down and keycode in self.pressed_with_shift:
            self.pressed_with_shift.discard(keycode)
            self.fake(shift, False)
        self.x11.XFlush(self.display)


class Session(session_class(SESSION)):
    @dbus.service.signal(SESSION, signature="")
    def Closed(self):
        pass


class RemoteDesktop(dbus.service.Object):
    def __init__(self, bus, keyboard):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus = bus
        self.keyboard = keyboard
        self.sessions = {}
        self.restored = {}
        self.serial = 0

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface != REMOTE_DESKTOP:
            return {}
        return {"AvailableDeviceTypes": dbus.UInt32(KEYBOARD), "version": dbus.UInt32(2)}

    @dbus.service.method(REMOTE_DESKTOP, in_signature="oosa{sv}", out_signature="ua{sv}")
    def CreateSession(self, handle, session_handle, app_id, options):
        record("CreateSession")
        self.sessions[str(session_handle)] = Session(self.bus, str(session_handle), self)
        return dbus.UInt32(0), dbus.Dictionary({}, signature="sv")

    @dbus.service.method(REMOTE_DESKTOP, in_signature="oosa{sv}", out_signature="ua{sv}")
    def SelectDevices(self, handle, session_handle, app_id, options):
        types = int(options.get("types", 0))
        persist = int(options.get("persist_mode", 0))
        restore = options.get("restore_data")
        record(f"SelectDevices types={types} persist_mode={persist} restore_data={'yes' if restore else 'no'}")
        if restore and str(restore[0]) == RESTORE_VENDOR:
            self.restored[str(session_handle)] = True
        return dbus.UInt32(0), dbus.Dictionary({}, signature="sv")

    @dbus.service.method(REMOTE_DESKTOP, in_signature="oossa{sv}", out_signature="ua{sv}",
                         async_callbacks=("reply", "error"))
    def Start(self, handle, session_handle, app_id, parent_window, options, reply, error):
        restored = self.restored.pop(str(session_handle), False)
        record("Start restored" if restored else "Start dialog")

        def respond():
            choice = "approve" if restored else answer()
            if choice == "hold":
                return True
            if choice == "approve":
                results = {"devices": dbus.UInt32(KEYBOARD), "persist_mode": dbus.UInt32(2),
                           "restore_data": dbus.Struct((RESTORE_VENDOR, dbus.UInt32(1), dbus.String("keyboard", variant_level=1)),
                                                       signature="suv")}
                reply(dbus.UInt32(0), dbus.Dictionary(results, signature="sv"))
            else:
                reply(dbus.UInt32(1), dbus.Dictionary({}, signature="sv"))
            record(f"Answer {choice}")
            return False

        if respond():
            GLib.timeout_add(20, respond)

    @dbus.service.method(REMOTE_DESKTOP, in_signature="oa{sv}iu", out_signature="")
    def NotifyKeyboardKeysym(self, session_handle, options, keysym, state):
        if str(session_handle) not in self.sessions:
            raise dbus.exceptions.DBusException("no such session", name="org.freedesktop.DBus.Error.Failed")
        record(f"Keysym {int(keysym):#x} {'down' if state else 'up'}")
        self.keyboard.key(int(keysym), bool(state))


def main():
    keyboard = XKeyboard()
    serve(BUS_NAME, lambda bus: RemoteDesktop(bus, keyboard), when_named=lambda: record("Ready"))


if __name__ == "__main__":
    main()
