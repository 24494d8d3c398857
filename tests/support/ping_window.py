#!/usr/bin/python3
"""Pings an X window as a window manager does (_NET_WM_PING), one ping after
the other, until its standard input closes; then prints one line:
    answered=<n> unanswered=<n> slowest_ms=<float>
A ping's delay counts from its sending to the window's reply, less the time the
window's thread, the X server and this helper spent waiting for a processor:
on a loaded machine that is the machine's delay, not a window that holds up
its event loop. "ready" is printed once the first ping is answered.

    ping_window.py WINDOW_ID WINDOW_THREAD_ID
"""
import os
import select
import socket
import struct
import sys
import time

from Xlib import X, display, protocol

PAUSE_S = 0.02
# A ping this late counts as unanswered: the window is frozen.
GIVE_UP_S = 10.0


def queued_ms(tid):
    try:
        with open(f"/proc/{tid}/task/{tid}/schedstat") as stat:
            return int(stat.read().split()[1]) / 1e6
    except (OSError, IndexError, ValueError):
        return 0.0


def server_pid(d):
    creds = d.display.socket.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
    return struct.unpack("3i", creds)[0]


class Pinger:
    def __init__(self, window_id, window_tid):
        self.d = display.Display()
        # Replies go to the root window, for the masks toolkits differ on.
        self.d.screen().root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
        self.protocols = self.d.intern_atom("WM_PROTOCOLS")
        self.ping = self.d.intern_atom("_NET_WM_PING")
        self.window_id = window_id
        self.window = self.d.create_resource_object("window", window_id)
        self.threads = (window_tid, server_pid(self.d), os.getpid())
        self.stamp = 0
        self.stdin_open = True

    def waited(self):
        return sum(queued_ms(tid) for tid in self.threads)

    def is_reply(self, event):
        return (event.type == X.ClientMessage and event.client_type == self.protocols
                and event.data[1][0] == self.ping and event.data[1][1] == self.stamp)

    def watch_stdin(self, timeout):
        watched = [self.d.fileno()] + ([sys.stdin] if self.stdin_open else [])
        ready, _, _ = select.select(watched, [], [], timeout)
        if sys.stdin in ready and not os.read(sys.stdin.fileno(), 4096):
            self.stdin_open = False

    def send(self):
        """One ping; its delay in ms, or None when it got no answer."""
        self.stamp += 1
        event = protocol.event.ClientMessage(
            window=self.window, client_type=self.protocols,
            data=(32, [self.ping, self.stamp, self.window_id, 0, 0]))
        start, waited = time.monotonic(), self.waited()
        self.window.send_event(event, event_mask=0)
        self.d.flush()
        while time.monotonic() - start < GIVE_UP_S:
            while self.d.pending_events():
                if self.is_reply(self.d.next_event()):
                    return (time.monotonic() - start) * 1000 - (self.waited() - waited)
            self.watch_stdin(GIVE_UP_S)
        return None


def main():
    pinger = Pinger(int(sys.argv[1]), int(sys.argv[2]))
    answered = unanswered = 0
    slowest = 0.0
    while pinger.stdin_open:
        delay = pinger.send()
        if delay is None:
            unanswered += 1
            continue
        if answered == 0:
            print("ready", flush=True)
        answered += 1
        slowest = max(slowest, delay)
        if pinger.stdin_open:
            pinger.watch_stdin(PAUSE_S)
    print(f"answered={answered} unanswered={unanswered} slowest_ms={slowest:.1f}", flush=True)


if __name__ == "__main__":
    main()
