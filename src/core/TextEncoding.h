// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>

#include <functional>
#include <optional>

// The encodings a settings file is found in, and what tells them apart by their bytes alone.
enum class FileEncoding { Utf8, Utf8WithBom, Utf16LE, Utf16BE, Cp932, Latin1 };

// The byte-order mark an encoding writes (empty for those without one).
QByteArrayView byteOrderMark(FileEncoding encoding);
// The encoding the byte-order mark at the start of `bytes` names: Utf8 where there is none.
FileEncoding byteOrderMarkAtStart(QByteArrayView bytes);

bool isUtf16(FileEncoding encoding);
QStringConverter::Encoding utf16Of(FileEncoding encoding);
// UTF-16 bytes (past their byte-order mark) as UTF-8, decoded a slice at a time: beside the bytes
// and the UTF-8 made, only one slice's text is held, never the whole text as a string.
QByteArray utf8OfUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding);
// The same for bytes that come a part at a time (read from a file), without holding them all:
// add() each part in order, then take the UTF-8 from finish(). `expectedBytes` is how many will
// come, as far as known.
class Utf8OfUtf16
{
public:
    Utf8OfUtf16(QStringConverter::Encoding encoding, qsizetype expectedBytes);
    void add(QByteArrayView bytes);
    QByteArray finish();

private:
    QStringDecoder m_decoder;
    QString m_carried; // a high surrogate whose low one comes with the next part
    QByteArray m_utf8;
};
// The other way: UTF-8 text as UTF-16 bytes (without a byte-order mark), a slice at a time: hands
// each slice's bytes to `take`, and stops at the first it refuses; says whether it took them all.
bool utf16SlicesOfUtf8(QByteArrayView utf8, QStringConverter::Encoding encoding,
                       const std::function<bool(QByteArrayView)> &take);
// The size of well-formed UTF-8 text as UTF-16 bytes, counted without making them: two bytes for
// each character, four for one past U+FFFF.
qsizetype utf16SizeOfUtf8(QByteArrayView utf8);
// Appends UTF-8 text to `to` as UTF-16 bytes, made a slice at a time.
void appendUtf16OfUtf8(QByteArray &to, QByteArrayView utf8, QStringConverter::Encoding encoding);
// Whether appendUtf16OfUtf8() makes exactly `utf16` of `utf8`, found a slice at a time: nothing but
// one slice is made.
bool utf8EncodesAs(QByteArrayView utf8, QStringConverter::Encoding encoding, QByteArrayView utf16);
// UTF-16 written without a byte-order mark, told by where its zero bytes stand.
std::optional<FileEncoding> marklessUtf16(QByteArrayView bytes);

bool isAscii(const char *begin, const char *end);
// Well-formed UTF-8 as Qt's decoder takes it.
bool isValidUtf8(const char *begin, const char *end);
bool isValidUtf8(QByteArrayView bytes);
// The text in Latin-1, or nothing where a character lies outside it.
std::optional<QByteArray> encodeLatin1(const QString &text);
