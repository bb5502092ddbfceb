// SPDX-License-Identifier: MIT
#pragma once

#include "SliderRange.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

// What the note is, below the windows that show it: its width, text size and colours, the digit
// of its show/hide key, whether the keys are watched and whether it blinks. The settings window,
// the note's gestures and menu and the hot keys change it here; it signals each change, and the
// windows show it. One is made where the program starts and handed to each window.
//
// It starts zeroed, as the program did before the settings file is read: the windows show their
// design values until the note's first show reads the file.
class NoteModel : public QObject
{
    Q_OBJECT
public:
    explicit NoteModel(QObject *parent = nullptr);

    // The width, as the settings window's width slider holds it: within the slider's range, in
    // whole pixels. It starts at the range's minimum, where the slider starts.
    static const SliderRange widthRange;
    int width() const { return m_width; }
    // Normalised by the range's rules; signalled only when the width really changes, so that a
    // request the range turns into the width held leaves a note made narrower otherwise as it is.
    void setWidth(double width);

    // The text size; a size set is clamped into TextSize's range.
    int textSize() const { return m_textSize; }
    void setTextSize(int size);

    // The background and text colours, ARGB bit for bit.
    qint32 backgroundColor() const { return m_backgroundColor; }
    qint32 textColor() const { return m_textColor; }
    void setBackgroundColor(qint32 color);
    void setTextColor(qint32 color);

    // The colours and text size read from the settings file at the start are held unshown until
    // the first show shows them, after its information box, so that a save meanwhile writes what
    // was read. The text size is held as read and clamped when it is shown.
    void holdLook(qint32 backgroundColor, qint32 textColor, int textSize);
    void showLook();

    // The digit of the show/hide key (Ctrl+Alt+digit): "1" to "5".
    QString hotKeyDigit() const { return m_hotKeyDigit; }
    void setHotKeyDigit(const QString &digit);

    // Whether the show/hide and close keys are watched ("キー入力監視").
    bool keyWatching() const { return m_keyWatching; }
    void setKeyWatching(bool on);

    // Whether the note turns grey and back every second ("フォーム点滅").
    bool blinking() const { return m_blinking; }
    void setBlinking(bool on);

    // The show/hide key or the close key was pressed: the note window acts on it.
    void requestToggle() { emit toggleRequested(); }
    void requestClose() { emit closeRequested(); }

signals:
    void widthChanged(int width);
    void textSizeChanged(int size);
    void backgroundColorChanged(qint32 color);
    void textColorChanged(qint32 color);
    void hotKeyDigitChanged(const QString &digit);
    void keyWatchingChanged(bool on);
    void blinkingChanged(bool on);
    void toggleRequested();
    void closeRequested();

private:
    // Takes the value, and signals it, where it differs from the one held.
    template <typename Value, typename... Signal>
    void change(Value &held, const Value &value, void (NoteModel::*changed)(Signal...));

    int m_width;
    int m_textSize = 0;
    qint32 m_backgroundColor = 0;
    qint32 m_textColor = 0;
    QString m_hotKeyDigit = QStringLiteral("1");
    bool m_keyWatching = true;
    bool m_blinking = false;
};
