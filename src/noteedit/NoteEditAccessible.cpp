// SPDX-License-Identifier: MIT
#include "NoteEditAccessible.h"

#include "NoteEdit.h"
#include "core/TextChange.h"

namespace
{

// Qt offers each object's class name to the factory. Anything other than a NoteEdit widget gets
// nullptr, so Qt falls back to its other interfaces.
QAccessibleInterface *createForNoteEdit(const QString &className, QObject *object)
{
    if (className == QLatin1String("NoteEdit") && object && object->isWidgetType())
        return new NoteEditAccessible(static_cast<NoteEdit *>(object));
    return nullptr;
}

} // namespace

NoteEditAccessible::NoteEditAccessible(NoteEdit *edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

void NoteEditAccessible::install()
{
    // A function-local static runs the lambda once, so the factory is installed only once however
    // many edits exist.
    static const bool installed = [] {
        QAccessible::installFactory(createForNoteEdit);
        return true;
    }();
    Q_UNUSED(installed);
}

NoteEdit *NoteEditAccessible::edit() const
{
    return static_cast<NoteEdit *>(widget());
}

void *NoteEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // This same object serves as both the text and the editable text interface.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString NoteEditAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return edit()->text();
    return QAccessibleWidget::text(kind);
}

QAccessible::State NoteEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.selectableText = true;
    state.multiLine = false;
    return state;
}

void NoteEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // The edit holds one selection, so only index 0 has one. Its end is the start plus the
    // selected text's length.
    if (selectionIndex == 0 && edit()->hasSelectedText()) {
        *startOffset = int(edit()->selectionStart());
        *endOffset = *startOffset + int(edit()->selectedText().size());
    }
}

int NoteEditAccessible::selectionCount() const
{
    return edit()->hasSelectedText() ? 1 : 0;
}

void NoteEditAccessible::addSelection(int startOffset, int endOffset)
{
    // With only one selection possible, adding one replaces the current selection.
    setSelection(0, startOffset, endOffset);
}

void NoteEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        edit()->deselect();
}

void NoteEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        edit()->setSelection(startOffset, endOffset - startOffset);
}

int NoteEditAccessible::cursorPosition() const
{
    return int(edit()->cursorPosition());
}

void NoteEditAccessible::setCursorPosition(int position)
{
    edit()->setCursorPosition(position);
}

QString NoteEditAccessible::text(int startOffset, int endOffset) const
{
    // A reversed range gives empty text; textPart clamps the rest to the text.
    if (startOffset > endOffset)
        return QString();
    return edit()->textPart(startOffset, endOffset - startOffset);
}

int NoteEditAccessible::characterCount() const
{
    return int(edit()->textLength());
}

QRect NoteEditAccessible::characterRect(int offset) const
{
    const QRect local = edit()->characterRect(offset);
    // A null rectangle stays null instead of being moved to a screen position.
    return local.isNull() ? QRect() : QRect(edit()->mapToGlobal(local.topLeft()), local.size());
}

int NoteEditAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = edit()->mapFromGlobal(point);
    // A point outside the edit gives -1.
    if (!edit()->rect().contains(local))
        return -1;
    return int(edit()->positionAt(local.x()));
}

void NoteEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // Each move scrolls the caret into view, first at the end and then at the start. It leaves the
    // caret at startIndex with nothing selected.
    edit()->setCursorPosition(endIndex);
    edit()->setCursorPosition(startIndex);
}

QString NoteEditAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One font and one colour for the whole line: no runs to tell apart.
    *startOffset = *endOffset = offset;
    return QString();
}

void NoteEditAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void NoteEditAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void NoteEditAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    // The range becomes the selection, which insert then replaces as a paste would, keeping only
    // the first line of text.
    edit()->setSelection(startOffset, endOffset - startOffset);
    edit()->insert(text);
}

void NoteEditAnnouncer::tell(NoteEdit *edit, EditableLine &line)
{
    // No selection is one state, wherever the caret stands.
    const qsizetype selectionStart = line.hasSelection() ? line.selectionStart() : -1;
    const qsizetype selectionEnd = line.hasSelection() ? line.selectionEnd() : -1;
    // The first call after listening starts only records the caret and selection as a baseline,
    // and asks the line to keep its replacements from now on.
    if (!m_inStep) {
        // Tools that start listening read the text, caret and selection themselves; only what
        // changes from now on is news.
        line.keepReplacements(true);
        m_cursor = line.cursor();
        m_selectionStart = selectionStart;
        m_selectionEnd = selectionEnd;
        m_inStep = true;
        return;
    }
    // Each replacement recorded since the last call becomes at most one removal and one insertion.
    // Both are placed at the first code unit that differs.
    for (const EditableLine::Replacement &replacement : line.takeReplacements()) {
        // Of the part replaced, only what differs is news: retyping a letter over itself is not.
        const TextChange change = textChange(replacement.removed, replacement.inserted);
        const int at = int(replacement.position + change.position);
        if (change.removedLength > 0) {
            QAccessibleTextRemoveEvent removed(
                edit, at, replacement.removed.mid(change.position, change.removedLength));
            m_sink(&removed);
        }
        if (change.insertedLength > 0) {
            QAccessibleTextInsertEvent inserted(
                edit, at, replacement.inserted.mid(change.position, change.insertedLength));
            m_sink(&inserted);
        }
    }
    // The selection is told when either of its bounds differs from the last told one. -1 stands
    // for no selection.
    if (selectionStart != m_selectionStart || selectionEnd != m_selectionEnd) {
        // A cleared selection is told too, so that the tool stops reading it as selected.
        m_selectionStart = selectionStart;
        m_selectionEnd = selectionEnd;
        QAccessibleTextSelectionEvent selection(edit, int(line.selectionStart()),
                                                int(line.selectionEnd()));
        selection.setCursorPosition(int(line.cursor()));
        m_sink(&selection);
    }
    // A caret move is told separately, after the text and selection events.
    if (line.cursor() != m_cursor) {
        m_cursor = line.cursor();
        QAccessibleTextCursorEvent caret(edit, int(m_cursor));
        m_sink(&caret);
    }
}

void NoteEditAnnouncer::stopListening(EditableLine &line)
{
    if (!m_inStep)
        return;
    // Resetting lets the next tell record a fresh baseline. The line also stops keeping
    // replacements, so they do not pile up while no tool listens.
    m_inStep = false;
    line.keepReplacements(false);
    m_cursor = m_selectionStart = m_selectionEnd = -1;
}
