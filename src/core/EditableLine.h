// SPDX-License-Identifier: MIT
#pragma once

#include "GapBuffer.h"

#include <QString>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

// The text of a one-line edit with its caret, selection and undo history, without any drawing.
// No operation lays text out, and an edit costs what it changes, not the length of the text (the
// text lies in a gap buffer), so that the note stays quick with a line of megabytes. Whoever reads
// the text on the way of a key reads a part of it (at, mid); the whole of it (text) is put together
// only when asked for, once after each change.
//
// It holds one line: text given to it keeps only what stands before its first carriage return or
// line feed (firstLine), so that it never holds what the settings file could not keep.
//
// Positions are indexes of UTF-16 code units, never inside a surrogate pair.
class EditableLine
{
public:
    // What the undo history may hold, in bytes of text (removed and inserted, of every step that
    // can be undone or redone). Beyond it the oldest steps are forgotten; the latest step is kept
    // whatever its size, so that a paste can always be taken back.
    static constexpr qsizetype kDefaultUndoBudget = qsizetype(64) * 1024 * 1024;

    explicit EditableLine(qsizetype undoBudget = kDefaultUndoBudget) : m_undoBudget(undoBudget) {}

    // How an edit joins the one before it in the undo history: typed characters and repeated
    // deletions are undone together, as in every text field.
    enum class EditKind { Single, Typing, Deleting };

    // The whole text: a copy of it is made when first asked for after a change.
    const QString &text() const;
    qsizetype size() const { return m_buffer.size(); }
    QChar at(qsizetype position) const { return m_buffer.at(position); }
    // The code units [position, position + length), clamped to the text.
    QString mid(qsizetype position, qsizetype length) const;
    qsizetype cursor() const { return m_cursor; }
    qsizetype anchor() const { return m_anchor; }
    bool hasSelection() const { return m_cursor != m_anchor; }
    qsizetype selectionStart() const { return std::min(m_cursor, m_anchor); }
    qsizetype selectionEnd() const { return std::max(m_cursor, m_anchor); }
    QString selectedText() const;

    // Replaces the whole text (its first line) and forgets the undo history; the caret goes to the
    // end.
    void setText(const QString &text);

    // Moves the caret; with extend the anchor stays where it is and the selection grows or
    // shrinks. Positions are clamped to the text.
    void moveCursor(qsizetype position, bool extend);
    void setSelection(qsizetype anchor, qsizetype cursor);
    void selectAll() { setSelection(0, size()); }

    // Caret stops one user-perceived character (grapheme) away.
    qsizetype nextCharacter(qsizetype position) const { return characterBoundary(position, true); }
    qsizetype previousCharacter(qsizetype position) const
    {
        return characterBoundary(position, false);
    }
    // Word moves: past the rest of a word (or of a run of punctuation), then past the blanks after
    // it; backwards the other way round.
    qsizetype nextWord(qsizetype position) const;
    qsizetype previousWord(qsizetype position) const;
    // The word, run of punctuation or run of blanks that holds the character at position (a
    // double click's selection).
    std::pair<qsizetype, qsizetype> wordAround(qsizetype position) const;

    // Puts text (its first line) in place of the selection, or at the caret, and leaves the caret
    // after it. Returns whether the text changed.
    bool insert(const QString &text, EditKind kind = EditKind::Single);
    // Replaces the whole text with the first line of text, as one edit that undo takes back; the
    // caret ends after the new text. Returns whether the text changed.
    bool replaceAll(const QString &text);
    // Removes the selection, or else [from, to); the caret stays where the removed part began.
    bool removeSelection();
    bool remove(qsizetype from, qsizetype to, EditKind kind = EditKind::Single);
    // Backspace removes one code point before the caret (so a combining mark goes on its own);
    // Delete removes the whole character after it. Both take the selection instead if there is one.
    bool backspace();
    bool deleteForward();

    bool isUndoAvailable() const { return !m_undo.empty(); }
    bool isRedoAvailable() const { return !m_redo.empty(); }
    bool undo();
    bool redo();
    // Bytes of text the undo and redo steps hold now.
    qsizetype undoBytes() const { return m_undoBytes + m_redoBytes; }

    // One change of the text: at position, removed gave way to inserted.
    struct Replacement {
        qsizetype position;
        QString removed;
        QString inserted;
    };
    // While on, each change of the text is kept until taken, for those who tell others what
    // changed without holding a copy of the whole text.
    void keepReplacements(bool keep);
    std::vector<Replacement> takeReplacements() { return std::exchange(m_replacements, {}); }

private:
    struct Edit {
        qsizetype position;
        QString removed;
        QString inserted;
        qsizetype cursorBefore;
        qsizetype anchorBefore;
        EditKind kind;
    };

    qsizetype clampToText(qsizetype position) const;
    qsizetype characterBoundary(qsizetype position, bool forward) const;
    void replace(qsizetype position, qsizetype length, const QString &text, EditKind kind);
    // Puts inserted in place of removed, which the text holds at position.
    void changeText(qsizetype position, const QString &removed, const QString &inserted);
    bool joinsLastEdit(qsizetype position, qsizetype length, const QString &text,
                       EditKind kind) const;
    static qsizetype bytesOf(const Edit &edit);
    // Forgets the oldest steps while the history is over its budget, keeping the latest.
    void keepUndoWithinBudget();

    GapBuffer m_buffer;
    mutable QString m_wholeText; // a copy of the whole text, once asked for
    mutable bool m_wholeTextKnown = true;
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    std::deque<Edit> m_undo; // the oldest first: that end is dropped when over the budget
    std::deque<Edit> m_redo;
    qsizetype m_undoBudget;
    qsizetype m_undoBytes = 0; // of the steps in m_undo
    qsizetype m_redoBytes = 0; // of the steps in m_redo
    bool m_mayJoin = false;    // false once the caret moved on its own since the last edit
    bool m_keepReplacements = false;
    std::vector<Replacement> m_replacements;
};
