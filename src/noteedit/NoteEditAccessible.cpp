#include "NoteEditAccessible.h"

#include "NoteEdit.h"

namespace
{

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
    if (startOffset > endOffset)
        return QString();
    return edit()->text().mid(startOffset, endOffset - startOffset);
}

int NoteEditAccessible::characterCount() const
{
    return int(edit()->text().size());
}

QRect NoteEditAccessible::characterRect(int offset) const
{
    const QRect local = edit()->characterRect(offset);
    return local.isNull() ? QRect() : QRect(edit()->mapToGlobal(local.topLeft()), local.size());
}

int NoteEditAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = edit()->mapFromGlobal(point);
    if (!edit()->rect().contains(local))
        return -1;
    return int(edit()->positionAt(local.x()));
}

void NoteEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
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
    edit()->setSelection(startOffset, endOffset - startOffset);
    edit()->insert(text);
}
