#!/usr/bin/python3
"""Sets up the framework named by IM_FRAMEWORK as the typing tests do (a
focused GTK 3 window, Chinese mode on) and runs the benchmark BENCH in it."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "program", "inputmethod"))
os.environ.setdefault("SCAN_PATH", "")
os.environ.setdefault("TRELMO_SIM_PATH", "")
os.environ.setdefault("IM_TOOLKIT", "gtk3")
import input_method_typing as desk  # noqa: E402

home = tempfile.mkdtemp(prefix="im-bench-")
os.environ.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                   "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_RUNTIME_DIR": home})
framework = {"fcitx5": desk.Fcitx5, "ibus": desk.IBus}[os.environ["IM_FRAMEWORK"]]()
os.environ.update(framework.variables)
framework.start(home)
received = os.path.join(home, "received.txt")
receiver = subprocess.Popen(["/usr/bin/python3", desk.RECEIVER, "gtk3", received])
try:
    desk.eventually(lambda: os.path.exists(received), "the window")
    window = desk.eventually(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                                     "^text-receiver$"], capture_output=True, text=True)
                             .stdout.split(), "the window mapped")[0]
    desk.eventually(lambda: desk.activate(window), "the window active")
    desk.eventually(framework.focused, "the framework to serve the window")
    framework.set_mode(framework.composing)
    desk.eventually(lambda: framework.mode() == framework.composing, "Chinese mode")
    subprocess.run([os.environ["BENCH"], "--benchmark_repetitions=3"], check=True)
finally:
    receiver.terminate()
    framework.stop()
