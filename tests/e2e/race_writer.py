#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Another program writing the settings file as a sync tool does, a new file renamed over the old
one, every few milliseconds while the note is used.

race_writer.py FILE STOPFILE   writes until STOPFILE exists; prints the last value it wrote

Each write sets colorM to the next number and adds a key of its own, [sync] vN=N, so that a
write the note undid would be missing for good. The writer itself never undoes the note: it
swaps its file in with RENAME_EXCHANGE and, when what it swapped out is not what it read, writes
again on top of that with its own keys merged back in. (The note's own swap leaves a moment in
which the file lacks the writer's last key; a writer that reads then and merges nothing would
drop it itself.)
"""
import ctypes
import os
import re
import sys
import time

RENAME_EXCHANGE = 2
AT_FDCWD = -100
libc = ctypes.CDLL(None, use_errno=True)


def exchange(a, b):
    if libc.renameat2(AT_FDCWD, a.encode(), AT_FDCWD, b.encode(), RENAME_EXCHANGE) != 0:
        raise OSError(ctypes.get_errno(), os.strerror(ctypes.get_errno()))


def with_value(content, n):
    text = content.decode("utf-8")
    if re.search(r"(?m)^colorM=", text):
        text = re.sub(r"(?m)^colorM=.*$", "colorM=%d" % n, text)
    else:
        text = re.sub(r"(?m)^\[edit\]$", "[edit]\ncolorM=%d" % n, text, count=1)
    if "[sync]" not in text:
        text += "[sync]\n"
    text = text.replace("[sync]\n", "[sync]\nv%d=%d\n" % (n, n), 1)
    return text.encode("utf-8")


def with_own_keys(content, ours):
    text = content.decode("utf-8")
    own = re.findall(r"(?m)^v\d+=\d+$", ours.decode("utf-8"))
    missing = [line for line in own if not re.search(r"(?m)^" + line + "$", text)]
    if missing:
        if "[sync]" not in text:
            text += "[sync]\n"
        text = text.replace("[sync]\n", "[sync]\n" + "".join(m + "\n" for m in missing), 1)
    return text.encode("utf-8")


def main():
    path, stop = sys.argv[1], sys.argv[2]
    temp = path + ".sync"
    n = 0
    while not os.path.exists(stop):
        n += 1
        with open(path, "rb") as f:
            base = f.read()
        expected = base  # what stands at the path, as far as the writer knows
        while True:
            ours = with_value(base, n)
            with open(temp, "wb") as f:
                f.write(ours)
            exchange(temp, path)
            with open(temp, "rb") as f:
                swapped = f.read()
            if swapped == expected:
                break
            # The note wrote meanwhile: its write is kept, and the writer's put on top of it, its
            # own keys merged back in as a careful sync tool does.
            base = with_own_keys(swapped, ours)
            expected = ours
        os.unlink(temp)
        time.sleep(0.003)
    print(n)


main()
