#pragma once

#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

// The text of a one-line edit with its caret, selection and undo history, without any drawing.
// No operation lays text out: each costs at most a plain scan of the text, so that the note stays
// quick with a line of megabytes.
//
// Positions are indexes of UTF-16 code units, never inside a surrogate pair.
class EditableLine
{
public:
    // How an edit joins the one before it in the undo history: typed characters and repeated
    // deletions are undone together, as in every text field.
    enum class EditKind { Single, Typing, Deleting };

    const QString &text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }
    qsizetype cursor() const { return m_cursor; }
    qsizetype anchor() const { return m_anchor; }
    bool hasSelection() const { return m_cursor != m_anchor; }
    qsizetype selectionStart() const { return std::min(m_cursor, m_anchor); }
    qsizetype selectionEnd() const { return std::max(m_cursor, m_anchor); }
    QString selectedText() const;

    // Replaces the whole text and forgets the undo history; the caret goes to the end.
    void setText(const QString &text);

    // Moves the caret; with extend the anchor stays where it is and the selection grows or
    // shrinks. Positions are clamped to the text.
    void moveCursor(qsizetype position, bool extend);
    void setSelection(qsizetype anchor, qsizetype cursor);
    void selectAll() { setSelection(0, m_text.size()); }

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

    // Puts text in place of the selection, or at the caret, and leaves the caret after it.
    // Returns whether the text changed.
    bool insert(const QString &text, EditKind kind = EditKind::Single);
    // Replaces the whole text as one edit that undo takes back; the caret ends after the new
    // text. Returns whether the text changed.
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
    bool joinsLastEdit(qsizetype position, qsizetype length, const QString &text,
                       EditKind kind) const;

    QString m_text;
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    std::vector<Edit> m_undo;
    std::vector<Edit> m_redo;
    bool m_mayJoin = false; // false once the caret moved on its own since the last edit
};
