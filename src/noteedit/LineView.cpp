// SPDX-License-Identifier: MIT
#include "LineView.h"

#include <QFontMetricsF>
#include <QTextOption>

namespace
{

// Moves a position that falls between the two halves of a surrogate pair back onto the high half,
// so that no cut splits one character in two. With a pair at indices 4 and 5, position 5 becomes
// 4, while 4 and 6 stay as they are. Position 0 and the end are never moved.
qsizetype offSurrogatePair(const EditableLine &text, qsizetype position)
{
    if (position > 0 && position < text.size() && text.at(position).isLowSurrogate())
        return position - 1;
    return position;
}

// What is drawn for text[from, to): control characters show as blanks, not as boxes.
QString shownPart(const EditableLine &text, qsizetype from, qsizetype to)
{
    QString part = text.mid(from, to - from);
    // Each character is replaced in place, so the part keeps its length and index i in it is still
    // text[from + i]. The tab keeps its own glyph.
    for (QChar &c : part) {
        if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return part;
}

// Lays the string out as a single unwrapped line with its trailing spaces counted, so lineAt(0)
// always exists. Without IncludeTrailingSpaces, spaces typed before the caret at the end would add
// no width.
void layOutOneLine(QTextLayout &layout)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

} // namespace

LineView::LineView() = default;
LineView::~LineView() = default;

void LineView::setFont(const QFont &font)
{
    m_font = font;
    // Zero makes charactersForWidth measure the new font the next time it is asked.
    m_averageCharWidth = 0;
    invalidate();
}

void LineView::setWidth(qreal width)
{
    // An unchanged width keeps the layout.
    if (width != m_width) {
        m_width = width;
        invalidate();
    }
}

qsizetype LineView::charactersForWidth() const
{
    // The average is at least 1 px, so the division below never divides by zero.
    if (m_averageCharWidth <= 0)
        m_averageCharWidth = std::max<qreal>(1, QFontMetricsF(m_font).averageCharWidth());
    // Twice as many average characters as fill the width, plus 16, so the first guess usually
    // covers narrow letters too. For example, a width of 300 with an average of 6 px gives 50 * 2
    // + 16 = 116. A width of zero or less still gives 16.
    return qsizetype(std::max<qreal>(m_width, 0) / m_averageCharWidth) * 2 + 16;
}

qreal LineView::widthUpTo(const EditableLine &text, qsizetype from, qsizetype to,
                          const QString &tail, qreal limit) const
{
    // Each pass measures a prefix twice as long as the last. A range of millions of characters
    // that is too wide therefore costs only about one width's worth of layout.
    for (qsizetype length = charactersForWidth();; length *= 2) {
        const qsizetype end = offSurrogatePair(text, std::min(to, from + length));
        const bool whole = end >= to;
        // The tail follows the range's end, so it is added only once the whole range is measured.
        QTextLayout layout(shownPart(text, from, end) + (whole ? tail : QString()), m_font);
        layOutOneLine(layout);
        const qreal width = layout.lineAt(0).naturalTextWidth();
        // Once a prefix is wider than limit, its width is returned as is: the caller only asks
        // whether the range exceeds limit.
        if (whole || width > limit)
            return width;
    }
}

qsizetype LineView::firstFittingStart(const EditableLine &text, qsizetype end,
                                      const QString &tail) const
{
    // Lays out a growing suffix ending at end, doubling its length while it still fits, until it
    // either reaches the text's start or becomes too wide.
    for (qsizetype length = charactersForWidth();; length *= 2) {
        const qsizetype from = offSurrogatePair(text, std::max<qsizetype>(0, end - length));
        QTextLayout layout(shownPart(text, from, end) + tail, m_font);
        layOutOneLine(layout);
        const QTextLine line = layout.lineAt(0);
        const qreal width = line.naturalTextWidth();
        if (width <= m_width) {
            if (from == 0)
                return 0;
            continue; // more text before it may still fit
        }
        // The first character that lies wholly inside the last m_width pixels.
        const qreal cut = width - m_width;
        int inside = line.xToCursor(cut, QTextLine::CursorBetweenCharacters);
        // xToCursor may give the position just left of cut. Stepping on keeps a partly cut
        // character out.
        if (line.cursorToX(inside) < cut)
            inside = layout.nextCursorPosition(inside);
        // If the tail alone is wider than the view, inside can point into the tail. The start is
        // then kept at end.
        return std::min(end, from + inside);
    }
}

void LineView::keepVisible(const EditableLine &text, qsizetype cursor,
                           const QString &preeditBeforeCaret)
{
    const qsizetype before = m_start;
    // After an edit, the stored start may lie past a shorter text or inside a surrogate pair.
    m_start = offSurrogatePair(text, std::min(m_start, text.size()));
    if (text.size() == 0 && preeditBeforeCaret.isEmpty()) {
        // an empty line starts at the start, without measuring
    } else if (cursor < m_start) {
        // If the caret is left of the view, it becomes the first visible character.
        m_start = cursor;
    } else if (m_width > 0 &&
               widthUpTo(text, m_start, cursor, preeditBeforeCaret, m_width) > m_width) {
        // The smallest start from which the caret and the composed text fit, so the view scrolls
        // as little as possible.
        m_start = firstFittingStart(text, cursor, preeditBeforeCaret);
    }
    // Text deleted at the end, or a wider view: fill the room at the right with text before.
    if (m_start > 0 && m_width > 0 && preeditBeforeCaret.isEmpty() &&
        widthUpTo(text, m_start, text.size(), QString(), m_width) <= m_width)
        m_start = std::min(cursor, firstFittingStart(text, text.size(), QString()));
    // The layout depends on the start, so it is rebuilt only when the start moved.
    if (m_start != before)
        invalidate();
}

const QTextLayout &LineView::layout(const EditableLine &text, qsizetype cursor,
                                    const QString &preedit,
                                    const QList<QTextLayout::FormatRange> &preeditFormats)
{
    // The cached layout is returned until invalidate drops it.
    if (m_layout)
        return *m_layout;
    m_start = offSurrogatePair(text, std::min(m_start, text.size()));
    for (qsizetype length = charactersForWidth();; length *= 2) {
        const qsizetype end = offSurrogatePair(text, std::min(text.size(), m_start + length));
        m_layout = std::make_unique<QTextLayout>(shownPart(text, m_start, end), m_font);
        // The composition is added only when the caret lies within the laid-out part. The input
        // method's formats count from the composition's start, so they are shifted to the caret's
        // index in the layout.
        if (!preedit.isEmpty() && cursor >= m_start && cursor <= end) {
            m_layout->setPreeditArea(int(cursor - m_start), preedit);
            QList<QTextLayout::FormatRange> formats = preeditFormats;
            for (QTextLayout::FormatRange &range : formats)
                range.start += int(cursor - m_start);
            m_layout->setFormats(formats);
        }
        layOutOneLine(*m_layout);
        // Stops when the text is exhausted or the line overflows the width. With a width of 0, any
        // non-empty text stops after the first pass.
        if (end >= text.size() || m_layout->lineAt(0).naturalTextWidth() > m_width) {
            // The composition is not counted, so NoteEdit can clamp text positions to what is laid
            // out.
            m_laidOutLength = end - m_start;
            return *m_layout;
        }
    }
}
