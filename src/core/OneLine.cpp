// SPDX-License-Identifier: MIT
#include "OneLine.h"

#include <QStringView>

QString firstLine(const QString &text)
{
    // Two searches for one character each rather than one loop over both: each is the library's
    // vectorised search, which keeps a pasted line of megabytes quick.
    qsizetype end = text.indexOf(u'\n');
    if (end < 0)
        end = text.size();
    const qsizetype carriageReturn = QStringView(text).first(end).indexOf(u'\r');
    if (carriageReturn >= 0)
        end = carriageReturn;
    return end == text.size() ? text : text.first(end);
}
