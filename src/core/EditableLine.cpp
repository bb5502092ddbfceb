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

// True when position falls between the two halves of a surrogate pair: in "a😀" the emoji takes
// units 1 and 2, so position 2 splits it and clampToText steps back to 1.
bool splitsSurrogatePair(const EditableLine &line, qsizetype position)
{
    return position > 0 && position < line.size() && line.at(position).isLowSurrogate() &&
           line.at(position - 1).isHighSurrogate();
}

} // namespace

const QString &EditableLine::text() const
{
    // The memo is rebuilt from the gap buffer only when a change has made it stale; a size 1000
    // text reuses a detached copy of capacity 1500 (at most 3024) but not one of 5000.
    if (!m_wholeTextKnown) {
        // The copy last handed out is written over where nobody holds it any more: a memo of
        // megabytes then costs a copy, not a fresh allocation's page faults too. One that has
        // become far too large for the text is let go.
        const bool reusable = m_wholeText.isDetached() && m_wholeText.capacity() >= size() &&
                              m_wholeText.capacity() <= 2 * size() + 1024;
        if (reusable)
            m_wholeText.resize(size());
        else
            m_wholeText = QString(size(), Qt::Uninitialized);
        // Exactly size() units are written, filling the string sized just above.
        m_buffer.copyTo(m_wholeText.data());
        m_wholeTextKnown = true;
    }
    return m_wholeText;
}

QString EditableLine::mid(qsizetype position, qsizetype length) const
{
    // Both ends are clamped: on a 10-unit text mid(8, 5) gives units 8 and 9, and mid(-3, 2) gives
    // units 0 and 1.
    position = std::clamp<qsizetype>(position, 0, size());
    return m_buffer.mid(position, std::clamp<qsizetype>(length, 0, size() - position));
}

QString EditableLine::selectedText() const
{
    return mid(selectionStart(), selectionEnd() - selectionStart());
}

void EditableLine::setText(const QString &text)
{
    const QString line = firstLine(text);
    // The old text is read before the buffer is assigned, since text() builds it from the buffer.
    if (m_keepReplacements)
        m_replacements.push_back(Replacement{0, this->text(), line});
    m_buffer.assign(line);
    m_wholeText = line; // the text as given, shared rather than copied
    m_wholeTextKnown = true;
    m_cursor = m_anchor = line.size();
    // The history is dropped because its positions and strings refer to the text being replaced.
    m_undo.clear();
    m_redo.clear();
    m_undoBytes = m_redoBytes = 0;
    m_mayJoin = false;
}

qsizetype EditableLine::clampToText(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, size());
    return splitsSurrogatePair(*this, position) ? position - 1 : position;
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

// Only a window of kGraphemeReach units each side goes to the boundary finder. Its start is
// clamped so it never begins on a lone low surrogate. At position 100 of a long line the window is
// [68, 132), the finder starts at 32, and a boundary it finds at 33 gives 101. When it reports
// none (-1), the window's edge is returned.
qsizetype EditableLine::characterBoundary(qsizetype position, bool forward) const
{
    position = clampToText(position);
    if (forward ? position >= size() : position <= 0)
        return position;
    const qsizetype start = clampToText(position - kGraphemeReach);
    const qsizetype end = std::min(size(), position + kGraphemeReach);
    const QString around = m_buffer.mid(start, end - start);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, around.constData(), around.size());
    finder.setPosition(position - start);
    const qsizetype found = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    if (found < 0)
        return forward ? end : start;
    return start + found;
}

// In "foo, bar", from 0 the word "foo" is skipped to 3, where the comma is no blank, so 3 is
// returned. From 3 the comma is skipped and then the blank, giving 5. On a blank the word loop
// does nothing and only blanks are passed.
qsizetype EditableLine::nextWord(qsizetype position) const
{
    qsizetype p = clampToText(position);
    const qsizetype n = size();
    if (p < n && classOf(at(p)) == CharClass::Punctuation) {
        while (p < n && classOf(at(p)) == CharClass::Punctuation)
            ++p;
    } else {
        while (p < n && classOf(at(p)) == CharClass::Word)
            ++p;
    }
    while (p < n && classOf(at(p)) == CharClass::Blank)
        ++p;
    return p;
}

// The mirror of nextWord, with blanks first. In "foo, bar", from 8 it goes back over "bar" to 5.
// From 5 it passes the blank, then the comma, to 3.
qsizetype EditableLine::previousWord(qsizetype position) const
{
    qsizetype p = clampToText(position);
    while (p > 0 && classOf(at(p - 1)) == CharClass::Blank)
        --p;
    if (p > 0 && classOf(at(p - 1)) == CharClass::Punctuation) {
        while (p > 0 && classOf(at(p - 1)) == CharClass::Punctuation)
            --p;
    } else {
        while (p > 0 && classOf(at(p - 1)) == CharClass::Word)
            --p;
    }
    return p;
}

