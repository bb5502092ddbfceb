/*
 * A one-line text editor widget that draws itself: an editable line model holds the text, caret,
 * anchor, selection and undo steps, and a view lays out only the stretch of text that fits and
 * scrolls it to keep the caret on screen. Key, mouse and input-method events become calls on the
 * line model, and nearly all of them end in afterChange, which relays out when the text changed,
 * restarts the caret blink, repaints, updates input methods and assistive tools, and emits
 * textChanged. Pre-edit text from an input method lives only in the widget and is laid out at the
 * caret, never stored in the line. Editing keys are claimed from window shortcuts in event, and
 * keys the edit does not use are ignored so the window receives them.
 */
#include "NoteEdit.h"

#include "NoteEditAccessible.h"
#include "core/OneLine.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTextCharFormat>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <iterator>

namespace
{

const QColor kEditBoxFill(0xFF, 0xFF, 0xFF);
const QColor kEditBoxFrame(0xE5, 0xE5, 0xE5);
const QColor kEditBoxBottom(0x86, 0x86, 0x86);
const QColor kEditBoxFocusBottom(0x00, 0x5F, 0xB8);
// Given as ARGB, so the top byte is the alpha and the selection highlight lets the background and
// text show through.
const QColor kSelection = QColor::fromRgba(0x7F0078D7);

// How far the text that input methods see reaches on each side of the caret.
constexpr qsizetype kSurroundingReach = 512;

// Ctrl+Alt with a polled key is the show/hide or close combination; on the note itself it must
// not type the digit or letter (Qt lets Ctrl+Alt through as AltGr text).
bool isHotKeyCombination(const QKeyEvent *event)
{
    const auto mods = event->modifiers();
    // A keypad key rules the combination out, so Ctrl+Alt with a keypad digit is not caught here
    // and goes on to the other handlers.
    if (!(mods & Qt::ControlModifier) || !(mods & Qt::AltModifier) || (mods & Qt::KeypadModifier))
        return false;
    const int key = event->key();
    // The digit keys 1 to 5 and the letter X, each with Ctrl and Alt held.
    return (key >= Qt::Key_1 && key <= Qt::Key_5) || key == Qt::Key_X;
}

// A key that types: printable text, not a Ctrl combination (Ctrl+letter gives a control code).
bool isTypedText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    // Keypad is cleared so a keypad digit still counts as typed; only plain Ctrl or Ctrl+Shift is
    // refused, so Ctrl+Alt text, which Qt gives for AltGr, still types.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    // Only the first code point is judged; toUcs4 joins a surrogate pair, so a character outside
    // the basic plane is checked as one character.
    const char32_t first = text.toUcs4().value(0);
    const QChar::Category category = QChar::category(first);
    // Private-use and format characters such as zero-width joiners fail isPrint yet must still be
    // typed.
    return QChar::isPrint(first) || category == QChar::Other_PrivateUse ||
           category == QChar::Other_Format; // joiners
}

// Where a caret key sends the caret; the positions themselves come from the line's stepping
// methods in handleStandardKey.
enum class Target { NextCharacter, PreviousCharacter, NextWord, PreviousWord, Start, End };

// One row of the caret table: a standard key, its target and whether it extends the selection from
// the anchor rather than moving it.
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

// With a selection the selection alone is removed, whatever range the key would otherwise take
// from the caret.
bool removeSelectionOr(EditableLine &line, qsizetype from, qsizetype to)
{
    return line.hasSelection() ? line.removeSelection() : line.remove(from, to);
}

// Searched in order with find_if, so the first matching key wins; plain Backspace is handled
// before this table. DeleteCompleteLine ignores any selection and clears the whole line.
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
    QKeySequence::StandardKey key;
    void (*run)(NoteEdit &edit);
};

// Searched after the caret table; Select All also offers the new selection to the selection
// clipboard where the platform has one.
const NoteEdit::CommandKey NoteEdit::kCommandKeys[] = {
    {QKeySequence::SelectAll,
     [](NoteEdit &edit) {
         edit.selectAll();
         edit.offerSelection();
     }},
    {QKeySequence::Copy, [](NoteEdit &edit) { edit.copy(); }},
    {QKeySequence::Cut, [](NoteEdit &edit) { edit.cut(); }},
    {QKeySequence::Paste, [](NoteEdit &edit) { edit.paste(); }},
    {QKeySequence::Undo, [](NoteEdit &edit) { edit.undo(); }},
    {QKeySequence::Redo, [](NoteEdit &edit) { edit.redo(); }},
};

