#include "TextChange.h"

#include <algorithm>

TextChange textChange(const QString &before, const QString &after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    const QChar *old = before.constData();
    const QChar *now = after.constData();

    qsizetype start = std::mismatch(old, old + shorter, now).first - old;
    // A pair whose low halves differ changed as a whole.
    if (start > 0 && start < shorter && old[start - 1].isHighSurrogate())
        --start;

    // The common end may not reach into the common start.
    const qsizetype room = shorter - start;
    const auto oldEnd = std::make_reverse_iterator(old + before.size());
    const auto nowEnd = std::make_reverse_iterator(now + after.size());
    qsizetype end = std::mismatch(oldEnd, oldEnd + room, nowEnd).first - oldEnd;
    if (end > 0 && end < room && old[before.size() - end].isLowSurrogate())
        --end;

    return TextChange{start, before.size() - start - end, after.size() - start - end};
}