std::pair<qsizetype, qsizetype> EditableLine::wordAround(qsizetype position) const
{
    if (size() == 0)
        return {0, 0};
    // A position at the end is taken as the last character, so a click past the text selects its
    // last run.
    const qsizetype hit = std::min(clampToText(position), size() - 1);
    const CharClass kind = classOf(at(hit));
    qsizetype start = hit;
    qsizetype end = hit + 1;
    while (start > 0 && classOf(at(start - 1)) == kind)
        --start;
    while (end < size() && classOf(at(end)) == kind)
        ++end;
    return {start, end};
}

bool EditableLine::insert(const QString &text, EditKind kind)
{
    const QString line = firstLine(text);
    // Empty text with nothing selected makes no edit, so no empty undo step is pushed.
    if (line.isEmpty() && !hasSelection())
        return false;
    replace(selectionStart(), selectionEnd() - selectionStart(), line, kind);
    return true;
}

bool EditableLine::replaceAll(const QString &text)
{
    const QString line = firstLine(text);
    // The sizes are compared first so that a differing line is told apart without building the
    // whole text.
    if (line.size() == size() && line == this->text())
        return false;
    replace(0, size(), line, EditKind::Single);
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
    // One code unit back, or two for a surrogate pair, so a combining mark before the caret goes
    // alone.
    qsizetype from = m_cursor - 1;
    if (splitsSurrogatePair(*this, from))
        --from;
    return remove(from, m_cursor, EditKind::Deleting);
}

bool EditableLine::deleteForward()
{
    if (hasSelection())
        return removeSelection();
    // At the end nextCharacter returns the caret itself, so remove sees an empty range and returns
    // false.
    return remove(m_cursor, nextCharacter(m_cursor), EditKind::Deleting);
}

bool EditableLine::joinsLastEdit(qsizetype position, qsizetype length, const QString &text,
                                 EditKind kind) const
{
    // An edit joins only the step it directly follows, with no caret move since, and only one of
    // the same kind.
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
    // Two bytes per UTF-16 unit, of both the removed and the inserted text.
    return (edit.removed.size() + edit.inserted.size()) * qsizetype(sizeof(QChar));
}

void EditableLine::keepUndoWithinBudget()
{
    // Redo steps count against the budget but are never dropped here, and at least one undo step
    // always stays.
    while (m_undo.size() > 1 && m_undoBytes + m_redoBytes > m_undoBudget) {
        m_undoBytes -= bytesOf(m_undo.front());
        m_undo.pop_front();
    }
}

void EditableLine::replace(qsizetype position, qsizetype length, const QString &text, EditKind kind)
{
    // The removed text is read before the buffer changes; undo needs it to put it back.
    const QString removed = m_buffer.mid(position, length);
    if (joinsLastEdit(position, length, text, kind)) {
        Edit &last = m_undo.back();
        if (kind == EditKind::Typing) {
            last.inserted += text;
        } else if (position == last.position) {
            last.removed += removed;
        } else {
            // Backspace removes text lying before the earlier removal, so the step grows at its
            // front and now begins at position.
            last.removed.prepend(removed);
            last.position = position;
        }
        // A joined step adds only this edit's units to the count; bytesOf of the whole step would
        // count the earlier part twice.
        m_undoBytes += (text.size() + removed.size()) * qsizetype(sizeof(QChar));
    } else {
        m_undo.push_back(Edit{position, removed, text, m_cursor, m_anchor, kind});
        m_undoBytes += bytesOf(m_undo.back());
    }
    // A new edit makes the redone-from branch unreachable.
    m_redo.clear();
    m_redoBytes = 0;
    keepUndoWithinBudget();
    changeText(position, removed, text);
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
    // The step is applied in reverse, inserted giving way to removed, and the caret and selection
    // return to what they were before the edit.
    changeText(edit.position, edit.inserted, edit.removed);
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
    changeText(edit.position, edit.removed, edit.inserted);
    // Redo leaves the caret after the inserted text, as replace did, not at the selection before
    // the edit.
    m_cursor = m_anchor = edit.position + edit.inserted.size();
    m_undo.push_back(std::move(edit));
    m_mayJoin = false;
    return true;
}

void EditableLine::changeText(qsizetype position, const QString &removed, const QString &inserted)
{
    // Every change of the text passes here, so the memo is always marked stale and no change
    // escapes the replacement log.
    m_buffer.replace(position, removed.size(), inserted);
    // The whole text is not copied on the way of a key: it is put together again when asked for.
    m_wholeTextKnown = false;
    if (m_keepReplacements)
        m_replacements.push_back(Replacement{position, removed, inserted});
}

void EditableLine::keepReplacements(bool keep)
{
    m_keepReplacements = keep;
    // The log is emptied whether turned on or off, so keeping starts from nothing.
    m_replacements.clear();
}
