// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// A text held with a gap of free room at the place of the last edit, so that an edit costs what
// it inserts and removes plus the distance from the last one, never the length of the text: typing
// in one place into a line of megabytes moves nothing. The buffer is its own and never shared, so
// that no edit has to copy it first.
class GapBuffer
{
public:
    qsizetype size() const { return qsizetype(m_units.size()) - gapLength(); }
    QChar at(qsizetype position) const
    {
        return m_units[std::size_t(position < m_gapStart ? position : position + gapLength())];
    }
    // The code units [position, position + length), both within the text.
    QString mid(qsizetype position, qsizetype length) const;
    // Copies the whole text to where to points, which has room for size() code units.
    void copyTo(QChar *to) const;

    // Holds text instead, with a gap at its end.
    void assign(QStringView text);
    // Puts text in place of the length code units at position.
    void replace(qsizetype position, qsizetype length, QStringView text);

private:
    qsizetype gapLength() const { return m_gapEnd - m_gapStart; }
    void moveGap(qsizetype position);
    // Makes the gap at least length long, with room to spare for the edits that follow.
    void widenGap(qsizetype length);

    std::vector<QChar> m_units; // the text before the gap, the gap, the text after it
    qsizetype m_gapStart = 0;
    qsizetype m_gapEnd = 0;
};