NoteEdit::NoteEdit(QWidget *parent) : QWidget(parent)
{
    // Both Tab and a click give focus; focusInEvent selects everything on a Tab focus.
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute Qt sends the widget no input-method events or queries.
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::IBeamCursor);
    m_view.setFont(font());
    // One pixel at the right is kept for the caret after the last character, as resizeEvent also
    // does.
    m_view.setWidth(textArea().width() - 1);
    NoteEditAccessible::install();
}

// Empty until the first paint has run, since only paintEvent sets m_lookBuilt.
std::optional<quint32> NoteEdit::backgroundColor() const
{
    if (!m_lookBuilt)
        return std::nullopt;
    return m_background;
}

void NoteEdit::setBackgroundColor(quint32 argb)
{
    // Before the first paint the call is dropped, and an unchanged colour causes no repaint.
    if (!m_lookBuilt || argb == m_background)
        return;
    m_background = argb;
    update();
}

void NoteEdit::setTextColor(quint32 argb)
{
    // Repaints even when the colour is unchanged.
    m_textColor = argb;
    update();
}

void NoteEdit::setText(const QString &text)
{
    // Compared before the line is replaced, so afterChange relays out and emits textChanged only
    // when the text really differs.
    const bool changed = text != m_line.text();
    m_line.setText(text);
    afterChange(changed);
}

void NoteEdit::setNoteText(const QString &text)
{
    // Only what stands before the first line break is kept; an unchanged result returns at once
    // and keeps caret and selection.
    const QString oneLine = firstLine(text);
    if (oneLine == m_line.text())
        return;
    setText(oneLine);
    // Puts the caret at 0 with nothing selected.
    moveCursor(0, false);
}

void NoteEdit::setCursorPosition(qsizetype position)
{
    moveCursor(position, false);
}

qsizetype NoteEdit::selectionStart() const
{
    // -1 stands for no selection, so callers need not ask first.
    return m_line.hasSelection() ? m_line.selectionStart() : -1;
}

void NoteEdit::setSelection(qsizetype start, qsizetype length)
{
    // The line takes a start and an end, so the length is turned into an end index.
    m_line.setSelection(start, start + length);
    afterChange(false);
}

void NoteEdit::selectAll()
{
    m_line.selectAll();
    afterChange(false);
}

void NoteEdit::deselect()
{
    // Moving to the caret's own place without extending drops the anchor, clearing the selection
    // while the caret stays put.
    m_line.moveCursor(m_line.cursor(), false);
    afterChange(false);
}

void NoteEdit::cut()
{
    // With nothing selected neither the clipboard nor the text is touched.
    if (!m_line.hasSelection())
        return;
    // Copy must come first: once the selection is removed there is nothing left to copy.
    copy();
    m_line.removeSelection();
    afterChange(true);
}

void NoteEdit::copy() const
{
    // Fills the main clipboard only; the selection clipboard is filled by offerSelection.
    if (m_line.hasSelection())
        QGuiApplication::clipboard()->setText(m_line.selectedText());
}

// The line's insert reports whether anything changed, so an empty insertion skips afterChange.
void NoteEdit::insert(const QString &text)
{
    // The note holds one line: as with the note's own paste, what follows a line break stays out.
    if (m_line.insert(firstLine(text)))
        afterChange(true);
}

void NoteEdit::paste()
{
    // Through insert, so a clipboard holding "a", a line break and "b" pastes only "a".
    insert(QGuiApplication::clipboard()->text());
}

void NoteEdit::undo()
{
    // undo and redo report whether there was a step to take; with none, nothing is redrawn.
    if (m_line.undo())
        afterChange(true);
}

void NoteEdit::redo()
{
    if (m_line.redo())
        afterChange(true);
}

// Caret moves go through here so that scrolling, blinking, input-method and accessibility updates
// follow them.
void NoteEdit::moveCursor(qsizetype position, bool extend)
{
    m_line.moveCursor(position, extend);
    afterChange(false);
}

