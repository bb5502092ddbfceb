// SPDX-License-Identifier: MIT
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
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace
{

// Painted in paintEvent under the background element, in the order listed there.
const QColor kEditBoxFill(0xFF, 0xFF, 0xFF);
const QColor kEditBoxFrame(0xE5, 0xE5, 0xE5);
const QColor kEditBoxBottom(0x86, 0x86, 0x86);
const QColor kEditBoxFocusBottom(0x00, 0x5F, 0xB8);
const QColor kSelection = QColor::fromRgba(0x7F0078D7);

// How often the caret blinks after the last change before it stays still: ten seconds at the
// desktop's usual second a blink, as GTK's text fields do.
constexpr int kCaretBlinks = 10;

} // namespace

NoteEdit::NoteEdit(QWidget *parent) : QWidget(parent)
{
    // StrongFocus lets both Tab and a click give the edit the keyboard. The input method attribute
    // is what makes input method events reach it.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::IBeamCursor);
    m_view.setFont(font());
    // One pixel less than the text area, as in resizeEvent.
    m_view.setWidth(textArea().width() - 1);
    // Installs the accessibility factory; repeated calls from further edits do nothing.
    NoteEditAccessible::install();
}

std::optional<quint32> NoteEdit::backgroundColor() const
{
    // The first paint sets m_lookBuilt. Until then there is no colour to report.
    if (!m_lookBuilt)
        return std::nullopt;
    return m_background;
}

void NoteEdit::setBackgroundColor(quint32 argb)
{
    // An equal colour skips the repaint.
    if (!m_lookBuilt || argb == m_background)
        return;
    m_background = argb;
    update();
}

void NoteEdit::setTextColor(quint32 argb)
{
    m_textColor = argb;
    update();
}

void NoteEdit::setText(const QString &text)
{
    const QString before = m_line.text();
    m_line.setText(text);
    // Only a real change invalidates the layout and emits textChanged. Setting the same text again
    // stays silent.
    afterChange(m_line.text() != before);
}

void NoteEdit::setNoteText(const QString &text)
{
    const QString oneLine = firstLine(text);
    // An unchanged first line leaves the caret and the selection where they are.
    if (oneLine == m_line.text())
        return;
    m_line.setText(oneLine);
    m_line.moveCursor(0, false);
    afterChange(true);
}

void NoteEdit::pasteNoteText(const QString &text)
{
    // If replaceAll reports no change, the caret and selection stay as they were.
    if (!m_line.replaceAll(text))
        return;
    m_line.moveCursor(0, false);
    afterChange(true);
}

void NoteEdit::setCursorPosition(qsizetype position)
{
    moveCursor(position, false);
}

qsizetype NoteEdit::selectionStart() const
{
    // -1 stands for no selection.
    return m_line.hasSelection() ? m_line.selectionStart() : -1;
}

void NoteEdit::setSelection(qsizetype start, qsizetype length)
{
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
    // Moving the caret onto itself without extending drops the selection's anchor.
    m_line.moveCursor(m_line.cursor(), false);
    afterChange(false);
}

void NoteEdit::cut()
{
    if (!m_line.hasSelection())
        return;
    // Copy runs before the removal, while the selection still holds the text.
    copy();
    m_line.removeSelection();
    afterChange(true);
}

void NoteEdit::copy() const
{
    if (m_line.hasSelection())
        QGuiApplication::clipboard()->setText(m_line.selectedText());
}

void NoteEdit::insert(const QString &text)
{
    // The note holds one line: as with the note's own paste, what follows a line break stays out
    // (the line itself sees to it).
    if (m_line.insert(text))
        afterChange(true);
}

void NoteEdit::paste()
{
    // A transfer that brought nothing (a large clipboard whose owner gave up) leaves the
    // selection alone rather than deleting it.
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        insert(text);
}

void NoteEdit::undo()
{
    if (m_line.undo())
        afterChange(true);
}

void NoteEdit::redo()
{
    if (m_line.redo())
        afterChange(true);
}

void NoteEdit::moveCursor(qsizetype position, bool extend)
{
    m_line.moveCursor(position, extend);
    afterChange(false);
}

void NoteEdit::afterChange(bool textChanged)
{
    // The layout is dropped before keepCaretVisible, which may move the start and drop it again.
    // Either way, the next paint rebuilds it from the new text.
    if (textChanged)
        m_view.invalidate();
    keepCaretVisible();
    restartCaretBlink();
    update();
    updateMicroFocus();
    // While no accessibility tool is active, stopListening lets the line stop recording
    // replacements, so they do not pile up.
    if (QAccessible::isActive())
        m_announcer.tell(this, m_line);
    else
        m_announcer.stopListening(m_line);
    // Emitted last, so listeners see the caret, view and repaint already updated.
    if (textChanged)
        emit this->textChanged();
}

