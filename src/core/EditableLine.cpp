// SPDX-License-Identifier: MIT
#include "EditableLine.h"

#include "OneLine.h"

#include <QTextBoundaryFinder>

namespace
{

// Characters around a position that decide where the grapheme boundaries next to it are; more
// than any real cluster needs, few enough that a step costs nothing on a long line.
constexpr qsizetype kGraphemeReach = 32;

enum class CharClass { Blank, Punctuation, Word };

CharClass classOf(QChar c)
{
    if (c.isSpace())
        return CharClass::Blank;
    if (c.isPunct() || c.isSymbol())
        return CharClass::Punctuation;
    return CharClass::Word;
}

bool splitsSurrogatePair(const QString &text, qsizetype position)
{
    return position > 0 && position < text.size() && text[position].isLowSurrogate() &&
           text[position - 1].isHighSurrogate();
}

} // namespace

QString EditableLine::selectedText() const
{
    return m_text.mid(selectionStart(), selectionEnd() - selectionStart());
}

void EditableLine::setText(const QString &text)
{
    m_text = firstLine(text);
    m_cursor = m_anchor = m_text.size();
    m_undo.clear();
    m_redo.clear();
    m_undoBytes = m_redoBytes = 0;
    m_mayJoin = false;
}

qsizetype EditableLine::clampToText(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    return splitsSurrogatePair(m_text, position) ? position - 1 : position;
}

void EditableLine::moveCursor(qsizetype position, bool extend)
{
    m_cursor = clampToText(position);
    if (!extend)
        m_anchor = m_cursor;
    m_mayJoin = false;
}

void EditableLine::setSelection(qsizetype anchor, qsizetype cursor)
{
    m_anchor = clampToText(anchor);
    m_cursor = clampToText(cursor);
    m_mayJoin = false;
}

qsizetype EditableLine::characterBoundary(qsizetype position, bool forward) const
{
    position = clampToText(position);
    if (forward ? position >= m_text.size() : position <= 0)
        return position;
    const qsizetype start = clampToText(position - kGraphemeReach);
    const qsizetype end = std::min(m_text.size(), position + kGraphemeReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text.constData() + start,
                               end - start);
    finder.setPosition(position - start);
    const qsizetype found = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    if (found < 0)
        return forward ? end : start;
    return start + found;
}

qsizetype EditableLine::nextWord(qsizetype position) const
{
    qsizetype p = clampToText(position);
    const qsizetype n = m_text.size();
    if (p < n && classOf(m_text[p]) == CharClass::Punctuation) {
        while (p < n && classOf(m_text[p]) == CharClass::Punctuation)
            ++p;
    } else {
        while (p < n && classOf(m_text[p]) == CharClass::Word)
            ++p;
    }
    while (p < n && classOf(m_text[p]) == CharClass::Blank)
        ++p;
    return p;
}

qsizetype EditableLine::previousWord(qsizetype position) const
{
    qsizetype p = clampToText(position);
    while (p > 0 && classOf(m_text[p - 1]) == CharClass::Blank)
        --p;
    if (p > 0 && classOf(m_text[p - 1]) == CharClass::Punctuation) {
        while (p > 0 && classOf(m_text[p - 1]) == CharClass::Punctuation)
            --p;
    } else {
        while (p > 0 && classOf(m_text[p - 1]) == CharClass::Word)
            --p;
    }
    return p;
}

std::pair<qsizetype, qsizetype> EditableLine::wordAround(qsizetype position) const
{
    if (m_text.isEmpty())
        return {0, 0};
    const qsizetype at = std::min(clampToText(position), m_text.size() - 1);
    const CharClass kind = classOf(m_text[at]);
    qsizetype start = at;
    qsizetype end = at + 1;
    while (start > 0 && classOf(m_text[start - 1]) == kind)
        --start;
    while (end < m_text.size() && classOf(m_text[end]) == kind)
        ++end;
    return {start, end};
}

bool EditableLine::insert(const QString &text, EditKind kind)
{
    const QString line = firstLine(text);
    if (line.isEmpty() && !hasSelection())
        return false;
    replace(selectionStart(), selectionEnd() - selectionStart(), line, kind);
    return true;
}