// Order matters: the view is invalidated before keepVisible so it scrolls against the new layout,
// and textChanged is emitted last so slots see a widget already scrolled and repainted.
void NoteEdit::afterChange(bool textChanged)
{
    if (textChanged)
        m_view.invalidate();
    // Passing the pre-edit up to its caret keeps the caret inside composition text on screen, not
    // just the committed caret.
    m_view.keepVisible(m_line.text(), m_line.cursor(), m_preedit.left(m_preeditCaret));
    restartCaretBlink();
    update();
    // Lets the input method query the caret rectangle and surrounding text again.
    updateMicroFocus();
    // Accessibility events are built only while a tool is listening, sparing the text copies
    // otherwise.
    if (QAccessible::isActive())
        tellAssistiveTools(textChanged);
    if (textChanged)
        emit this->textChanged(m_line.text());
}

void NoteEdit::tellAssistiveTools(bool textChanged)
{
    if (textChanged) {
        // The update event carries the old text last told and the new one from position 0, so the
        // tool replaces the whole text; the stored copy is then brought up to date for the next
        // change.
        QAccessibleTextUpdateEvent update(this, 0, m_textToldToAssistiveTools, m_line.text());
        QAccessible::updateAccessibility(&update);
        m_textToldToAssistiveTools = m_line.text();
    }
    if (m_line.hasSelection()) {
        // With a selection the tool gets its bounds and the caret; otherwise only the caret.
        // Positions are cast to int, the type the accessibility API takes.
        QAccessibleTextSelectionEvent selection(this, int(m_line.selectionStart()),
                                                int(m_line.selectionEnd()));
        selection.setCursorPosition(int(m_line.cursor()));
        QAccessible::updateAccessibility(&selection);
    } else {
        QAccessibleTextCursorEvent caret(this, int(m_line.cursor()));
        QAccessible::updateAccessibility(&caret);
    }
}

void NoteEdit::offerSelection() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Only platforms with a selection clipboard, such as X11, receive it; elsewhere nothing
    // happens.
    if (m_line.hasSelection() && clipboard->supportsSelection())
        clipboard->setText(m_line.selectedText(), QClipboard::Selection);
}

void NoteEdit::restartCaretBlink()
{
    // The caret shows at once after any change and then toggles every half flash time; e.g. a 1000
    // ms flash time toggles every 500 ms. A flash time under 2, or no focus, stops the timer and
    // leaves the caret steady.
    m_caretShown = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime >= 2)
        m_caretBlink.start(flashTime / 2, this);
    else
        m_caretBlink.stop();
}

QRect NoteEdit::textArea() const
{
    // A 3 px inset on each side; e.g. a 200×30 widget gives a text area at (3,3) of 194×24.
    return rect().adjusted(3, 3, -3, -3);
}

qreal NoteEdit::textTop() const
{
    const QRect area = textArea();
    // Centres one font line; the +1 rounds the halving up. E.g. a 24 px area and a 17 px font: 3 +
    // (24 − 17 + 1) / 2 = 3 + 4 = 7.
    return area.top() + (area.height() - fontMetrics().height() + 1) / 2;
}

const QTextLayout &NoteEdit::visibleLayout() const
{
    // The visible stretch with any pre-edit and its formats inserted at the caret; each caller
    // asks again, so positions match what is painted.
    return m_view.layout(m_line.text(), m_line.cursor(), m_preedit, m_preeditFormats);
}

// Maps x to a text index in the laid-out stretch and takes out the pre-edit's characters. E.g.
// view start 10, caret 15, pre-edit of 3: layout index 20 becomes max(5, 17) = 17, giving 27;
// index 6, inside the pre-edit, becomes max(5, 3) = 5, giving 15, the caret.
qsizetype NoteEdit::positionAt(qreal x) const
{
    const QTextLayout &layout = visibleLayout();
    qsizetype inLayout =
        layout.lineAt(0).xToCursor(x - textArea().left(), QTextLine::CursorBetweenCharacters);
    if (!m_preedit.isEmpty()) {
        const qsizetype preeditAt = m_line.cursor() - m_view.start();
        if (inLayout > preeditAt)
            inLayout = std::max(preeditAt, inLayout - m_preedit.size());
    }
    // The clamp keeps the result inside the laid-out stretch.
    return m_view.start() + std::clamp<qsizetype>(inLayout, 0, m_view.laidOutLength());
}

QRect NoteEdit::characterRect(qsizetype position) const
{
    const QTextLayout &layout = visibleLayout();
    const qsizetype start = m_view.start();
    // An empty rectangle outside the laid-out stretch, or while a pre-edit shows, as its
    // characters would shift the indices.
    if (position < start || position >= start + m_view.laidOutLength() || !m_preedit.isEmpty())
        return QRect();
    const QTextLine line = layout.lineAt(0);
    const qreal left = line.cursorToX(int(position - start));
    const qreal right = line.cursorToX(int(position - start + 1));
    // A character whose left edge lies past the view width is scrolled out at the right.
    if (left > m_view.width())
        return QRect();
    return QRectF(textArea().left() + left, textTop(), right - left, fontMetrics().height())
        .toAlignedRect();
}

