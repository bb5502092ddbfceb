#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A screen reader's view of the note, through AT-SPI as Orca sees it (pyatspi, system Python).

atspi_client.py FOLDER: listens for text changes and caret moves from the start; once the file
FOLDER/go exists it finds the note's edit, writes what it reads to FOLDER/ready (text, caret,
names), then records what it hears until it has heard an insertion and the caret move after it,
and writes that to FOLDER/heard, one event a line. Gives up after a minute.
"""
import json
import os
import sys

import pyatspi
from gi.repository import GLib

folder = sys.argv[1]
edit = None
heard = []


def write(name, content):
    # Written whole, then renamed: the test never reads half a file.
    path = os.path.join(folder, name)
    with open(path + ".part", "w", encoding="utf-8") as f:
        f.write(content)
    os.rename(path + ".part", path)


def find_note():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for frame in app:
            if frame is not None and frame.name == "Pinlet":
                found = pyatspi.findDescendant(
                    frame, lambda o: o.getRole() == pyatspi.ROLE_TEXT or
                    o.getRole() == pyatspi.ROLE_ENTRY)
                if found is not None:
                    return frame, found
    return None, None


def on_event(event):
    if edit is None or event.source != edit:
        return
    if event.type.startswith("object:text-changed"):
        heard.append({"type": event.type, "offset": event.detail1, "length": event.detail2,
                      "text": event.any_data})
    elif event.type.startswith("object:text-caret-moved"):
        heard.append({"type": "caret", "offset": event.detail1})
    kinds = [h["type"] for h in heard]
    if any(k.startswith("object:text-changed:insert") for k in kinds) and kinds[-1] == "caret":
        finish()


def finish():
    write("heard", "\n".join(json.dumps(h, ensure_ascii=False) for h in heard) + "\n")
    pyatspi.Registry.stop()


def poll():
    global edit
    if edit is None and os.path.exists(os.path.join(folder, "go")):
        frame, found = find_note()
        if found is not None:
            text = found.queryText()
            edit = found
            write("ready", json.dumps({
                "frame": frame.name, "description": frame.description, "name": found.name,
                "text": text.getText(0, -1), "caret": text.caretOffset,
                "count": text.characterCount}, ensure_ascii=False) + "\n")
            return False
    return True


def give_up():
    finish()
    return False


pyatspi.Registry.registerEventListener(on_event, "object:text-changed",
                                       "object:text-caret-moved")
GLib.timeout_add(20, poll)
GLib.timeout_add_seconds(60, give_up)
write("listening", "")
pyatspi.Registry.start()
