// SPDX-License-Identifier: MIT
// The keyboard of the note's edit: the standard keys of a one-line edit, typed text, and the
// hot-key combinations that must not type.
#include "NoteEdit.h"

#include <QKeyEvent>

#include <algorithm>
#include <iterator>

namespace
{

// Ctrl+Alt with a polled key is the show/hide or close combination; on the note itself it must
// not type the digit or letter (Qt lets Ctrl+Alt through as AltGr text).
bool isHotKeyCombination(const QKeyEvent *event)
{
    // Both Ctrl and Alt must be down, and a keypad key never counts, so Ctrl+Alt+3 on the main row
    // is a hot key while Ctrl+Alt with keypad 3 is not; an extra Shift does not stop a match.
    const auto mods = event->modifiers();
    if (!(mods & Qt::ControlModifier) || !(mods & Qt::AltModifier) || (mods & Qt::KeypadModifier))
        return false;
    const int key = event->key();
    return (key >= Qt::Key_1 && key <= Qt::Key_5) || key == Qt::Key_X;
}

// A key that types: printable text, not a Ctrl combination (Ctrl+letter gives a control code).
bool isTypedText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    // The keypad flag is dropped first, so Ctrl with a keypad digit is refused like Ctrl with a
    // main-row digit; only exactly Ctrl or Ctrl+Shift is refused, which lets Ctrl+Alt (AltGr) text
    // through.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    // Converting to UCS-4 joins a surrogate pair, so a character outside the Basic Multilingual
    // Plane is judged as one code point rather than by its first half.
    const char32_t first = text.toUcs4().value(0);
    const QChar::Category category = QChar::category(first);
    // Private-use and format characters such as zero-width joiners fail isPrint but are still
    // typed.
    return QChar::isPrint(first) || category == QChar::Other_PrivateUse ||
           category == QChar::Other_Format; // joiners
}

enum class Target { NextCharacter, PreviousCharacter, NextWord, PreviousWord, Start, End };

// With extend set, the caret moves and the anchor stays, growing the selection; without it, the
// selection goes.
struct CaretKey {
    QKeySequence::StandardKey key;
    Target target;
    bool extend;
};

// Up and Down are not here: a one-line edit leaves them to the window.
constexpr CaretKey kCaretKeys[] = {
    {QKeySequence::MoveToNextChar, Target::NextCharacter, false},
    {QKeySequence::SelectNextChar, Target::NextCharacter, true},
    {QKeySequence::MoveToPreviousChar, Target::PreviousCharacter, false},
    {QKeySequence::SelectPreviousChar, Target::PreviousCharacter, true},
    {QKeySequence::MoveToNextWord, Target::NextWord, false},
    {QKeySequence::SelectNextWord, Target::NextWord, true},
    {QKeySequence::MoveToPreviousWord, Target::PreviousWord, false},
    {QKeySequence::SelectPreviousWord, Target::PreviousWord, true},
    {QKeySequence::MoveToStartOfLine, Target::Start, false},
    {QKeySequence::MoveToStartOfBlock, Target::Start, false},
    {QKeySequence::MoveToStartOfDocument, Target::Start, false},
    {QKeySequence::SelectStartOfLine, Target::Start, true},
    {QKeySequence::SelectStartOfBlock, Target::Start, true},
    {QKeySequence::SelectStartOfDocument, Target::Start, true},
    {QKeySequence::MoveToEndOfLine, Target::End, false},
    {QKeySequence::MoveToEndOfBlock, Target::End, false},
    {QKeySequence::MoveToEndOfDocument, Target::End, false},
    {QKeySequence::SelectEndOfLine, Target::End, true},
    {QKeySequence::SelectEndOfBlock, Target::End, true},
    {QKeySequence::SelectEndOfDocument, Target::End, true},
};

// Keys that delete: each removes the selection if there is one, or else a part of the text.
struct DeletionKey {
    QKeySequence::StandardKey key;
    bool (*remove)(EditableLine &line);
};

// With a selection, from and to are ignored; either way the call's result is what
// handleStandardKey passes to afterChange.
bool removeSelectionOr(EditableLine &line, qsizetype from, qsizetype to)
{
    return line.hasSelection() ? line.removeSelection() : line.remove(from, to);
}

// DeleteCompleteLine empties the whole line whether or not there is a selection.
const DeletionKey kDeletionKeys[] = {
    {QKeySequence::Delete, [](EditableLine &line) { return line.deleteForward(); }},
    {QKeySequence::DeleteEndOfWord,
     [](EditableLine &line) {
         return removeSelectionOr(line, line.cursor(), line.nextWord(line.cursor()));
     }},
    {QKeySequence::DeleteStartOfWord,
     [](EditableLine &line) {
         return removeSelectionOr(line, line.previousWord(line.cursor()), line.cursor());
     }},
    {QKeySequence::DeleteEndOfLine,
     [](EditableLine &line) { return removeSelectionOr(line, line.cursor(), line.size()); }},
    {QKeySequence::DeleteCompleteLine,
     [](EditableLine &line) { return line.remove(0, line.size()); }},
};

} // namespace

