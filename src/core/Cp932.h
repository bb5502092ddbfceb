// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Microsoft's Shift-JIS (code page 932), in which the Windows profile functions write a settings
// file on a Japanese system. Linux reads it through Qt's ICU converter ("windows-31j"); Windows
// through its own code page, since Qt for Windows is often built without ICU and then knows no
// Shift-JIS at all.

// Whether this build can read and write CP932 at all.
bool hasCp932();

// The text of bytes in CP932, or nothing when they are not valid CP932 (a byte that is no
// character, a lead byte without its second byte).
std::optional<QString> decodeCp932(QByteArrayView bytes);

// The bytes of text in CP932, or nothing when it holds a character CP932 has not: never a
// look-alike or a question mark in its place.
std::optional<QByteArray> encodeCp932(const QString &text);
