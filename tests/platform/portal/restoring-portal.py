#!/usr/bin/env python3
"""A stand-in for the desktop portal of a release that remembers approvals.

Debian 12's xdg-desktop-portal offers version 1 of the RemoteDesktop
interface, which cannot restore a session: a remote desktop there is approved
at every start. Later releases offer version 2, where a session asked for with
persist_mode 2 is started without the dialog when SelectDevices brings the
restore token of the last start, and every start hands out the next token. This
stand-in speaks that version of the interface on the session bus, under the
portal's own name, so the program's side of it can be tried. It records every
call in $PORTAL_TEST_DIR/calls, one line each, and hands out random tokens,
each good for one start.
"""
import uuid

import dbus
import dbus.service
from gi.repository import GLib

from portal_stand_in import KEYBOARD, PROPERTIES, record, serve, session_class

PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
REMOTE_DESKTOP = "org.freedesktop.portal.RemoteDesktop"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class Session(session_class(SESSION)):
    token = None


class Portal(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.bus = bus
        self.sessions = {}
        self.tokens = set()

    def respond(self, sender, options, results):
        path = f"/org/freedesktop/portal/desktop/request/{sender[1:].replace('.', '_')}/{options['handle_token']}"
        request = Request(self.bus, path)

        def send():
            request.Response(dbus.UInt32(0), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False

        GLib.idle_add(send)
        return dbus.ObjectPath(path)

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"AvailableDeviceTypes": dbus.UInt32(KEYBOARD), "version": dbus.UInt32(2)}

    @dbus.service.method(REMOTE_DESKTOP, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender):
        record("CreateSession")
        path = f"/org/freedesktop/portal/desktop/session/{sender[1:].replace('.', '_')}/{options['session_handle_token']}"
        self.sessions[path] = Session(self.bus, path, self)
        return self.respond(sender, options, {"session_handle": dbus.String(path)})

    @dbus.service.method(REMOTE_DESKTOP, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def SelectDevices(self, session, options, sender):
        token = str(options.get("restore_token", ""))
        record(f"SelectDevices types={int(options.get('types', 0))} "
               f"persist_mode={int(options.get('persist_mode', 0))} restore_token={token or 'none'}")
        self.sessions[str(session)].token = token
        return self.respond(sender, options, {})

    @dbus.service.method(REMOTE_DESKTOP, in_signature="osa{sv}", out_signature="o", sender_keyword="sender")
    def Start(self, session, parent_window, options, sender):
        token = self.sessions[str(session)].token
        restored = token in self.tokens
        self.tokens.discard(token)
        record("Start restored" if restored else "Start dialog")
        next_token = str(uuid.uuid4())
        self.tokens.add(next_token)
        record(f"Token {next_token}")
        return self.respond(sender, options, {"devices": dbus.UInt32(KEYBOARD), "persist_mode": dbus.UInt32(2),
                                              "restore_token": dbus.String(next_token)})

    @dbus.service.method(REMOTE_DESKTOP, in_signature="oa{sv}iu", out_signature="")
    def NotifyKeyboardKeysym(self, session, options, keysym, state):
        record(f"Keysym {int(keysym):#x} {'down' if state else 'up'}")


def main():
    serve(PORTAL, Portal)


if __name__ == "__main__":
    main()
