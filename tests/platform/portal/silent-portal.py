#!/usr/bin/python3
"""Owns the desktop portal's name on the session bus and never answers a call:
a portal that has hung. Writes "owned" to the file given once the name is
owned, then "call <interface>.<member>" for every call it leaves unanswered.

    silent-portal.py REPORT_FILE
"""
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

NAME = "org.freedesktop.portal.Desktop"


def report(line):
    with open(sys.argv[1], "a") as out:
        out.write(line + "\n")


def swallow(_bus, message):
    if message.get_type() == 1 and message.get_destination() == NAME:  # a method call
        report(f"call {message.get_interface()}.{message.get_member()}")
        return dbus.lowlevel.HANDLER_RESULT_HANDLED
    return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    bus.add_message_filter(swallow)
    if bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        sys.exit(f"{NAME} is owned already")
    report("owned")
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
