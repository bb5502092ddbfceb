#include "NoteEdit.h"

#include "core/OneLine.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <limits>

namespace
{

const QColor kEditBoxFill(0xFF, 0xFF, 0xFF);
const QColor kEditBoxFrame(0xE5, 0xE5, 0xE5);
const QColor kEditBoxBottom(0x86, 0x86, 0x86);
const QColor kEditBoxFocusBottom(0x00, 0x5F, 0xB8);
const QColor kSelection = QColor::fromRgba(0x7F0078D7);

// Ctrl+Alt with a polled key is the show/hide or close combination; on the note itself it must
// not type the digit or letter (Qt lets Ctrl+Alt through as AltGr text).
bool isHotKeyCombination(const QKeyEvent *event)
{
    const auto mods = event->modifiers();
    if (!(mods & Qt::ControlModifier) || !(mods & Qt::AltModifier) || (mods & Qt::KeypadModifier))
        return false;
    const int key = event->key();
    return (key >= Qt::Key_1 && key <= Qt::Key_5) || key == Qt::Key_X;
}

} // namespace

NoteEdit::NoteEdit(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    setMaxLength(std::numeric_limits<int>::max());
    setTextMargins(1, 2, 1, 2); // with the line edit's own 2 and 1 px: text inset 3 px
    setAttribute(Qt::WA_Hover);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, QColor::fromRgba(m_textColor));
    pal.setColor(QPalette::Highlight, kSelection);
    pal.setColor(QPalette::HighlightedText, QColor::fromRgba(m_textColor));
    setPalette(pal);
}

std::optional<quint32> NoteEdit::backgroundColor() const
{
    if (!m_lookBuilt)
        return std::nullopt;
    return m_background;
}

void NoteEdit::setBackgroundColor(quint32 argb)
{
    if (!m_lookBuilt || argb == m_background)
        return;
    m_background = argb;
    update();
}

void NoteEdit::setTextColor(quint32 argb)
{
    if (argb != m_textColor) {
        m_textColor = argb;
        QPalette pal = palette();
        pal.setColor(QPalette::Text, QColor::fromRgba(argb));
        pal.setColor(QPalette::HighlightedText, QColor::fromRgba(argb));
        setPalette(pal);
    }
    update();
}

void NoteEdit::setNoteText(const QString &text)
{
    const QString oneLine = firstLine(text);
    if (oneLine == this->text())
        return;
    setText(oneLine);
    setCursorPosition(0);
    deselect();
}

void NoteEdit::paintEvent(QPaintEvent *event)
{
    m_lookBuilt = true;
    {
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
        p.fillRect(r, QColor::fromRgba(m_background));
    }
    QLineEdit::paintEvent(event); // the text, selection and caret over a transparent base
}

void NoteEdit::mousePressEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::MiddleButton) || (event->buttons() & Qt::LeftButton))
        QLineEdit::mousePressEvent(event);
    else
        event->accept();
    emit mouseDown(event);
}

void NoteEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::MiddleButton))
        QLineEdit::mouseMoveEvent(event);
    emit mouseMove(event);
}

void NoteEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // A middle release on a line edit would paste the X selection into it.
    if (event->button() != Qt::MiddleButton)
        QLineEdit::mouseReleaseEvent(event);
    emit mouseUp(event);
}

void NoteEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        mousePressEvent(event); // a quick second press is a press all the same
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

void NoteEdit::wheelEvent(QWheelEvent *event)
{
    emit mouseWheel(event);
    event->accept();
}

void NoteEdit::keyPressEvent(QKeyEvent *event)
{
    if (isHotKeyCombination(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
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
    return QLineEdit::event(event);
}
