#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Another program writing the settings file as a sync tool does, a new file renamed over the old
one, every few milliseconds while the note is used.

race_writer.py FILE STOPFILE   writes until STOPFILE exists; prints the last value it wrote, and
                               on a second line the longest time in milliseconds that a file of
                               its stood without a write of the note's (see below)

Each write sets colorM to the next number and adds a key of its own, [sync] vN=N, so that a
write the note undid would be missing for good. The writer itself never undoes the note for long:
it looks at the file again right before its swap (reading and merging again when it changed), it
swaps its file in with RENAME_EXCHANGE and, when what it swapped out is not what it read, writes
again on top of that with its own keys merged back in. Between that swap and the next one its file
lacks the note's write: an idle note that finds it holding still takes it as a change on disk, as
it would a user's. How long that lasted is what the second line says.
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


def stamp(path):
    st = os.stat(path)
    return (st.st_ino, st.st_mtime_ns, st.st_size)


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
    longest_undo = 0.0
    while not os.path.exists(stop):
        n += 1
        while True:
            looked = stamp(path)
            with open(path, "rb") as f:
                base = f.read()
            ours = with_value(base, n)
            with open(temp, "wb") as f:
                f.write(ours)
            if stamp(path) == looked:
                break
        expected = base  # what stands at the path, as far as the writer knows
        undone_since = None
        while True:
            before = time.monotonic()
            exchange(temp, path)
            if undone_since is not None:
                longest_undo = max(longest_undo, time.monotonic() - undone_since)
            with open(temp, "rb") as f:
                swapped = f.read()
            if swapped == expected:
                break
            # The note wrote meanwhile: its write is kept, and the writer's put on top of it, its
            # own keys merged back in as a careful sync tool does.
            if undone_since is None:
                undone_since = before
            base = with_own_keys(swapped, ours)
            expected = ours
            ours = with_value(base, n)
            with open(temp, "wb") as f:
                f.write(ours)
        os.unlink(temp)
        time.sleep(0.003)
    print(n)
    print(round(longest_undo * 1000))


if __name__ == "__main__":
    main()
