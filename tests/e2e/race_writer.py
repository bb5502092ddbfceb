#!/usr/bin/python3
"""Another program writing the settings file as a sync tool does, a new file renamed over the old
one, every few milliseconds while the note is used.

race_writer.py FILE STOPFILE   writes until STOPFILE exists; prints the last value it wrote

Each write sets colorM to the next number and adds a key of its own, [sync] vN=N, so that a
write the note undid would be missing for good. The writer itself never undoes the note: it
swaps its file in with RENAME_EXCHANGE and, when what it swapped out is not what it read, writes
again on top of that.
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


def main():
    path, stop = sys.argv[1], sys.argv[2]
    temp = path + ".sync"
    n = 0
    while not os.path.exists(stop):
        n += 1
        with open(path, "rb") as f:
            seen = f.read()
        while True:
            ours = with_value(seen, n)
            with open(temp, "wb") as f:
                f.write(ours)
            exchange(temp, path)
            with open(temp, "rb") as f:
                swapped = f.read()
            if swapped == seen:
                break
            seen = swapped  # the note wrote meanwhile: its write is kept
        os.unlink(temp)
        time.sleep(0.003)
    print(n)


main()
