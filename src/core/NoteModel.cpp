// SPDX-License-Identifier: MIT
#include "NoteModel.h"

#include "Rounding.h"
#include "TextSize.h"

const SliderRange NoteModel::widthRange{20, 1000, 1};

template <typename Value, typename... Signal>
void NoteModel::change(Value &held, const Value &value, void (NoteModel::*changed)(Signal...))
{
    // Comparing first makes a set of the value already held signal nothing; the signal then
    // carries the stored value, not the argument.
    if (value == held)
        return;
    held = value;
    emit(this->*changed)(held);
}

// The width starts at the range's minimum, truncated to int, before any set.
NoteModel::NoteModel(QObject *parent) : QObject(parent), m_width(int(widthRange.minimum)) {}

void NoteModel::setWidth(double width)
{
    // The request is normalised by the range, then rounded half to even into whole pixels, so two
    // requests that land on one pixel width signal only once.
    change(m_width, roundHalfEven(widthRange.normalise(width)), &NoteModel::widthChanged);
}

void NoteModel::setTextSize(int size)
{
    change(m_textSize, TextSize::clamp(size), &NoteModel::textSizeChanged);
}

void NoteModel::setBackgroundColor(qint32 color)
{
    change(m_backgroundColor, color, &NoteModel::backgroundColorChanged);
}

void NoteModel::setTextColor(qint32 color)
{
    change(m_textColor, color, &NoteModel::textColorChanged);
}

void NoteModel::holdLook(qint32 backgroundColor, qint32 textColor, int textSize)
{
    // Assigned directly, with no signal and no clamp, so a save before showLook() writes the
    // values as read.
    m_backgroundColor = backgroundColor;
    m_textColor = textColor;
    m_textSize = textSize;
}

void NoteModel::showLook()
{
    // All three are signalled even where unchanged, because holdLook() signalled none; the text
    // size is clamped only here.
    emit backgroundColorChanged(m_backgroundColor);
    emit textColorChanged(m_textColor);
    m_textSize = TextSize::clamp(m_textSize);
    emit textSizeChanged(m_textSize);
}

void NoteModel::setHotKeyDigit(const QString &digit)
{
    change(m_hotKeyDigit, digit, &NoteModel::hotKeyDigitChanged);
}

void NoteModel::setKeyWatching(bool on)
{
    change(m_keyWatching, on, &NoteModel::keyWatchingChanged);
}

void NoteModel::setBlinking(bool on)
{
    change(m_blinking, on, &NoteModel::blinkingChanged);
}
