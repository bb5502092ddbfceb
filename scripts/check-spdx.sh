#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails on a source file that does not say its licence on its first line (after a "#!" line):
# "SPDX-License-Identifier: MIT" in the file's own comment, "// " for C++, "# " for CMake, shell
# and Python. Sources are the files git tracks: *.cpp, *.h, *.cmake, CMakeLists.txt, *.sh, *.py,
# and any other file that starts with "#!".
#   scripts/check-spdx.sh         names each file without it
#   scripts/check-spdx.sh --add   puts it into each file without it
set -euo pipefail
cd "$(dirname "$0")/.."
tag="SPDX-License-Identifier: MIT"

missing=0
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    first='' second=''
    { IFS= read -r first || true; IFS= read -r second || true; } <"$file"
    case "$file" in
    *.cpp | *.h) expected="// $tag" ;;
    *.cmake | CMakeLists.txt | */CMakeLists.txt | *.sh | *.py) expected="# $tag" ;;
    *) [[ $first == '#!'* ]] || continue; expected="# $tag" ;;
    esac
    if [[ $first == '#!'* ]]; then
        line=2 actual=$second
    else
        line=1 actual=$first
    fi
    [ "$actual" = "$expected" ] && continue
    if [ "${1:-}" = "--add" ]; then
        if [ "$line" -eq 2 ]; then
            sed -i "1a\\$expected" "$file"
        else
            sed -i "1i\\$expected" "$file"
        fi
        echo "spdx: $file"
    else
        echo "spdx: $file: line $line is not \"$expected\"" >&2
        missing=1
    fi
done < <(git ls-files -z)
exit "$missing"
