// SPDX-License-Identifier: MIT
#include "TextChange.h"

#include <cstring>

namespace
{

// Compared a block at a time with memcmp, which the C library does many bytes a step: on a line
// of megabytes the common part is nearly all of it.
constexpr qsizetype kBlock = 512;

bool sameBlock(const QChar *a, const QChar *b, qsizetype length)
{
    return std::memcmp(a, b, std::size_t(length) * sizeof(QChar)) == 0;
}

// How many code units a and b have in common at their starts, of the first n.
qsizetype commonStart(const QChar *a, const QChar *b, qsizetype n)
{
    qsizetype i = 0;
    while (i + kBlock <= n && sameBlock(a + i, b + i, kBlock))
        i += kBlock;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// How many code units the arrays ending at aEnd and bEnd have in common at their ends, of the
// last n.
qsizetype commonEnd(const QChar *aEnd, const QChar *bEnd, qsizetype n)
{
    qsizetype i = 0;
    while (i + kBlock <= n && sameBlock(aEnd - i - kBlock, bEnd - i - kBlock, kBlock))
        i += kBlock;
    while (i < n && aEnd[-i - 1] == bEnd[-i - 1])
        ++i;
    return i;
}

} // namespace

TextChange textChange(const QString &before, const QString &after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    const QChar *old = before.constData();
    const QChar *now = after.constData();

    qsizetype start = commonStart(old, now, shorter);
    // A pair whose low halves differ changed as a whole.
    if (start > 0 && start < shorter && old[start - 1].isHighSurrogate())
        --start;

    // The common end may not reach into the common start.
    const qsizetype room = shorter - start;
    qsizetype end = commonEnd(old + before.size(), now + after.size(), room);
    if (end > 0 && end < room && old[before.size() - end].isLowSurrogate())
        --end;

    return TextChange{start, before.size() - start - end, after.size() - start - end};
}
