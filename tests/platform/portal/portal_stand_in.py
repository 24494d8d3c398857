"""What the tests' stand-ins for the desktop portal share: the record of the
calls they get, one line each, in $PORTAL_TEST_DIR/calls; a session that
records its closing; and serving one object under a name on the session bus.
"""
import os

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PROPERTIES = "org.freedesktop.DBus.Properties"
KEYBOARD = 1

test_dir = os.environ["PORTAL_TEST_DIR"]


def record(line):
    with open(os.path.join(test_dir, "calls"), "a", encoding="utf-8") as f:
        f.write(line + "\n")


def session_class(interface):
    """A session on the interface: closing it records "Close" and drops it
    from the sessions of the object that made it."""

    class Session(dbus.service.Object):
        def __init__(self, bus, path, owner):
            super().__init__(bus, path)
            self.path = path
            self.owner = owner

        @dbus.service.method(interface, in_signature="", out_signature="")
        def Close(self):
            record("Close")
            self.owner.sessions.pop(self.path, None)
            self.remove_from_connection()

    return Session


def serve(name, make_object, when_named=lambda: None):
    """Serves make_object(bus) under the name until the process is stopped."""
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    served = make_object(bus)
    bus_name = dbus.service.BusName(name, bus, do_not_queue=True)
    when_named()
    GLib.MainLoop().run()
    del bus_name, served
