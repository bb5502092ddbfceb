#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The words of a program's windows as a screen reader reads them, through AT-SPI (pyatspi, system
Python).

atspi_texts.py PID             prints the name of every object showing in the windows of PID
                               (windows, labels, buttons), one a line; exits 2 when PID has no
                               application on the accessibility bus yet
atspi_texts.py --focus FOLDER  writes the name of each object that takes the focus (a menu item
                               walked through with the arrow keys: menus are no part of the
                               application's tree) to FOLDER/focused, one a line, as it happens;
                               FOLDER/listening once it listens; ends after a minute
"""
import os
import sys

import pyatspi
from gi.repository import GLib


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def names(node, depth=0):
    # The windows are shallow; the depth only guards against a cycle in a broken tree.
    if node is None or depth > 12:
        return
    if node.name:
        yield node.name
    for child in node:
        yield from names(child, depth + 1)


def shown(pid):
    app = application(pid)
    if app is None:
        return 2
    for window in app:
        if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
            for name in names(window):
                print(name.replace("\n", " "))
    return 0


def listen(folder):
    out = open(os.path.join(folder, "focused"), "a", encoding="utf-8")

    def on_focus(event):
        if event.detail1 == 1 and event.source is not None and event.source.name:
            out.write(event.source.name.replace("\n", " ") + "\n")
            out.flush()

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    GLib.timeout_add_seconds(60, lambda: pyatspi.Registry.stop())
    open(os.path.join(folder, "listening"), "w").close()
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(listen(sys.argv[2]) if sys.argv[1] == "--focus" else shown(int(sys.argv[1])))
