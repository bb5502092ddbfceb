#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The note's windows as assistive tools see them, through AT-SPI (pyatspi, system Python): for
a display no X tool can reach (a Wayland compositor).

atspi_note.py press PID BUTTON  presses the push button named BUTTON in a window of PID
atspi_note.py shown PID         succeeds while the note of PID (the window holding its edit) is
                                showing
Exits 1 when the window or button is not there (or not showing), 2 when PID has no application
on the accessibility bus yet.
"""
import sys

import pyatspi


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find(root, wanted):
    return pyatspi.findDescendant(root, wanted) if root is not None else None


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    app = application(pid)
    if app is None:
        return 2
    if command == "press":
        name = sys.argv[3]
        button = find(app, lambda o: o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == name)
        if button is None:
            return 1
        button.queryAction().doAction(0)
        return 0
    if command == "shown":
        for window in app:
            if window is None:
                continue
            edit = find(window, lambda o: o.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY))
            if edit is not None:
                return 0 if window.getState().contains(pyatspi.STATE_SHOWING) else 1
        return 1
    return 3


if __name__ == "__main__":
    sys.exit(main())
