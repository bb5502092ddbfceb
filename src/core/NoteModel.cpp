// SPDX-License-Identifier: MIT
#include "NoteModel.h"

#include "Rounding.h"
#include "TextSize.h"

const SliderRange NoteModel::widthRange{20, 1000, 1};

NoteModel::NoteModel(QObject *parent) : QObject(parent), m_width(int(widthRange.minimum)) {}

void NoteModel::setWidth(double width)
{
    const int normalised = roundHalfEven(widthRange.normalise(width));
    if (normalised == m_width)
        return;
    m_width = normalised;
    emit widthChanged(m_width);
}

void NoteModel::setTextSize(int size)
{
    size = TextSize::clamp(size);
    if (size == m_textSize)
        return;
    m_textSize = size;
    emit textSizeChanged(m_textSize);
}

void NoteModel::setBackgroundColor(qint32 color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    emit backgroundColorChanged(color);
}

void NoteModel::setTextColor(qint32 color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    emit textColorChanged(color);
}

void NoteModel::holdLook(qint32 backgroundColor, qint32 textColor, int textSize)
{
    m_backgroundColor = backgroundColor;
    m_textColor = textColor;
    m_textSize = textSize;
}

void NoteModel::showLook()
{
    emit backgroundColorChanged(m_backgroundColor);
    emit textColorChanged(m_textColor);
    m_textSize = TextSize::clamp(m_textSize);
    emit textSizeChanged(m_textSize);
}

void NoteModel::setHotKeyDigit(const QString &digit)
{
    if (digit == m_hotKeyDigit)
        return;
    m_hotKeyDigit = digit;
    emit hotKeyDigitChanged(digit);
}

void NoteModel::setKeyWatching(bool on)
{
    if (on == m_keyWatching)
        return;
    m_keyWatching = on;
    emit keyWatchingChanged(on);
}

void NoteModel::setBlinking(bool on)
{
    if (on == m_blinking)
        return;
    m_blinking = on;
    emit blinkingChanged(on);
}
