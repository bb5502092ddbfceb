// SPDX-License-Identifier: MIT
#include "GapBuffer.h"

#include <algorithm>
#include <cstring>

namespace
{

// The room a gap is given when it is made: an eighth of the text, so that a new buffer is needed
// only after that much more has been typed or pasted, and at least enough for a few lines.
constexpr qsizetype kSmallestGap = 256;

qsizetype roomFor(qsizetype textSize)
{
    return std::max(kSmallestGap, textSize / 8);
}

void copyUnits(QChar *to, const QChar *from, qsizetype length)
{
    if (length > 0)
        std::memmove(to, from, std::size_t(length) * sizeof(QChar));
}

} // namespace

QString GapBuffer::mid(qsizetype position, qsizetype length) const
{
    QString part(length, Qt::Uninitialized);
    const qsizetype before = std::clamp<qsizetype>(m_gapStart - position, 0, length);
    copyUnits(part.data(), m_units.data() + position, before);
    copyUnits(part.data() + before, m_units.data() + m_gapEnd + (position + before - m_gapStart),
              length - before);
    return part;
}

void GapBuffer::copyTo(QChar *to) const
{
    copyUnits(to, m_units.data(), m_gapStart);
    copyUnits(to + m_gapStart, m_units.data() + m_gapEnd, qsizetype(m_units.size()) - m_gapEnd);
}

void GapBuffer::assign(QStringView text)
{
    std::vector<QChar> units(std::size_t(text.size() + roomFor(text.size())));
    copyUnits(units.data(), text.data(), text.size());
    m_units = std::move(units);
    m_gapStart = text.size();
    m_gapEnd = qsizetype(m_units.size());
}

void GapBuffer::moveGap(qsizetype position)
{
    if (position < m_gapStart) {
        // The text between the place and the gap goes to the gap's far end.
        const qsizetype moved = m_gapStart - position;
        copyUnits(m_units.data() + m_gapEnd - moved, m_units.data() + position, moved);
        m_gapStart -= moved;
        m_gapEnd -= moved;
    } else if (position > m_gapStart) {
        const qsizetype moved = position - m_gapStart;
        copyUnits(m_units.data() + m_gapStart, m_units.data() + m_gapEnd, moved);
        m_gapStart += moved;
        m_gapEnd += moved;
    }
}

void GapBuffer::widenGap(qsizetype length)
{
    const qsizetype textSize = size();
    const qsizetype after = qsizetype(m_units.size()) - m_gapEnd;
    const qsizetype gap = length + roomFor(textSize + length);
    std::vector<QChar> units(std::size_t(textSize + gap));
    copyUnits(units.data(), m_units.data(), m_gapStart);
    copyUnits(units.data() + m_gapStart + gap, m_units.data() + m_gapEnd, after);
    m_units = std::move(units);
    m_gapEnd = m_gapStart + gap;
}

void GapBuffer::replace(qsizetype position, qsizetype length, QStringView text)
{
    moveGap(position);
    m_gapEnd += length; // the removed part joins the gap
    if (gapLength() < text.size())
        widenGap(text.size());
    copyUnits(m_units.data() + m_gapStart, text.data(), text.size());
    m_gapStart += text.size();
}