bool EditableLine::replaceAll(const QString &text)
{
    const QString line = firstLine(text);
    if (line == m_text)
        return false;
    replace(0, m_text.size(), line, EditKind::Single);
    return true;
}

bool EditableLine::removeSelection()
{
    if (!hasSelection())
        return false;
    replace(selectionStart(), selectionEnd() - selectionStart(), QString(), EditKind::Single);
    return true;
}

bool EditableLine::remove(qsizetype from, qsizetype to, EditKind kind)
{
    from = clampToText(from);
    to = clampToText(to);
    if (from >= to)
        return false;
    replace(from, to - from, QString(), kind);
    return true;
}

bool EditableLine::backspace()
{
    if (hasSelection())
        return removeSelection();
    if (m_cursor == 0)
        return false;
    qsizetype from = m_cursor - 1;
    if (splitsSurrogatePair(m_text, from))
        --from;
    return remove(from, m_cursor, EditKind::Deleting);
}

bool EditableLine::deleteForward()
{
    if (hasSelection())
        return removeSelection();
    return remove(m_cursor, nextCharacter(m_cursor), EditKind::Deleting);
}

bool EditableLine::joinsLastEdit(qsizetype position, qsizetype length, const QString &text,
                                 EditKind kind) const
{
    if (!m_mayJoin || m_undo.empty() || kind == EditKind::Single || m_undo.back().kind != kind)
        return false;
    const Edit &last = m_undo.back();
    if (kind == EditKind::Typing)
        return length == 0 && position == last.position + last.inserted.size();
    // Deleting: Backspace ends where the last removal began, Delete starts there.
    return text.isEmpty() && last.inserted.isEmpty() &&
           (position + length == last.position || position == last.position);
}

qsizetype EditableLine::bytesOf(const Edit &edit)
{
    return (edit.removed.size() + edit.inserted.size()) * qsizetype(sizeof(QChar));
}

void EditableLine::keepUndoWithinBudget()
{
    while (m_undo.size() > 1 && m_undoBytes + m_redoBytes > m_undoBudget) {
        m_undoBytes -= bytesOf(m_undo.front());
        m_undo.pop_front();
    }
}

void EditableLine::replace(qsizetype position, qsizetype length, const QString &text, EditKind kind)
{
    const QString removed = m_text.mid(position, length);
    if (joinsLastEdit(position, length, text, kind)) {
        Edit &last = m_undo.back();
        if (kind == EditKind::Typing) {
            last.inserted += text;
        } else if (position == last.position) {
            last.removed += removed;
        } else {
            last.removed.prepend(removed);
            last.position = position;
        }
        m_undoBytes += (text.size() + removed.size()) * qsizetype(sizeof(QChar));
    } else {
        m_undo.push_back(Edit{position, removed, text, m_cursor, m_anchor, kind});
        m_undoBytes += bytesOf(m_undo.back());
    }
    m_redo.clear();
    m_redoBytes = 0;
    keepUndoWithinBudget();
    m_text.replace(position, length, text);
    m_cursor = m_anchor = position + text.size();
    m_mayJoin = true;
}

bool EditableLine::undo()
{
    if (m_undo.empty())
        return false;
    Edit edit = std::move(m_undo.back());
    m_undo.pop_back();
    m_undoBytes -= bytesOf(edit);
    m_redoBytes += bytesOf(edit);
    m_text.replace(edit.position, edit.inserted.size(), edit.removed);
    m_cursor = edit.cursorBefore;
    m_anchor = edit.anchorBefore;
    m_redo.push_back(std::move(edit));
    m_mayJoin = false;
    return true;
}

bool EditableLine::redo()
{
    if (m_redo.empty())
        return false;
    Edit edit = std::move(m_redo.back());
    m_redo.pop_back();
    m_redoBytes -= bytesOf(edit);
    m_undoBytes += bytesOf(edit);
    m_text.replace(edit.position, edit.removed.size(), edit.inserted);
    m_cursor = m_anchor = edit.position + edit.inserted.size();
    m_undo.push_back(std::move(edit));
    m_mayJoin = false;
    return true;
}
