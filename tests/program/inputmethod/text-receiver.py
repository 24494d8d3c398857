#!/usr/bin/python3
"""A window of a real toolkit that receives typed text through the session's
input method module (GTK_IM_MODULE / QT_IM_MODULE), as an operator's
application does: text-receiver.py gtk3|qt5 FILE. After every change of its
text the whole text is in FILE (replaced in one step)."""
import os
import sys


def save(path, text):
    with open(path + ".part", "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(path + ".part", path)


def run_gtk3(path):
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import GLib, Gtk
    GLib.set_prgname("text-receiver")
    window = Gtk.Window(title="text-receiver")
    window.set_default_size(400, 200)
    view = Gtk.TextView()
    window.add(view)
    buffer = view.get_buffer()
    buffer.connect("changed", lambda b: save(path, b.get_text(b.get_start_iter(), b.get_end_iter(), True)))
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    view.grab_focus()
    save(path, "")
    Gtk.main()


def run_qt5(path):
    from PyQt5.QtWidgets import QApplication, QPlainTextEdit
    app = QApplication(["text-receiver"])
    edit = QPlainTextEdit()
    edit.setWindowTitle("text-receiver")
    edit.resize(400, 200)
    edit.textChanged.connect(lambda: save(path, edit.toPlainText()))
    edit.show()
    edit.activateWindow()
    save(path, "")
    app.exec_()


if __name__ == "__main__":
    {"gtk3": run_gtk3, "qt5": run_qt5}[sys.argv[1]](sys.argv[2])
