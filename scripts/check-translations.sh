#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a text the program shows has no finished English translation: lupdate reads the
# sources again into a copy of translations/pinlet_en.ts, and any text it finds new (unfinished),
# gone from the sources (vanished) or left untranslated is named. With --update it writes what it
# found into translations/pinlet_en.ts itself, for a translator to finish.
#   scripts/check-translations.sh [--update]
# Needs lupdate (Debian: qt6-l10n-tools).
set -euo pipefail
cd "$(dirname "$0")/.."

lupdate=$(command -v lupdate-qt6 || command -v lupdate ||
    echo "$(qmake6 -query QT_INSTALL_BINS 2>/dev/null)/lupdate")
[ -x "$lupdate" ] || { echo "check-translations: lupdate is missing (qt6-l10n-tools)" >&2; exit 1; }
ts=translations/pinlet_en.ts

if [ "${1:-}" = "--update" ]; then
    exec "$lupdate" -silent -locations none -no-obsolete -target-language en src -ts "$ts"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$ts" "$work/pinlet_en.ts"
"$lupdate" -silent -locations none -target-language en src -ts "$work/pinlet_en.ts"

# Each message without a finished translation, as "context: source".
/usr/bin/python3 - "$work/pinlet_en.ts" <<'PYTHON'
import sys
import xml.etree.ElementTree as ET

problems = []
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    name = context.findtext("name")
    for message in context.iter("message"):
        translation = message.find("translation")
        kind = translation.get("type") if translation is not None else "missing"
        if kind or not (translation.text or "").strip():
            problems.append(f"{name}: {message.findtext('source')!r}: {kind or 'empty'}")
for p in problems:
    print(f"check-translations: {p}", file=sys.stderr)
sys.exit(1 if problems else 0)
PYTHON