QRect NoteEdit::caretRect() const
{
    const QTextLayout &layout = visibleLayout();
    // The caret stands after the committed text and then after the part of the pre-edit before its
    // own caret; the rectangle is 1 px wide and one font line high.
    const qsizetype index = m_line.cursor() - m_view.start() + m_preeditCaret;
    const qreal x = textArea().left() + layout.lineAt(0).cursorToX(int(index));
    return QRectF(x, textTop(), 1, fontMetrics().height()).toAlignedRect();
}

qsizetype NoteEdit::surroundingStart() const
{
    // At most kSurroundingReach before the caret; e.g. caret 1000 gives 488, caret 300 gives 0. If
    // the cut falls on the low half of a surrogate pair it moves back one so the pair stays whole.
    qsizetype start = std::max<qsizetype>(0, m_line.cursor() - kSurroundingReach);
    if (start > 0 && m_line.text()[start].isLowSurrogate())
        --start;
    return start;
}

void NoteEdit::paintEvent(QPaintEvent *)
{
    // From the first paint on, the background colour can be read and set.
    m_lookBuilt = true;
    QPainter p(this);
    const QRect r = rect();
    // The desktop's edit box, seen only where the background colour is not opaque.
    p.fillRect(r, kEditBoxFill);
    p.setPen(kEditBoxFrame);
    // A 1 px pen draws one pixel past the rectangle's right and bottom, hence the −1.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (hasFocus())
        p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), kEditBoxFocusBottom);
    else
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), kEditBoxBottom);
    // Drawn over the box, so an opaque colour hides it and a translucent one blends over the white
    // fill and frame.
    p.fillRect(r, QColor::fromRgba(m_background));

    // Letters may reach past the text area, into all but the edit's outermost pixels (a
    // descender of a large text, the start of a letter cut at the right).
    const QRect area = textArea();
    // The clip keeps the outer pixels, frame and bottom lines, free of text.
    const QRect clip = r.adjusted(1, 2, -1, -2);
    p.setClipRect(clip);
    const QTextLayout &layout = visibleLayout();
    QList<QTextLayout::FormatRange> selection;
    const qsizetype start = m_view.start();
    // Selection bounds are cut to the laid-out stretch and made relative to it; e.g. view start
    // 10, 20 laid out, selection 5..15 becomes 0..5.
    const qsizetype from = std::max(m_line.selectionStart(), start) - start;
    const qsizetype to = std::min(m_line.selectionEnd(), start + m_view.laidOutLength()) - start;
    // No highlight while a pre-edit shows; to > from also drops a selection wholly scrolled out.
    if (m_line.hasSelection() && m_preedit.isEmpty() && to > from) {
        QTextLayout::FormatRange range;
        range.start = int(from);
        range.length = int(to - from);
        range.format.setBackground(kSelection);
        // Selected text keeps the text colour; only its background changes.
        range.format.setForeground(QColor::fromRgba(m_textColor));
        selection.append(range);
    }
    p.setPen(QColor::fromRgba(m_textColor));
    const QPointF origin(area.left(), textTop());
    layout.draw(&p, origin, selection, clip);
    // The caret follows the pre-edit's own caret and blinks through m_caretShown only while
    // focused.
    if (hasFocus() && m_caretShown)
        layout.drawCursor(&p, origin, int(m_line.cursor() - start + m_preeditCaret), 1);
}

