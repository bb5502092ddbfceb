#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Another program writing the settings file in place, as many editors and scripts do: it reads
the file, empties it and writes its new content into that same file, every few milliseconds.

in_place_writer.py FILE STOPFILE [GAP_MS]   writes until STOPFILE exists, waiting GAP_MS (0)
                                            between emptying the file and writing it; prints the
                                            last value it wrote

Each write sets colorM to the next number and adds a key of its own, [sync] vN=N, as
race_writer.py does, so that a write the note undid would be missing for good. It looks at the
file again right before it empties it and reads again when it changed. What remains is its own
doing: a rename of the note's landing between that look and the emptying is written over with
the writer's file, which holds the note's older values; the note then writes its own again.
"""
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing left in the source tree by the import below
from race_writer import stamp, with_value  # noqa: E402


def main():
    path, stop = sys.argv[1], sys.argv[2]
    gap = float(sys.argv[3]) / 1000 if len(sys.argv) > 3 else 0.0
    n = 0
    while not os.path.exists(stop):
        n += 1
        while True:
            looked = stamp(path)
            with open(path, "rb") as f:
                ours = with_value(f.read(), n)
            if stamp(path) == looked:
                break
        with open(path, "r+b") as f:
            f.truncate(0)
            f.flush()
            if gap:
                time.sleep(gap)
            f.write(ours)
        time.sleep(0.003)
    print(n)


main()