void NoteEdit::offerSelection() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Only where the desktop has a selection clipboard; elsewhere nothing is offered.
    if (m_line.hasSelection() && clipboard->supportsSelection())
        clipboard->setText(m_line.selectedText(), QClipboard::Selection);
}

void NoteEdit::restartCaretBlink()
{
    // The caret shows at once after any change. The timer ticks every half flash time, and each
    // tick flips the phase, so one full blink takes flashTime. With a flash time of 1000 ms, ticks
    // come every 500 ms. A flash time below 2 stops the blinking and leaves the caret shown.
    m_caretShown = true;
    m_blinksLeft = kCaretBlinks;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (m_hasCaret && flashTime >= 2)
        m_caretBlink.start(flashTime / 2, this);
    else
        m_caretBlink.stop();
}

QRect NoteEdit::textArea() const
{
    return rect().adjusted(3, 3, -3, -3);
}

qreal NoteEdit::textTop() const
{
    const QRect area = textArea();
    // Centres the font's height in the text area. With a height of 24 and a font height of 17, (24
    // - 17 + 1) / 2 = 4 px below the area's top.
    return area.top() + (area.height() - fontMetrics().height() + 1) / 2;
}

const QTextLayout &NoteEdit::visibleLayout() const
{
    // m_view is mutable, so const methods such as paint helpers and hit tests can build the
    // layout.
    return m_view.layout(m_line, m_line.cursor(), m_preedit, m_preeditFormats);
}

qsizetype NoteEdit::positionAt(qreal x) const
{
    const QTextLayout &layout = visibleLayout();
    // Layout indices include the composed text after the caret. An index past the composition is
    // shifted back by its length, and one inside it snaps to the caret. With a 3-character
    // composition at layout index 5, index 9 gives max(5, 6) = 6 and index 7 gives max(5, 4) = 5.
    qsizetype inLayout =
        layout.lineAt(0).xToCursor(x - textArea().left(), QTextLine::CursorBetweenCharacters);
    if (!m_preedit.isEmpty()) {
        const qsizetype preeditAt = m_line.cursor() - m_view.start();
        if (inLayout > preeditAt)
            inLayout = std::max(preeditAt, inLayout - m_preedit.size());
    }
    // The clamp maps an x beyond the laid-out text to its last laid-out position.
    return m_view.start() + std::clamp<qsizetype>(inLayout, 0, m_view.laidOutLength());
}

QRect NoteEdit::characterRect(qsizetype position) const
{
    const QTextLayout &layout = visibleLayout();
    const qsizetype start = m_view.start();
    // While composing, layout indices no longer match text positions, so no rectangle is given.
    if (position < start || position >= start + m_view.laidOutLength() || !m_preedit.isEmpty())
        return QRect();
    const QTextLine line = layout.lineAt(0);
    const qreal left = line.cursorToX(int(position - start));
    const qreal right = line.cursorToX(int(position - start + 1));
    // Characters laid out past the view's width are cut off, not seen.
    if (left > m_view.width())
        return QRect();
    return QRectF(textArea().left() + left, textTop(), right - left, fontMetrics().height())
        .toAlignedRect();
}

QRect NoteEdit::caretRect() const
{
    const QTextLayout &layout = visibleLayout();
    // The input method's caret within the composed text is added to the edit's caret.
    const qsizetype index = m_line.cursor() - m_view.start() + m_preeditCaret;
    const qreal x = textArea().left() + layout.lineAt(0).cursorToX(int(index));
    return QRectF(x, textTop(), 1, fontMetrics().height()).toAlignedRect();
}

void NoteEdit::paintEvent(QPaintEvent *)
{
    // The first paint builds the look. From then on the background colour can be read and set.
    m_lookBuilt = true;
    QPainter p(this);
    const QRect r = rect();
    // The desktop's edit box, seen only where the background colour is not opaque.
    p.fillRect(r, kEditBoxFill);
    p.setPen(kEditBoxFrame);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (hasFocus())
        p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), kEditBoxFocusBottom);
    else
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), kEditBoxBottom);
    // Painted over the edit box with its alpha, so the box shows through only where it is not
    // opaque.
    p.fillRect(r, QColor::fromRgba(m_background));

    // Letters are clipped to the edit, not to the text area: a small text's line is as high as
    // the edit, and its descenders and accents reach into the inset (the start of a letter cut at
    // the right does too).
    const QRect area = textArea();
    const QRect clip = r;
    p.setClipRect(clip);
    const QTextLayout &layout = visibleLayout();
    QList<QTextLayout::FormatRange> selection;
    const qsizetype start = m_view.start();
    // The selection is clipped to the laid-out part and made relative to the start. A selection
    // wholly out of view leaves to <= from, so no range is added.
    const qsizetype from = std::max(m_line.selectionStart(), start) - start;
    const qsizetype to = std::min(m_line.selectionEnd(), start + m_view.laidOutLength()) - start;
    // No highlight while composing, since the composition shifts the layout's indices.
    if (m_line.hasSelection() && m_preedit.isEmpty() && to > from) {
        QTextLayout::FormatRange range;
        range.start = int(from);
        range.length = int(to - from);
        range.format.setBackground(kSelection);
        range.format.setForeground(QColor::fromRgba(m_textColor));
        selection.append(range);
    }
    p.setPen(QColor::fromRgba(m_textColor));
    const QPointF origin(area.left(), textTop());
    layout.draw(&p, origin, selection, clip);
    if (m_hasCaret && m_caretShown)
        layout.drawCursor(&p, origin, int(m_line.cursor() - start + m_preeditCaret), 1);
}