// Tries the caret table, the command table, Backspace and the deletion table in turn; returns
// false only when none matches, and true even if the key changed nothing.
bool NoteEdit::handleStandardKey(QKeyEvent *event)
{
    for (const CaretKey &caretKey : kCaretKeys) {
        if (!event->matches(caretKey.key))
            continue;
        const qsizetype cursor = m_line.cursor();
        // A plain move with a selection collapses it to the side the arrow points to instead of
        // stepping; word, start and end keys move from the caret either way.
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
        // An extended selection is offered to the selection clipboard at each step.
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
    // Backspace counts only alone or with Shift; with other modifiers it falls to the deletion
    // table, such as DeleteStartOfWord when it matches that key.
    const bool plainOrShift = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (event->key() == Qt::Key_Backspace && plainOrShift) {
        deleted = m_line.backspace();
    } else {
        const auto found =
            std::find_if(std::begin(kDeletionKeys), std::end(kDeletionKeys),
                         [event](const DeletionKey &d) { return event->matches(d.key); });
        if (found == std::end(kDeletionKeys))
            return false;
        deleted = found->remove(m_line);
    }
    // Runs even when nothing was deleted, so the blink restarts; only a real deletion relays out
    // and emits textChanged.
    afterChange(deleted);
    return true;
}

void NoteEdit::keyPressEvent(QKeyEvent *event)
{
    // The hot-key combination is swallowed first, so neither an editing key nor AltGr text acts on
    // it.
    if (isHotKeyCombination(event)) {
        event->accept();
        return;
    }
    if (handleStandardKey(event)) {
        event->accept();
        return;
    }
    if (isTypedText(event)) {
        // Typed keys are marked as typing, the same kind as committed input-method text.
        if (m_line.insert(event->text(), EditableLine::EditKind::Typing))
            afterChange(true);
        event->accept();
        return;
    }
    event->ignore(); // Return, Escape, Up, Down and the like are the window's
}

void NoteEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Taken before any edit so that Selection attributes, relative to the window last queried, map
    // back to the same text.
    const qsizetype windowStart = surroundingStart();
    bool changed = false;
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        // The replaced range is selected around the caret before the commit string is inserted;
        // e.g. caret 10, start −3, length 3 selects 7..10. A plain commit inserts at the caret.
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            const qsizetype from = m_line.cursor() + event->replacementStart();
            m_line.setSelection(from, from + event->replacementLength());
        }
        changed = m_line.insert(event->commitString(), EditableLine::EditKind::Typing);
    }
    m_preedit = event->preeditString();
    // Without a Cursor attribute the pre-edit caret stands at its end.
    m_preeditCaret = m_preedit.size();
    m_preeditFormats.clear();
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        switch (attribute.type) {
        case QInputMethodEvent::Cursor:
            // Clamped so the caret stays within the pre-edit.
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
            // A selection is applied only when no pre-edit is showing.
            if (m_preedit.isEmpty())
                m_line.setSelection(windowStart + attribute.start,
                                    windowStart + attribute.start + attribute.length);
            break;
        default:
            break;
        }
    }
    // Rebuilt even with no committed change, because the pre-edit it lays out changed.
    m_view.invalidate();
    afterChange(changed);
    event->accept();
}

QVariant NoteEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const qsizetype windowStart = surroundingStart();
    // Positions are reported relative to this window of at most kSurroundingReach on each side of
    // the caret; e.g. caret 1000 in a 2000-character line gives 488..1512 and cursor position 512.
    const qsizetype windowEnd = std::min(m_line.size(), m_line.cursor() + kSurroundingReach);
    const auto inWindow = [&](qsizetype position) {
        return int(std::clamp(position, windowStart, windowEnd) - windowStart);
    };
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled();
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
        // Anchor and cursor both report the caret rectangle.
        return caretRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return inWindow(m_line.cursor());
    case Qt::ImAnchorPosition:
        return inWindow(m_line.anchor());
    case Qt::ImSurroundingText:
        return m_line.text().mid(windowStart, windowEnd - windowStart);
    case Qt::ImTextBeforeCursor:
        return m_line.text().mid(windowStart, m_line.cursor() - windowStart);
    case Qt::ImTextAfterCursor:
        return m_line.text().mid(m_line.cursor(), windowEnd - m_line.cursor());
    case Qt::ImCurrentSelection: {
        // The selected part of that same text: a selection of megabytes is not copied out at
        // every move of the caret.
        const qsizetype from = std::clamp(m_line.selectionStart(), windowStart, windowEnd);
        const qsizetype to = std::clamp(m_line.selectionEnd(), windowStart, windowEnd);
        return m_line.text().mid(from, to - from);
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

void NoteEdit::mousePressEvent(QMouseEvent *event)
{
    // A press with the middle button held and not the left does nothing to the text, though
    // mouseDown is still emitted.
    const bool middleOnly =
        (event->buttons() & Qt::MiddleButton) && !(event->buttons() & Qt::LeftButton);
    if (!middleOnly && event->button() == Qt::LeftButton) {
        // A pending composition is committed before the click moves the caret away from it.
        if (!m_preedit.isEmpty())
            QGuiApplication::inputMethod()->commit();
        // A left press while the triple-click timer from a double click runs selects everything.
        if (m_tripleClick.isActive()) {
            m_tripleClick.stop();
            selectAll();
            offerSelection();
        } else {
            // Shift extends from the anchor instead of placing the caret.
            moveCursor(positionAt(event->position().x()), event->modifiers() & Qt::ShiftModifier);
            m_selectingWithMouse = true;
        }
    }
    event->accept();
    emit mouseDown(event);
}

void NoteEdit::mouseMoveEvent(QMouseEvent *event)
{
    // A drag extends only after a left press here, and not while the middle button is also held.
    if (m_selectingWithMouse && (event->buttons() & Qt::LeftButton) &&
        !(event->buttons() & Qt::MiddleButton))
        moveCursor(positionAt(event->position().x()), true);
    emit mouseMove(event);
}

void NoteEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The selection is offered once on release rather than at each drag step.
    if (event->button() == Qt::LeftButton && m_selectingWithMouse) {
        m_selectingWithMouse = false;
        offerSelection();
    }
    emit mouseUp(event);
}

void NoteEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        // A quick second middle press arrives as a double click; the press path still emits
        // mouseDown and leaves the text alone.
        mousePressEvent(event); // a quick second press is a press all the same
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Selects the word at the click and opens the triple-click window for the double-click
    // interval; m_selectingWithMouse is cleared so a following drag does not shrink the word
    // selection.
    const auto [start, end] = m_line.wordAround(positionAt(event->position().x()));
    m_line.setSelection(start, end);
    afterChange(false);
    offerSelection();
    m_selectingWithMouse = false;
    m_tripleClick.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
}

void NoteEdit::wheelEvent(QWheelEvent *event)
{
    // The wheel never scrolls the edit; the window gets it.
    emit mouseWheel(event);
    event->accept();
}

void NoteEdit::focusInEvent(QFocusEvent *event)
{
    // Tab or Backtab into the edit selects everything unless a selection is already kept;
    // afterChange then restarts the blink now that focus is held.
    if ((event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) &&
        !m_line.hasSelection())
        m_line.selectAll();
    afterChange(false);
    QWidget::focusInEvent(event);
}

void NoteEdit::focusOutEvent(QFocusEvent *event)
{
    // A menu or another window taking the focus leaves the selection; moving on within the
    // window does not.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_line.moveCursor(m_line.cursor(), false);
    // The blink stops; paint checks focus, so m_caretShown does not matter meanwhile.
    m_caretBlink.stop();
    update();
    QWidget::focusOutEvent(event);
}

void NoteEdit::resizeEvent(QResizeEvent *)
{
    m_view.setWidth(textArea().width() - 1); // room for the caret after the last character
    // Scrolls again for the new width so the caret stays visible.
    m_view.keepVisible(m_line.text(), m_line.cursor(), m_preedit.left(m_preeditCaret));
}

void NoteEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // The view gets the new font before keepVisible measures with it.
        m_view.setFont(font());
        m_view.keepVisible(m_line.text(), m_line.cursor(), m_preedit.left(m_preeditCaret));
        update();
    }
    QWidget::changeEvent(event);
}

void NoteEdit::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_caretBlink.timerId()) {
        m_caretShown = !m_caretShown;
        // Each blink repaints only the caret rectangle.
        update(caretRect());
    } else if (event->timerId() == m_tripleClick.timerId()) {
        // The triple-click window ends when its single interval elapses.
        m_tripleClick.stop();
    } else {
        QWidget::timerEvent(event);
    }
}

bool NoteEdit::event(QEvent *event)
{
    // Only when a tooltip is set; otherwise the default handling runs.
    if (event->type() == QEvent::ToolTip && !toolTip().isEmpty()) {
        // The hint is stored with CR LF between its lines; the tooltip shows them as lines.
        const auto *help = static_cast<QHelpEvent *>(event);
        QString shown = toolTip();
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QToolTip::showText(help->globalPos(), shown, this);
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Editing keys are the edit's, not a shortcut's of the window.
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes Qt deliver these keys to the edit as key presses instead of
        // firing window shortcuts bound to the same keys.
        if (isTypedText(key) || key->matches(QKeySequence::Copy) ||
            key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
            key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Delete) ||
            key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Home ||
            key->key() == Qt::Key_End || key->key() == Qt::Key_Left ||
            key->key() == Qt::Key_Right) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}
