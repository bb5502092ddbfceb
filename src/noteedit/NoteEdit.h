// SPDX-License-Identifier: MIT
#pragma once

#include "LineView.h"
#include "NoteEditAccessible.h"
#include "core/EditableLine.h"

#include <QBasicTimer>
#include <QList>
#include <QTextLayout>
#include <QWidget>

#include <optional>

class QMouseEvent;
class QWheelEvent;

// The note's one-line edit. It paints, back to front: a white edit box with a thin light-grey
// frame and a grey bottom line (blue and 2 px with focus), a rectangle in the background colour
// with its alpha, then the text inset 3 px. The background element exists only once the look has
// been built, at the first paint, as the note's own look is; until then there is no background
// colour to set or read.
//
// It is an edit of its own rather than a QLineEdit because a line edit lays out and measures its
// whole text at every key and every paint, which freezes the note for seconds with a pasted line
// of megabytes; here only the visible part is ever laid out (LineView). It has the standard keys
// of a one-line edit, mouse selection, the clipboard and the X selection, undo and redo, and input
// methods.
//
// Mouse events go to the note window as signals. The middle button never reaches the editing,
// so a gesture cannot paste the X selection or move the caret.
class NoteEdit : public QWidget
{
    Q_OBJECT
public:
    explicit NoteEdit(QWidget *parent = nullptr);

    // The background element's fill, once the look is built.
    std::optional<quint32> backgroundColor() const;
    // Sets the fill of the background element; does nothing before the look is built.
    void setBackgroundColor(quint32 argb);
    quint32 textColor() const { return m_textColor; }
    void setTextColor(quint32 argb);

    // The whole text: a copy of it is made when first asked for after a change, so that nothing
    // on the way of a key asks for it (see textPart).
    const QString &text() const { return m_line.text(); }
    qsizetype textLength() const { return m_line.size(); }
    // The code units [position, position + length) of the text, clamped to it.
    QString textPart(qsizetype position, qsizetype length) const
    {
        return m_line.mid(position, length);
    }
    // Replaces the whole text with its first line (the undo history starts anew) and leaves the
    // caret at the end.
    void setText(const QString &text);
    // Sets the whole text as the program does: only what stands before the first line break is
    // kept, and a changed text leaves the caret at the start with nothing selected.
    void setNoteText(const QString &text);
    // The same as the note's paste: one edit that undo takes back, so that a paste of an empty or
    // unwanted clipboard never costs the memo.
    void pasteNoteText(const QString &text);
    void clear() { setText(QString()); }
    // Puts text (its first line) in place of the selection or at the caret, as a paste does.
    void insert(const QString &text);

    qsizetype cursorPosition() const { return m_line.cursor(); }
    void setCursorPosition(qsizetype position);
    bool hasSelectedText() const { return m_line.hasSelection(); }
    QString selectedText() const { return m_line.selectedText(); }
    qsizetype selectionStart() const;
    void setSelection(qsizetype start, qsizetype length);
    void selectAll();
    void deselect();
    // The first character that can be seen.
    qsizetype firstVisibleCharacter() const { return m_view.start(); }
    // Where the character at position is drawn, or a null rectangle when it is out of view.
    QRect characterRect(qsizetype position) const;
    // The text position under x, among the characters in view.
    qsizetype positionAt(qreal x) const;

public slots:
    void cut();
    void copy() const;
    void paste();
    void undo();
    void redo();

signals:
    // The text changed; text() has it. The text itself is not sent, so that a key into a line of
    // megabytes does not copy it.
    void textChanged();
    void mouseDown(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void mouseUp(QMouseEvent *event);
    void mouseWheel(QWheelEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct CommandKey;
    static const CommandKey kCommandKeys[];

    // The area the text is drawn in: the edit inset 3 px on every side.
    QRect textArea() const;
    qreal textTop() const;
    const QTextLayout &visibleLayout() const;
    QRect caretRect() const;
    // The part of the text that input methods see around the caret, and where it starts.
    qsizetype surroundingStart() const;
    // Scrolls so that the caret is seen, and with it the whole text being composed where it
    // fits (an input method may keep its own caret at the start of that text).
    void keepCaretVisible();
    // Makes the text being composed the edit's own, where it is shown, before a click moves the
    // caret away from it.
    void commitComposition();
    // Whether an input method's event is its own commit of what a click has committed already.
    bool isLateCommitOfClick(const QInputMethodEvent *event);

    bool handleStandardKey(QKeyEvent *event);
    // Whether the edit acts on the key (so that no shortcut of the window takes it).
    bool isEditingKey(const QKeyEvent *event) const;
    // After the text, caret or selection changed: scrolls the caret into view, restarts its
    // blinking, repaints, and tells the world if the text changed.
    void afterChange(bool textChanged);
    void moveCursor(qsizetype position, bool extend);
    void offerSelection() const; // the X selection, where the desktop has one
    void restartCaretBlink();

    EditableLine m_line;
    mutable LineView m_view;
    QString m_preedit;
    qsizetype m_preeditCaret = 0;
    QList<QTextLayout::FormatRange> m_preeditFormats;
    // What a click committed of the composition, until the input method's own commit of it
    // (which some send later, over their bus) has been let pass.
    QString m_committedAtClick;

    bool m_selectingWithMouse = false;
    QBasicTimer m_tripleClick; // runs for a double click's interval after a double click
    QBasicTimer m_caretBlink;
    bool m_hasCaret = false;   // from focus in to focus out
    bool m_caretShown = false; // the blink's phase
    int m_blinksLeft = 0;

    NoteEditAnnouncer m_announcer;

    bool m_lookBuilt = false;
    quint32 m_background = 0xFFFFFF00; // the look's yellow until a colour is applied
    quint32 m_textColor = 0xFF000000;
};
