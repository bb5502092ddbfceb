// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

class NoteEdit;
class EditableLine;

// What screen readers and other assistive tools see of the note's edit: an editable text with
// its caret and selection, as they would see a standard line edit.
class NoteEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit NoteEditAccessible(NoteEdit *edit);

    // Makes assistive tools use this interface for every NoteEdit.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    NoteEdit *edit() const;
};

// Tells assistive tools what changed in the edit since it last told them, as a line edit does:
// the removed and the inserted part of the text (never the whole line, which on a line of
// megabytes would cost megabytes on the accessibility bus at every key), one caret event for each
// move of the caret, and the selection when it changes.
class NoteEditAnnouncer
{
public:
    // Where the events go: the desktop's accessibility bridge, or a test's listener.
    using Sink = void (*)(QAccessibleEvent *event);
    explicit NoteEditAnnouncer(Sink sink = &QAccessible::updateAccessibility) : m_sink(sink) {}

    // Tells what changed since the last time; from the first time on, the line keeps an account
    // of its changes for it (and no copy of the whole text is held).
    void tell(NoteEdit *edit, EditableLine &line);
    // No tool listens: the line keeps no account of its changes.
    void stopListening(EditableLine &line);

private:
    Sink m_sink;
    bool m_inStep = false; // whether the tools heard the state below and the line's changes
    qsizetype m_cursor = -1;
    qsizetype m_selectionStart = -1;
    qsizetype m_selectionEnd = -1;
};
