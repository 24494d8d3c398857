#!/usr/bin/python3
"""Identifiers typed by the real scan, with the simulated reader, on a headless
sway whose input method is fcitx5 (input-method-v2, Pinyin on), into a GTK 3
window: the program's keys come from its virtual keyboard, the window hands
them to fcitx5. Every identifier arrives exactly, fcitx5 is in the same state
after each card as before it, and "n i space" from a person's keyboard still
composes 你.

IM_TOOLKIT names how the window reaches fcitx5: gtk3 through fcitx5's GTK
module (D-Bus), gtk3-text-input through the compositor (text-input-v3, fcitx5
holding the keyboard grab of input-method-v2).

Run under a private headless sway and a private session bus:
    with-sway.sh dbus-run-session --config-file=session-bus.conf -- input_method_typing_sway.py
Environment: IM_TOOLKIT, SCAN_PATH, TRELMO_SIM_PATH, USER_KEYBOARD_PATH.
Every wait is for a state, with a deadline."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import dbus

TOOLKIT = os.environ["IM_TOOLKIT"]
SCAN = os.environ["SCAN_PATH"]
TRELMO_SIM = os.environ["TRELMO_SIM_PATH"]
USER_KEYBOARD = os.environ["USER_KEYBOARD_PATH"]
RECEIVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "text-receiver.py")
DEADLINE = 60

# The window's GTK module, and how fcitx5 shows the window's input context focused.
PATHS = {"gtk3": ("fcitx", r"program:text-receiver frontend:dbus .*focus:1"),
         "gtk3-text-input": ("wayland", r"frontend:wayland_v2 .*focus:1")}
IM_MODULE, FOCUSED = PATHS[TOOLKIT]

# Evdev key codes of the "us" keyboard the person types on.
KEYS = {"n": 49, "i": 23, "space": 57}


def eventually(predicate, what, deadline=DEADLINE):
    """The predicate's first true value, looked at again and again until the
    deadline; what is waited for may be a function, to tell the state at the end."""
    end = time.monotonic() + deadline
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + (what() if callable(what) else what))
        time.sleep(0.02)


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def sway_tree():
    return json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], capture_output=True, text=True, check=True).stdout)


def windows(node=None):
    node = node or sway_tree()
    if node.get("type") in ("con", "floating_con") and node.get("name") is not None and not node.get("nodes"):
        yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from windows(child)


def focused_window():
    return next((w["name"] for w in windows() if w.get("focused")), None)


class UserKeyboard:
    """A person's keyboard: a virtual keyboard of its own, not the program's."""

    def __init__(self):
        self.process = subprocess.Popen([USER_KEYBOARD], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            raise AssertionError("the user's keyboard did not start")

    def type(self, *names):
        self.process.stdin.write(" ".join(str(KEYS[n]) for n in names) + "\n")
        self.process.stdin.flush()
        if self.process.stdout.readline().strip() != "done":
            raise AssertionError("the user's keyboard did not type")

    def close(self):
        self.process.stdin.close()
        self.process.wait()


class Fcitx5:
    """fcitx5 as the compositor's input method, the US layout and Pinyin in its one group."""
    composing = "pinyin"

    def __init__(self, home):
        config = os.path.join(home, ".config", "fcitx5")
        os.makedirs(config)
        with open(os.path.join(config, "profile"), "w") as f:
            f.write("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=pinyin\n\n"
                    "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                    "[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n[GroupOrder]\n0=Default\n")
        self.process = subprocess.Popen(["fcitx5", "--disable=all", "--enable=pinyin,dbus,dbusfrontend,keyboard,"
                                         "wayland,waylandim,punctuation"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.bus = dbus.SessionBus()
        # Asked only once its name is owned: a call would have the bus start another fcitx5.
        eventually(lambda: self.bus.name_has_owner("org.fcitx.Fcitx5"), "fcitx5 on the session bus")
        # Its Wayland frontend has an input context once the compositor took it as its input method.
        eventually(lambda: "frontend:wayland_v2" in self.debug_info(), "fcitx5 as the compositor's input method")

    def controller(self):
        return dbus.Interface(self.bus.get_object("org.fcitx.Fcitx5", "/controller"), "org.fcitx.Fcitx.Controller1")

    def debug_info(self):
        return str(self.controller().DebugInfo())

    def state(self):
        controller = self.controller()
        return int(controller.State()), str(controller.CurrentInputMethod())

    def stop(self):
        self.process.terminate()
        self.process.wait()


class InputMethodTypingOnSway(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="im-sway-")
        os.environ.update({"HOME": cls.home, "XDG_CONFIG_HOME": os.path.join(cls.home, ".config"),
                           "XDG_CACHE_HOME": os.path.join(cls.home, ".cache"),
                           "XDG_DATA_HOME": os.path.join(cls.home, ".local", "share"),
                           "GTK_IM_MODULE": IM_MODULE, "QT_IM_MODULE": "fcitx", "NO_AT_BRIDGE": "1"})
        os.environ.pop("QT_QPA_PLATFORM", None)
        # Without a keyboard the seat gives no window the focus.
        cls.user = UserKeyboard()
        cls.fcitx5 = Fcitx5(cls.home)
        cls.work = os.path.join(cls.home, "work")
        os.mkdir(cls.work)
        cls.env = dict(os.environ, KAVINDO_SYSTEM_DIR=cls.work, KAVINDO_DATA_DIR=cls.work, TRELMO_SIM_DIR=cls.work)
        with open(os.path.join(cls.work, "DozeVO.Ini"), "w") as f:
            f.write("[AUTOINPUT]\nAutoStartInput=1\nIDType=1\nAutoAddEnter=1\n")
        cls.scan = subprocess.Popen([SCAN], env=cls.env, cwd=cls.work,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        eventually(lambda: "RWD_Open" in cls.trelmo("log"), "the reader opened")
        # With no tray to hide in, the program's window stays and takes the
        # focus when it comes: the operator's window is opened after it.
        eventually(lambda: any(w["name"] == "Kavindo" for w in windows()), "the program's window")
        cls.received = os.path.join(cls.work, "received.txt")
        cls.receiver = subprocess.Popen(["/usr/bin/python3", RECEIVER, "gtk3", cls.received],
                                        env=dict(os.environ, GDK_BACKEND="wayland"), stderr=subprocess.DEVNULL)
        eventually(lambda: os.path.exists(cls.received), "the receiving window")

    @classmethod
    def tearDownClass(cls):
        for process in (cls.scan, cls.receiver):
            process.terminate()
            process.wait()
        cls.fcitx5.stop()
        cls.user.close()
        shutil.rmtree(cls.home, ignore_errors=True)

    @classmethod
    def trelmo(cls, *args):
        return subprocess.run([TRELMO_SIM, *args], env=cls.env, capture_output=True, text=True, check=True).stdout

    def focus_receiver(self):
        def served():
            if focused_window() != "text-receiver":
                subprocess.run(["swaymsg", "-q", '[title="^text-receiver$"] focus'])
            return focused_window() == "text-receiver" and re.search(FOCUSED, self.fcitx5.debug_info())
        eventually(served, lambda: f"fcitx5 to serve the window, focused {focused_window()}: "
                   f"{self.fcitx5.debug_info()}")

    def probe(self):
        """n i space, as a person types it: 你 where Pinyin composes."""
        self.focus_receiver()
        expected = read(self.received) + "你"
        self.user.type("n", "i", "space")
        eventually(lambda: read(self.received) == expected, lambda: f"the probe to give {expected!r}, "
                   f"has {read(self.received)!r}, fcitx5 {self.fcitx5.state()}")

    def test_staff_numbers_with_pinyin_on(self):
        self.focus_receiver()
        self.fcitx5.controller().SetCurrentIM(self.fcitx5.composing)
        eventually(lambda: self.fcitx5.state() == (2, self.fcitx5.composing), "Pinyin on")
        for serial, outid in [("1A2B3C01", "s2023-01"), ("1A2B3C02", "A1B2C3D4"), ("1A2B3C03", "Zhang3-x9")]:
            with self.subTest(identifier=outid):
                self.probe()
                state = self.fcitx5.state()
                before = read(self.received)
                self.trelmo("place", "--serial", serial, "--customer", "1001", "--card", "42", "--outid", outid)
                eventually(lambda: read(self.received).startswith(before + outid + "\n"),
                           lambda: f"{outid!r} and Enter, has {read(self.received)[len(before):]!r}")
                eventually(lambda: self.fcitx5.state() == state,
                           lambda: f"fcitx5 back in {state}, is {self.fcitx5.state()}")
                self.trelmo("remove")
                self.probe()
                self.assertEqual(read(self.received), before + outid + "\n你")


if __name__ == "__main__":
    unittest.main(verbosity=2)
