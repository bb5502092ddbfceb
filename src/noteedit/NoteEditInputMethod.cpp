// SPDX-License-Identifier: MIT
// Input methods: the text being composed is shown at the caret until it is committed, and the
// input method sees a part of the line around the caret (never all of a line of megabytes).
#include "NoteEdit.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QTextCharFormat>

#include <algorithm>

namespace
{

// How far the text that input methods see reaches on each side of the caret.
constexpr qsizetype kSurroundingReach = 512;

} // namespace

qsizetype NoteEdit::surroundingStart() const
{
    qsizetype start = std::max<qsizetype>(0, m_line.cursor() - kSurroundingReach);
    if (start > 0 && m_line.at(start).isLowSurrogate())
        --start;
    return start;
}

void NoteEdit::keepCaretVisible()
{
    const bool wholeFits =
        !m_preedit.isEmpty() && QFontMetricsF(font()).horizontalAdvance(m_preedit) < m_view.width();
    m_view.keepVisible(m_line, m_line.cursor(),
                       wholeFits ? m_preedit : m_preedit.left(m_preeditCaret));
}

void NoteEdit::commitComposition()
{
    // An input method that commits at once does it here, at the caret.
    QGuiApplication::inputMethod()->commit();
    if (m_preedit.isEmpty())
        return;
    // Others commit later, once they have heard of it over their bus, and by then the click has
    // moved the caret: the text would land where the user clicked, not where it was shown. It is
    // taken here, where it is shown, and the input method's late commit of it let pass.
    const QString composed = m_preedit;
    m_preedit.clear();
    m_preeditCaret = 0;
    m_preeditFormats.clear();
    m_view.invalidate();
    m_line.insert(composed, EditableLine::EditKind::Typing);
    m_committedAtClick = composed;
    afterChange(true);
}

bool NoteEdit::isLateCommitOfClick(const QInputMethodEvent *event)
{
    if (m_committedAtClick.isEmpty())
        return false;
    if (event->commitString().isEmpty() && event->preeditString().isEmpty())
        return false; // the composition cleared: the commit may still follow
    const bool late = event->commitString() == m_committedAtClick &&
                      event->preeditString().isEmpty() && event->replacementLength() == 0;
    m_committedAtClick.clear();
    return late;
}

void NoteEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (isLateCommitOfClick(event)) {
        event->accept();
        return;
    }
    const qsizetype windowStart = surroundingStart();
    bool changed = false;
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            const qsizetype from = m_line.cursor() + event->replacementStart();
            m_line.setSelection(from, from + event->replacementLength());
        }
        // A commit may hold line breaks (a clipboard entry, a compose sequence): the line keeps
        // what stands before the first one, as a paste does, so the note shows what it saves.
        changed = m_line.insert(event->commitString(), EditableLine::EditKind::Typing);
    }
    m_preedit = event->preeditString();
    m_preeditCaret = m_preedit.size();
    m_preeditFormats.clear();
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        switch (attribute.type) {
        case QInputMethodEvent::Cursor:
            m_preeditCaret = std::clamp<qsizetype>(attribute.start, 0, m_preedit.size());
            break;
        case QInputMethodEvent::TextFormat: {
            const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
            if (format.isValid()) {
                QTextLayout::FormatRange range;
                range.start = attribute.start;
                range.length = attribute.length;
                range.format = format;
                m_preeditFormats.append(range);
            }
            break;
        }
        case QInputMethodEvent::Selection:
            if (m_preedit.isEmpty())
                m_line.setSelection(windowStart + attribute.start,
                                    windowStart + attribute.start + attribute.length);
            break;
        default:
            break;
        }
    }
    m_view.invalidate();
    afterChange(changed);
    event->accept();
}

QVariant NoteEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const qsizetype windowStart = surroundingStart();
    const qsizetype windowEnd = std::min(m_line.size(), m_line.cursor() + kSurroundingReach);
    const auto inWindow = [&](qsizetype position) {
        return int(std::clamp(position, windowStart, windowEnd) - windowStart);
    };
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled();
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
        return caretRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return inWindow(m_line.cursor());
    case Qt::ImAnchorPosition:
        return inWindow(m_line.anchor());
    case Qt::ImSurroundingText:
        return m_line.mid(windowStart, windowEnd - windowStart);
    case Qt::ImTextBeforeCursor:
        return m_line.mid(windowStart, m_line.cursor() - windowStart);
    case Qt::ImTextAfterCursor:
        return m_line.mid(m_line.cursor(), windowEnd - m_line.cursor());
    case Qt::ImCurrentSelection: {
        // The selected part of that same text: a selection of megabytes is not copied out at
        // every move of the caret.
        const qsizetype from = std::clamp(m_line.selectionStart(), windowStart, windowEnd);
        const qsizetype to = std::clamp(m_line.selectionEnd(), windowStart, windowEnd);
        return m_line.mid(from, to - from);
    }
    case Qt::ImMaximumTextLength:
        return QVariant(); // no limit
    case Qt::ImHints:
        return int(inputMethodHints());
    case Qt::ImReadOnly:
        return false;
    default:
        return QWidget::inputMethodQuery(query);
    }
}
