// SPDX-License-Identifier: MIT
#pragma once

#include "core/EditableLine.h"

#include <QFont>
#include <QString>
#include <QTextLayout>

#include <memory>

// The part of a one-line text that can be seen in a given width, laid out on its own. The view
// remembers its first visible character instead of a pixel offset, so that placing the caret,
// hit-testing and painting cost the same for a line of ten characters or of ten million: only as
// much text is measured as fills the width.
//
// The text is left to right; a right-to-left run is laid out correctly within what is seen.
class LineView
{
public:
    LineView();
    ~LineView();

    void setFont(const QFont &font);
    const QFont &font() const { return m_font; }
    // The width the text may take, in pixels.
    void setWidth(qreal width);
    qreal width() const { return m_width; }

    // The index of the first visible character.
    qsizetype start() const { return m_start; }

    // Scrolls as little as possible so that the caret at cursor, followed by the input method's
    // text before its own caret, is seen; and when the rest of the text leaves room at the right,
    // shows more of the text before it, as one-line edits do.
    void keepVisible(const EditableLine &text, qsizetype cursor, const QString &preeditBeforeCaret);

    // Forgets the layout; call after any change of the text or of the input method's text.
    void invalidate() { m_layout.reset(); }

    // The visible part, laid out from start(), with the input method's text at cursor. Built
    // when first asked for after a change.
    const QTextLayout &layout(const EditableLine &text, qsizetype cursor, const QString &preedit,
                              const QList<QTextLayout::FormatRange> &preeditFormats);
    // How many characters of the text the layout holds (the preedit not counted).
    qsizetype laidOutLength() const { return m_laidOutLength; }

private:
    // A first guess of how many characters fill the width.
    qsizetype charactersForWidth() const;
    // The width of text[from, to) followed by tail, or something above limit if it is wider.
    qreal widthUpTo(const EditableLine &text, qsizetype from, qsizetype to, const QString &tail,
                    qreal limit) const;
    // The smallest start from which text[start, end) followed by tail fits in the width.
    qsizetype firstFittingStart(const EditableLine &text, qsizetype end, const QString &tail) const;

    QFont m_font;
    qreal m_width = 0;
    mutable qreal m_averageCharWidth = 0; // measured when first needed: loading a font takes time
    qsizetype m_start = 0;
    std::unique_ptr<QTextLayout> m_layout;
    qsizetype m_laidOutLength = 0;
};
