// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// Whole numbers as the settings file holds them: signed decimal within the 32-bit range, or a
// 32-bit hexadecimal pattern after "0x", "x" or "$" (so "0xFFFFFF00" is -256). Leading blanks
// and a sign may come first; nothing may follow the digits.
std::optional<qint32> parseWholeNumber(QStringView text);

// The parsed number, or the fallback when the text is not a whole number.
qint32 readWholeNumber(QStringView text, qint32 fallback);
