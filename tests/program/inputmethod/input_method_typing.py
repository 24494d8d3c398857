#!/usr/bin/python3
"""Identifiers typed by the real scan, with the simulated reader, into GTK 3 and
Qt 5 windows served by a real input method framework (fcitx5 with its Pinyin,
or IBus with libpinyin), with Chinese mode on and off: every identifier
arrives exactly, the framework is in the operator's mode again after each
card, and a probe typed as a keyboard would ("n i space") still composes.
A program killed in the middle of a card leaves the mode switched, and its
next start puts it back.

Run on a private X server with a window manager and a private session bus:
    with-xvfb.sh --window-manager dbus-run-session -- input_method_typing.py
Environment: IM_FRAMEWORK (fcitx5|ibus), IM_TOOLKIT (gtk3|qt5), SCAN_PATH,
TRELMO_SIM_PATH. Every wait is for a state, with a deadline."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import dbus
import Xlib.X
import Xlib.display

FRAMEWORK = os.environ["IM_FRAMEWORK"]
TOOLKIT = os.environ["IM_TOOLKIT"]
SCAN = os.environ["SCAN_PATH"]
TRELMO_SIM = os.environ["TRELMO_SIM_PATH"]
RECEIVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "text-receiver.py")
DEADLINE = 60


def eventually(predicate, what, deadline=DEADLINE):
    """The predicate's first true value, looked at again and again until the deadline."""
    end = time.monotonic() + deadline
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def active_window():
    return subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip()


def activate(window):
    """Asks the window manager to activate the window: true once it is the
    active one, false when it is not after a moment (to be asked again)."""
    subprocess.run(["xdotool", "windowactivate", window], stderr=subprocess.DEVNULL)
    try:
        eventually(lambda: active_window() == window, "", deadline=2)
        return True
    except AssertionError:
        return False


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "30", *names], check=True)