// Keys that run one of the edit's commands.
struct NoteEdit::CommandKey {
    // As a member of NoteEdit, the kCommandKeys table's lambdas may reach NoteEdit's members
    // whatever their access.
    QKeySequence::StandardKey key;
    void (*run)(NoteEdit &edit);
};

const NoteEdit::CommandKey NoteEdit::kCommandKeys[] = {
    {QKeySequence::SelectAll,
     [](NoteEdit &edit) {
         edit.selectAll();
         // The new selection is offered as a selecting caret key offers its own.
         edit.offerSelection();
     }},
    {QKeySequence::Copy, [](NoteEdit &edit) { edit.copy(); }},
    {QKeySequence::Cut, [](NoteEdit &edit) { edit.cut(); }},
    {QKeySequence::Paste, [](NoteEdit &edit) { edit.paste(); }},
    {QKeySequence::Undo, [](NoteEdit &edit) { edit.undo(); }},
    {QKeySequence::Redo, [](NoteEdit &edit) { edit.redo(); }},
};

// Answers from the same tables and predicates that keyPressEvent and handleStandardKey use.
bool NoteEdit::isEditingKey(const QKeyEvent *event) const
{
    if (isHotKeyCombination(event) || isTypedText(event) || event->key() == Qt::Key_Backspace)
        return true;
    // One generic lambda serves all three tables, since each entry type has a key field.
    const auto matches = [event](const auto &entry) { return event->matches(entry.key); };
    return std::any_of(std::begin(kCaretKeys), std::end(kCaretKeys), matches) ||
           std::any_of(std::begin(kCommandKeys), std::end(kCommandKeys), matches) ||
           std::any_of(std::begin(kDeletionKeys), std::end(kDeletionKeys), matches);
}

bool NoteEdit::handleStandardKey(QKeyEvent *event)
{
    // The first entry whose sequence matches wins, so the table's order decides a key bound to two
    // entries.
    for (const CaretKey &caretKey : kCaretKeys) {
        if (!event->matches(caretKey.key))
            continue;
        const qsizetype cursor = m_line.cursor();
        // A plain Left or Right with a selection goes to its edge: with 3..7 selected, Left puts
        // the caret at 3, not at the character before 7; word, start and end moves do not collapse
        // this way.
        const bool collapse = m_line.hasSelection() && !caretKey.extend;
        switch (caretKey.target) {
        case Target::NextCharacter:
            moveCursor(collapse ? m_line.selectionEnd() : m_line.nextCharacter(cursor),
                       caretKey.extend);
            break;
        case Target::PreviousCharacter:
            moveCursor(collapse ? m_line.selectionStart() : m_line.previousCharacter(cursor),
                       caretKey.extend);
            break;
        case Target::NextWord:
            moveCursor(m_line.nextWord(cursor), caretKey.extend);
            break;
        case Target::PreviousWord:
            moveCursor(m_line.previousWord(cursor), caretKey.extend);
            break;
        case Target::Start:
            moveCursor(0, caretKey.extend);
            break;
        case Target::End:
            moveCursor(m_line.size(), caretKey.extend);
            break;
        }
        if (caretKey.extend)
            offerSelection();
        return true;
    }

    for (const CommandKey &commandKey : kCommandKeys) {
        if (event->matches(commandKey.key)) {
            commandKey.run(*this);
            return true;
        }
    }

    bool deleted = false;
    // Any modifier other than Shift or the keypad flag takes Backspace out of this branch, so
    // Ctrl+Backspace can reach the table and match DeleteStartOfWord.
    const bool plainOrShift = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (event->key() == Qt::Key_Backspace && plainOrShift) {
        deleted = m_line.backspace();
    } else {
        const auto found =
            std::find_if(std::begin(kDeletionKeys), std::end(kDeletionKeys),
                         [event](const DeletionKey &d) { return event->matches(d.key); });
        // No match: false lets keyPressEvent go on to typed text.
        if (found == std::end(kDeletionKeys))
            return false;
        deleted = found->remove(m_line);
    }
    // afterChange runs even when nothing was removed, told so by false.
    afterChange(deleted);
    return true;
}

void NoteEdit::keyPressEvent(QKeyEvent *event)
{
    m_committedAtClick.clear(); // an input method's late commit comes before any later key
    // Hot keys are swallowed first, before the AltGr text Qt gives them could be typed.
    if (isHotKeyCombination(event)) {
        event->accept();
        return;
    }
    // Standard keys come before typed text, so a key that both matches a sequence and carries text
    // runs the sequence.
    if (handleStandardKey(event)) {
        event->accept();
        return;
    }
    if (isTypedText(event)) {
        // afterChange runs only when the insert reports a change.
        if (m_line.insert(event->text(), EditableLine::EditKind::Typing))
            afterChange(true);
        event->accept();
        return;
    }
    event->ignore(); // Return, Escape, Up, Down and the like are the window's
}