void NoteEdit::mousePressEvent(QMouseEvent *event)
{
    // A left press with the middle button also held is ignored by the editing. The window still
    // receives every press through mouseDown.
    const bool middleOnly =
        (event->buttons() & Qt::MiddleButton) && !(event->buttons() & Qt::LeftButton);
    if (!middleOnly && event->button() == Qt::LeftButton) {
        // Commits the composition before the caret moves away from it.
        if (!m_preedit.isEmpty())
            commitComposition();
        // A left press within the double-click interval after a double click selects the whole
        // line.
        if (m_tripleClick.isActive()) {
            m_tripleClick.stop();
            selectAll();
            offerSelection();
        } else {
            moveCursor(positionAt(event->position().x()), event->modifiers() & Qt::ShiftModifier);
            m_selectingWithMouse = true;
        }
    }
    event->accept();
    emit mouseDown(event);
}

void NoteEdit::mouseMoveEvent(QMouseEvent *event)
{
    // Only a drag that began with a left press in the edit extends the selection.
    if (m_selectingWithMouse && (event->buttons() & Qt::LeftButton) &&
        !(event->buttons() & Qt::MiddleButton))
        moveCursor(positionAt(event->position().x()), true);
    emit mouseMove(event);
}

void NoteEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_selectingWithMouse) {
        m_selectingWithMouse = false;
        offerSelection();
    }
    emit mouseUp(event);
}

void NoteEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        // Forwarded so the window sees a quick second middle press as a press.
        mousePressEvent(event); // a quick second press is a press all the same
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const auto [start, end] = m_line.wordAround(positionAt(event->position().x()));
    m_line.setSelection(start, end);
    afterChange(false);
    offerSelection();
    // Cleared so that moving the mouse after a double click does not shrink the selected word.
    m_selectingWithMouse = false;
    m_tripleClick.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
}

void NoteEdit::wheelEvent(QWheelEvent *event)
{
    emit mouseWheel(event);
    // Accepted so the wheel does not reach the parent; the window gets it through mouseWheel.
    event->accept();
}

void NoteEdit::focusInEvent(QFocusEvent *event)
{
    // Tabbing in selects everything, unless a selection is still kept from before.
    if ((event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) &&
        !m_line.hasSelection())
        m_line.selectAll();
    m_hasCaret = true;
    // Now that there is a caret, afterChange starts its blinking and keeps it visible.
    afterChange(false);
    QWidget::focusInEvent(event);
}

void NoteEdit::focusOutEvent(QFocusEvent *event)
{
    // A menu or another window taking the focus leaves the selection; moving on within the
    // window does not.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_line.moveCursor(m_line.cursor(), false);
    // No caret while the keyboard is elsewhere, the note's own menu included.
    m_hasCaret = false;
    m_caretBlink.stop();
    update();
    QWidget::focusOutEvent(event);
}

void NoteEdit::resizeEvent(QResizeEvent *)
{
    m_view.setWidth(textArea().width() - 1); // room for the caret after the last character
    keepCaretVisible();
}

void NoteEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // setFont drops both the layout and the measured average. The caret is then kept visible
        // with the new widths.
        m_view.setFont(font());
        keepCaretVisible();
        update();
    }
    QWidget::changeEvent(event);
}

void NoteEdit::timerEvent(QTimerEvent *event)
{
    // The two timers are told apart by their ids.
    if (event->timerId() == m_caretBlink.timerId()) {
        m_caretShown = !m_caretShown;
        // A note left with the keyboard stops blinking, its caret shown, and so stops waking up.
        if (m_caretShown && --m_blinksLeft <= 0)
            m_caretBlink.stop();
        // Only the caret's rectangle is repainted.
        update(caretRect());
    } else if (event->timerId() == m_tripleClick.timerId()) {
        m_tripleClick.stop();
    } else {
        QWidget::timerEvent(event);
    }
}

bool NoteEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !toolTip().isEmpty()) {
        // The hint is stored with CR LF between its lines; the tooltip shows them as lines.
        const auto *help = static_cast<QHelpEvent *>(event);
        QString shown = toolTip();
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QToolTip::showText(help->globalPos(), shown, this);
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride &&
        isEditingKey(static_cast<QKeyEvent *>(event))) {
        // Accepting the override makes the key arrive as a key press for the edit.
        event->accept(); // the edit's keys are not the window's shortcuts
        return true;
    }
    return QWidget::event(event);
}