class Fcitx5:
    """fcitx5 with the US layout and Pinyin in its one group."""
    composing = "pinyin"
    passing = "keyboard-us"
    variables = {"GTK_IM_MODULE": "fcitx", "QT_IM_MODULE": "fcitx", "XMODIFIERS": "@im=fcitx"}

    def start(self, home):
        config = os.path.join(home, ".config", "fcitx5")
        os.makedirs(config)
        with open(os.path.join(config, "profile"), "w") as f:
            f.write("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=pinyin\n\n"
                    "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                    "[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n[GroupOrder]\n0=Default\n")
        self.process = subprocess.Popen(["fcitx5", "--disable=all", "--enable=pinyin,dbus,xim,dbusfrontend,keyboard,"
                                         "xcb,punctuation"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.bus = dbus.SessionBus()
        eventually(self._answers, "fcitx5 on the session bus")

    def _controller(self):
        return dbus.Interface(self.bus.get_object("org.fcitx.Fcitx5", "/controller"), "org.fcitx.Fcitx.Controller1")

    def _answers(self):
        # Asked only once its name is owned: a call would have the bus start another fcitx5.
        return self.bus.name_has_owner("org.fcitx.Fcitx5")

    def focused(self):
        # GTK names the program after its prgname, Qt after the interpreter.
        return re.search(r"program:(text-receiver|python3[.0-9]*) frontend:dbus .*focus:1",
                         self._controller().DebugInfo())

    def mode(self):
        return str(self._controller().CurrentInputMethod())

    def diagnosis(self):
        display = Xlib.display.Display()
        down = [i * 8 + b for i, byte in enumerate(display.query_keymap()) for b in range(8) if byte & (1 << b)]
        focus = display.get_input_focus().focus
        display.close()
        extra = self.framework._controller().DebugInfo() if FRAMEWORK == "fcitx5" else ""
        return f"keys down {down}, focus {focus}, mode {self.framework.mode()} {extra}"

    def set_mode(self, mode):
        self._controller().SetCurrentIM(mode)

    def stop(self):
        self.process.terminate()
        self.process.wait()


class IBus:
    """ibus-daemon with the memory configuration (its default one times out
    switching to libpinyin when headless) and no panel."""
    composing = "libpinyin"
    passing = "xkb:us::eng"
    variables = {"GTK_IM_MODULE": "ibus", "QT_IM_MODULE": "ibus", "XMODIFIERS": "@im=ibus"}

    def start(self, home):
        self.process = subprocess.Popen(["ibus-daemon", "--replace", "--panel=disable",
                                         "--config=/usr/libexec/ibus-memconf"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        bus_dir = os.path.join(home, ".config", "ibus", "bus")
        eventually(lambda: os.path.isdir(bus_dir) and os.listdir(bus_dir), "the IBus address file")
        address = eventually(self._address, "the IBus address")
        self.bus = dbus.bus.BusConnection(address)
        eventually(self._answers, "IBus on its bus")

    @staticmethod
    def _address():
        out = subprocess.run(["ibus", "address"], capture_output=True, text=True).stdout.strip()
        return out if ":" in out else None

    def _ibus(self):
        return self.bus.get_object("org.freedesktop.IBus", "/org/freedesktop/IBus")

    def _answers(self):
        try:
            self._ibus().Ping(dbus.String("ping", variant_level=1), dbus_interface="org.freedesktop.IBus")
            return True
        except dbus.DBusException:
            return False

    def focused(self):
        # IBus names no client; the probe typed before each card shows the window is served.
        return True

    def mode(self):
        try:
            engine = self._ibus().Get("org.freedesktop.IBus", "GlobalEngine",
                                      dbus_interface="org.freedesktop.DBus.Properties")
        except dbus.DBusException:
            return ""
        return str(engine[2])

    def diagnosis(self):
        display = Xlib.display.Display()
        down = [i * 8 + b for i, byte in enumerate(display.query_keymap()) for b in range(8) if byte & (1 << b)]
        focus = display.get_input_focus().focus
        display.close()
        extra = self.framework._controller().DebugInfo() if FRAMEWORK == "fcitx5" else ""
        return f"keys down {down}, focus {focus}, mode {self.framework.mode()} {extra}"

    def set_mode(self, mode):
        self._ibus().SetGlobalEngine(mode, dbus_interface="org.freedesktop.IBus")

    def stop(self):
        self.process.terminate()
        self.process.wait()


class InputMethodTyping(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="im-typing-")
        os.environ.update({"HOME": cls.home, "XDG_CONFIG_HOME": os.path.join(cls.home, ".config"),
                           "XDG_CACHE_HOME": os.path.join(cls.home, ".cache"),
                           "XDG_DATA_HOME": os.path.join(cls.home, ".local", "share")})
        cls.framework = {"fcitx5": Fcitx5, "ibus": IBus}[FRAMEWORK]()
        os.environ.update(cls.framework.variables)
        cls.framework.start(cls.home)
        # A tray host, as on a desktop: the program's main window, started
        # hidden (MinMain), then never takes the focus from the operator's window.
        cls.tray = subprocess.Popen(["trayer"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        display = Xlib.display.Display()
        tray = display.intern_atom("_NET_SYSTEM_TRAY_S0")
        eventually(lambda: display.get_selection_owner(tray) != Xlib.X.NONE, "the tray host")
        display.close()

    @classmethod
    def tearDownClass(cls):
        cls.tray.terminate()
        cls.tray.wait()
        cls.framework.stop()
        shutil.rmtree(cls.home, ignore_errors=True)

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="im-card-", dir=self.home)
        self.runtime = os.path.join(self.work, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.env = dict(os.environ, KAVINDO_SYSTEM_DIR=self.work, KAVINDO_DATA_DIR=self.work, TRELMO_SIM_DIR=self.work,
                        XDG_RUNTIME_DIR=self.runtime)
        self.received = os.path.join(self.work, "received.txt")
        self.receiver = subprocess.Popen(["/usr/bin/python3", RECEIVER, TOOLKIT, self.received],
                                         stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop_receiver)
        self.scan = None
        eventually(lambda: os.path.exists(self.received), "the receiving window")
        self.focus_receiver()

    def tearDown(self):
        if self.scan and self.scan.poll() is None:
            self.scan.kill()
            self.scan.wait()
        self.set_caps_lock(False)

    def stop_receiver(self):
        self.receiver.terminate()
        self.receiver.wait()

    def focus_receiver(self):
        window = eventually(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^text-receiver$"],
                                                   capture_output=True, text=True).stdout.split(),
                            "the receiving window mapped")[0]

        def served():
            # Activated again while the framework has not seen it focused: Qt
            # makes its input context only a while after the window has the focus.
            if not activate(window):
                return False
            try:
                eventually(lambda: self.framework.focused() and active_window() == window, "", deadline=2)
                return True
            except AssertionError:
                # A focus the toolkit took before its input context was made
                # is not told again: out and in once more.
                subprocess.run(["xdotool", "windowminimize", window], stderr=subprocess.DEVNULL)
                try:
                    eventually(lambda: active_window() != window, "", deadline=2)
                except AssertionError:
                    pass
                return False
        eventually(served, f"the framework to serve the window {window}, active {active_window()}: "
                   f"{self.diagnosis()}")

    @staticmethod
    def caps_lock_on():
        return "Caps Lock:   on" in subprocess.run(["xset", "q"], capture_output=True, text=True).stdout

    def set_caps_lock(self, on):
        if self.caps_lock_on() != on:
            key("Caps_Lock")
            eventually(lambda: self.caps_lock_on() == on, f"Caps Lock {on}")

    def start_scan(self, id_type):
        with open(os.path.join(self.work, "DozeVO.Ini"), "w") as f:
            f.write(f"[AUTOINPUT]\nAutoStartInput=1\nIDType={id_type}\nAutoAddEnter=1\nMinMain=TRUE\n")
        self.scan = subprocess.Popen([SCAN], env=self.env, cwd=self.work,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        eventually(lambda: "RWD_Open" in self.trelmo("log"), "the reader opened")
        self.focus_receiver()

    def trelmo(self, *args):
        return subprocess.run([TRELMO_SIM, *args], env=self.env, capture_output=True, text=True, check=True).stdout

    def diagnosis(self):
        display = Xlib.display.Display()
        down = [i * 8 + b for i, byte in enumerate(display.query_keymap()) for b in range(8) if byte & (1 << b)]
        focus = display.get_input_focus().focus
        display.close()
        extra = self.framework._controller().DebugInfo() if FRAMEWORK == "fcitx5" else ""
        return f"keys down {down}, focus {focus}, mode {self.framework.mode()} {extra}"

    def set_mode(self, mode):
        """The operator's mode, set once the window has the focus: fcitx5 keeps
        one per window, and Qt makes its window's input context late."""
        self.framework.set_mode(mode)
        eventually(lambda: self.framework.mode() == mode, "the operator's mode")

    def probe(self, composing):
        """n i space, as the keyboard types it: 你 where Pinyin composes, else the letters."""
        self.focus_receiver()
        before = read(self.received)
        key("n", "i", "space")
        expected = before + ("你" if composing else "ni ")
        eventually(lambda: read(self.received) == expected, f"the probe to give {expected!r}, "
                   f"has {read(self.received)!r} {self.diagnosis()}")

    def place(self, serial, **fields):
        args = ["place", "--serial", serial, "--customer", "1001", "--card", "42"]
        for name, value in fields.items():
            args += ["--" + name, value]
        self.trelmo(*args)

    def type_cards(self, composing, id_type, cards, caps_lock=False):
        mode = self.framework.composing if composing else self.framework.passing
        self.start_scan(id_type)
        self.set_mode(mode)
        for serial, fields, expected in cards:
            with self.subTest(composing=composing, identifier=expected):
                self.probe(composing)
                before = read(self.received)
                # Only while the card is typed: with Caps Lock on, libpinyin passes letters.
                self.set_caps_lock(caps_lock)
                self.place(serial, **fields)
                eventually(lambda: read(self.received).startswith(before + expected + "\n"),
                           f"{expected!r} and Enter, has {read(self.received)[len(before):]!r}")
                self.set_caps_lock(False)
                eventually(lambda: self.framework.mode() == mode, f"the mode {mode} back, is {self.framework.mode()}")
                self.trelmo("remove")
                self.probe(composing)
                self.assertEqual(read(self.received), before + expected + "\n" + ("你" if composing else "ni "))

    STAFF_NUMBERS = [("1A2B3C01", {"outid": "s2023-01"}, "s2023-01"),
                     ("1A2B3C02", {"outid": "A1B2C3D4"}, "A1B2C3D4"),
                     ("1A2B3C03", {"outid": "Zhang3-x9"}, "Zhang3-x9")]

    def test_staff_numbers_with_pinyin_on(self):
        self.type_cards(True, 1, self.STAFF_NUMBERS)

    def test_staff_numbers_with_pinyin_off(self):
        self.type_cards(False, 1, self.STAFF_NUMBERS)

    def test_hex_serials_with_pinyin_on(self):
        self.type_cards(True, 6, [("A1B2C3D4", {}, "A1B2C3D4"), ("00E0F1AB", {}, "00E0F1AB")])

    def test_chinese_name_with_pinyin_on(self):
        self.type_cards(True, 7, [("1A2B3C04", {"name": "张三"}, "张三")])

    def test_caps_lock_on_with_pinyin_on(self):
        self.type_cards(True, 1, [("1A2B3C05", {"outid": "Ab-1z"}, "Ab-1z")], caps_lock=True)

    @unittest.skipUnless(FRAMEWORK == "fcitx5", "IBus drops a composition when its engine is switched")
    def test_an_open_composition_is_committed_first(self):
        self.start_scan(1)
        self.set_mode(self.framework.composing)
        self.probe(True)
        key("n", "i", "h")
        self.place("1A2B3C08", outid="s2023-01")
        eventually(lambda: read(self.received) == "你nihs2023-01\n", f"the composition and the identifier, has "
                   f"{read(self.received)!r}")
        eventually(lambda: self.framework.mode() == self.framework.composing, "Pinyin back")

    def test_check_names_the_framework_and_its_mode(self):
        self.start_scan(1)
        self.set_mode(self.framework.composing)
        check = subprocess.run([SCAN, "--check"], env=self.env, cwd=self.work, capture_output=True, text=True).stdout
        self.assertIn(f"input method: {FRAMEWORK} (answers; composing now: {self.framework.composing})", check)

    def test_killed_mid_card_puts_the_mode_back_at_next_start(self):
        mode = self.framework.composing
        self.start_scan(1)
        self.set_mode(mode)
        self.probe(True)
        switched = os.path.join(self.runtime, "kavindo-input-method")
        self.place("1A2B3C06", outid="abcdefghijklmnopqrst")
        eventually(lambda: os.path.exists(switched) and self.framework.mode() == self.framework.passing,
                   "the switch for the card")
        self.scan.kill()
        self.scan.wait()
        # Whatever key the killed program held down goes up, as when a keyboard is unplugged.
        subprocess.run(["xdotool", "keyup", *"abcdefghijklmnopqrst"], check=True)
        self.assertEqual(self.framework.mode(), self.framework.passing)
        self.trelmo("remove")
        self.start_scan(1)
        eventually(lambda: self.framework.mode() == mode and not os.path.exists(switched), "the mode put back")
        key("Return")
        self.probe(True)

    def test_terminated_mid_card_puts_the_mode_back(self):
        mode = self.framework.composing
        self.start_scan(1)
        self.set_mode(mode)
        self.probe(True)
        self.place("1A2B3C07", outid="ABCDEFGHIJKLMNOPQRST")
        eventually(lambda: self.framework.mode() == self.framework.passing, "the switch for the card")
        self.scan.send_signal(signal.SIGTERM)
        self.assertEqual(self.scan.wait(timeout=DEADLINE), 0)
        self.assertEqual(self.framework.mode(), mode)
        self.assertFalse(os.path.exists(os.path.join(self.runtime, "kavindo-input-method")))
        key("Return")
        self.probe(True)


class UncontrolledInputMethod(unittest.TestCase):
    """The session names a framework that does not answer: an identifier with
    letters is refused with a notice in the log, digits alone are typed."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="im-refused-")
        self.runtime = os.path.join(self.work, "runtime")
        os.mkdir(self.runtime, 0o700)
        with open(os.path.join(self.work, "DozeVO.Ini"), "w") as f:
            f.write("[AUTOINPUT]\nAutoStartInput=1\nIDType=1\nAutoAddEnter=1\nMinMain=TRUE\n")
        self.env = dict(os.environ, KAVINDO_SYSTEM_DIR=self.work, KAVINDO_DATA_DIR=self.work, TRELMO_SIM_DIR=self.work,
                        XDG_RUNTIME_DIR=self.runtime, GTK_IM_MODULE="fcitx", QT_IM_MODULE="fcitx")
        self.received = os.path.join(self.work, "received.txt")
        self.receiver = subprocess.Popen(["/usr/bin/python3", RECEIVER, "gtk3", self.received],
                                         env=dict(os.environ, GTK_IM_MODULE="gtk-im-context-simple"))
        eventually(lambda: os.path.exists(self.received), "the receiving window")
        self.scan = subprocess.Popen([SCAN], env=self.env, cwd=self.work)
        eventually(lambda: "RWD_Open" in self.trelmo("log"), "the reader opened")
        window = eventually(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^text-receiver$"],
                                                   capture_output=True, text=True).stdout.split(), "the window")[0]
        eventually(lambda: activate(window), "the window active")

    def tearDown(self):
        self.scan.kill()
        self.scan.wait()
        self.receiver.terminate()
        self.receiver.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def trelmo(self, *args):
        return subprocess.run([TRELMO_SIM, *args], env=self.env, capture_output=True, text=True, check=True).stdout

    def test_letters_refused_digits_typed(self):
        log = os.path.join(self.work, "Log", "ZodoREZO.log")
        self.trelmo("place", "--serial", "1A2B3C09", "--customer", "1001", "--card", "42", "--outid", "s2023-01")
        eventually(lambda: "输入法 fcitx 可能会把字母组成汉字" in read(log), "the refusal in the log")
        self.trelmo("remove")
        self.trelmo("place", "--serial", "1A2B3C10", "--customer", "1001", "--card", "42", "--outid", "2023-01")
        eventually(lambda: read(self.received) == "2023-01\n", f"the digits typed, has {read(self.received)!r}")


if FRAMEWORK == "none":
    del InputMethodTyping
else:
    del UncontrolledInputMethod


if __name__ == "__main__":
    unittest.main(verbosity=2)
