#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Where a program's memory lies under wine, by Windows module: wine maps a DLL's image as
# anonymous memory, so /proc/PID/smaps shows Qt's DLLs and the program's own file as "[anon]".
# Each mapping is given to the module whose image holds it (the load addresses from
# WINEDEBUG=+loaddll, each image's size from its PE header); the rest is the process's own
# memory: the Windows heap, thread stacks, and files wine maps itself (fonts, Unix libraries).
#   wine_modules.py FOLDER DLLS    FOLDER holds loads-NAME-RUN and smaps-NAME-RUN for the names
#                                  pinlet and bare (bench/wine_footprint.sh writes them); DLLS is
#                                  the folder of the program's DLLs (the portable zip's)
# Prints the resident KiB of each module or mapping where the two differ by 64 KiB or more (the
# mean of the runs).
import glob
import os
import re
import subprocess
import sys

WINE_DLLS = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"
image_sizes = {}


def image_size(windows_path):
    """The SizeOfImage of a module's PE header (a megabyte where the file cannot be found)."""
    name = windows_path.replace("\\", "/").rsplit("/", 1)[-1]
    # The program's folder of a run may be gone: its DLLs are the zip's; wine's own are wine's.
    path = os.path.join(sys.argv[2], name)
    if not os.path.exists(path):
        path = os.path.join(WINE_DLLS, name.lower())
    if path not in image_sizes:
        size = 1 << 20
        if os.path.exists(path):
            header = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path],
                                    capture_output=True, text=True).stdout
            found = re.search(r"SizeOfImage\s+([0-9a-fA-F]+)", header)
            if found:
                size = int(found.group(1), 16)
        image_sizes[path] = size
    return image_sizes[path]


def modules(loads):
    found = {}
    with open(loads, errors="replace") as log:
        for line in log:
            load = re.search(r'Loaded L"(.*?)" at ([0-9A-Fa-f]+): (\w+)', line)
            if load:
                path = load.group(1).replace("\\\\", "\\")
                name = path.replace("\\", "/").rsplit("/", 1)[-1].lower()
                found[name] = (int(load.group(2), 16), image_size(path))
    return found


# Wine gives each Windows thread one writable anonymous region: the stack the program's header
# reserves (2 MiB for MinGW's programs) and wine's own 1 MiB kernel stack beside it.
THREAD_REGIONS = "[anon] the threads' stack regions"
THREAD_REGION_SIZE = (2 + 1) << 20


def is_thread_region(size, permissions):
    return permissions.startswith("rw") and abs(size - THREAD_REGION_SIZE) <= 64 << 10


def resident_by_owner(loads, smaps):
    images = modules(loads)
    owners = {}
    owner = None
    with open(smaps) as maps:
        for line in maps:
            mapping = re.match(r"([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)", line)
            if mapping:
                start, end = int(mapping.group(1), 16), int(mapping.group(2), 16)
                owner = next((name for name, (base, size) in images.items()
                              if base <= start < base + size), None)
                if owner is None and not mapping.group(4) and is_thread_region(
                        end - start, mapping.group(3)):
                    owner = THREAD_REGIONS
                if owner is None:
                    owner = os.path.basename(mapping.group(4)).lower() or "[anon] outside the images"
            elif line.startswith("Rss:"):
                owners[owner] = owners.get(owner, 0) + int(line.split()[1])
    return owners


def mean_over_runs(folder, name):
    runs = sorted(glob.glob(os.path.join(folder, f"smaps-{name}-*")))
    total = {}
    for smaps in runs:
        loads = smaps.replace("smaps-", "loads-")
        for owner, kib in resident_by_owner(loads, smaps).items():
            total[owner] = total.get(owner, 0) + kib
    return {owner: kib / max(len(runs), 1) for owner, kib in total.items()}


def main():
    folder = sys.argv[1]
    pinlet = mean_over_runs(folder, "pinlet")
    bare = mean_over_runs(folder, "bare")
    rows = []
    for owner in set(pinlet) | set(bare):
        extra = pinlet.get(owner, 0) - bare.get(owner, 0)
        if abs(extra) >= 64:
            rows.append((extra, pinlet.get(owner, 0), bare.get(owner, 0), owner))
    print("%8s %8s %8s  %s" % ("extra", "Pinlet", "bare", "module or mapping"))
    for extra, p, b, owner in sorted(rows, reverse=True):
        print("%+8.0f %8.0f %8.0f  %s" % (extra, p, b, owner))


main()
