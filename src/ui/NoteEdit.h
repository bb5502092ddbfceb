#pragma once

#include <QLineEdit>

#include <optional>

class QMouseEvent;
class QWheelEvent;

// The note's one-line edit. It paints, back to front: a white edit box with a thin light-grey
// frame and a grey bottom line (blue and 2 px with focus), a rectangle in the background colour
// with its alpha, then the text inset 3 px. The background element exists only once the look has
// been built, at the first paint, as the note's own look is; until then there is no background
// colour to set or read.
//
// Mouse events go to the note window as signals. The middle button never reaches the line edit,
// so a gesture cannot paste the X selection or move the caret.
class NoteEdit : public QLineEdit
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

    // Sets the whole text as the program does: only what stands before the first line break is
    // kept, and a changed text leaves the caret at the start with nothing selected.
    void setNoteText(const QString &text);

signals:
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
    bool event(QEvent *event) override;

private:
    bool m_lookBuilt = false;
    quint32 m_background = 0xFFFFFF00; // the look's yellow until a colour is applied
    quint32 m_textColor = 0xFF000000;
};
