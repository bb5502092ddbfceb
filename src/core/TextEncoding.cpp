// SPDX-License-Identifier: MIT
#include "TextEncoding.h"

#include <QStringDecoder>

#include <cstring>

namespace
{

// The byte-order marks a settings file may start with, each written here and nowhere else.
struct ByteOrderMark {
    FileEncoding encoding;
    QByteArrayView bytes;
};
const ByteOrderMark kByteOrderMarks[] = {
    {FileEncoding::Utf16LE, QByteArrayView("\xFF\xFE", 2)},
    {FileEncoding::Utf16BE, QByteArrayView("\xFE\xFF", 2)},
    {FileEncoding::Utf8WithBom, QByteArrayView("\xEF\xBB\xBF", 3)},
};

// How much of a UTF-16 file is decoded at a time.
constexpr qsizetype kSliceBytes = 256 * 1024;

// Feeds `bytes` to `decoder` a slice at a time and hands each slice's text to `take`: the decoder
// carries a character split between two slices over, and a surrogate pair split between them
// is handed over whole, with the next slice.
template <typename Take>
void decodeInSlices(QStringDecoder &decoder, QByteArrayView bytes, Take &&take)
{
    QString carried;
    for (qsizetype at = 0; at < bytes.size(); at += kSliceBytes) {
        QString text = carried + decoder(bytes.sliced(at, qMin(kSliceBytes, bytes.size() - at)));
        carried.clear();
        if (!text.isEmpty() && text.back().isHighSurrogate()) {
            carried = text.back();
            text.chop(1);
        }
        take(text);
    }
    if (!carried.isEmpty())
        take(carried);
}

} // namespace

// A character split between two slices is carried over by the decoder; a surrogate pair is never
// split, as it comes from one UTF-8 sequence.
bool utf16SlicesOfUtf8(QByteArrayView utf8, QStringConverter::Encoding encoding,
                       const std::function<bool(QByteArrayView)> &take)
{
    // A mark at the start is text like any other: the UTF-16 it came from held it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QStringEncoder encoder(encoding);
    for (qsizetype at = 0; at < utf8.size(); at += kSliceBytes) {
        const QString text = decoder(utf8.sliced(at, qMin(kSliceBytes, utf8.size() - at)));
        if (!take(QByteArray(encoder(text))))
            return false;
    }
    return true;
}

qsizetype utf16SizeOfUtf8(QByteArrayView utf8)
{
    // A character starts at each byte that does not continue one; one of four bytes (a lead byte
    // from 0xF0) takes a surrogate pair.
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        units += ((byte & 0xC0) != 0x80) + (byte >= 0xF0);
    }
    return 2 * units;
}

void appendUtf16OfUtf8(QByteArray &to, QByteArrayView utf8, QStringConverter::Encoding encoding)
{
    utf16SlicesOfUtf8(utf8, encoding, [&to](QByteArrayView slice) {
        to += slice;
        return true;
    });
}

bool utf8EncodesAs(QByteArrayView utf8, QStringConverter::Encoding encoding, QByteArrayView utf16)
{
    qsizetype matched = 0;
    const bool same = utf16SlicesOfUtf8(utf8, encoding, [&](QByteArrayView slice) {
        if (!utf16.sliced(matched).startsWith(slice))
            return false;
        matched += slice.size();
        return true;
    });
    return same && matched == utf16.size();
}

QByteArray utf8OfUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    Utf8OfUtf16 utf8(encoding, bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += kSliceBytes)
        utf8.add(bytes.sliced(at, qMin(kSliceBytes, bytes.size() - at)));
    return utf8.finish();
}

Utf8OfUtf16::Utf8OfUtf16(QStringConverter::Encoding encoding, qsizetype expectedBytes)
    : m_decoder(encoding)
{
    // Room for the most it can take (two bytes of UTF-16 are at most three of UTF-8), taken at
    // once: an array that grew as it went would be copied, old and new held at once. Pages never
    // written to cost no memory, and what is left over is given back by finish().
    m_utf8.reserve(expectedBytes / 2 * 3 + 3);
}

// The decoder carries a character split between two parts over; a surrogate pair split between
// them is made UTF-8 whole, with the next part.
void Utf8OfUtf16::add(QByteArrayView bytes)
{
    QString text = m_carried + m_decoder(bytes);
    m_carried.clear();
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        m_carried = text.back();
        text.chop(1);
    }
    m_utf8 += text.toUtf8();
}

QByteArray Utf8OfUtf16::finish()
{
    if (!m_carried.isEmpty())
        m_utf8 += m_carried.toUtf8();
    m_carried.clear();
    m_utf8.squeeze();
    return std::move(m_utf8);
}

QByteArrayView byteOrderMark(FileEncoding encoding)
{
    for (const ByteOrderMark &mark : kByteOrderMarks) {
        if (mark.encoding == encoding)
            return mark.bytes;
    }
    return {};
}

FileEncoding byteOrderMarkAtStart(QByteArrayView bytes)
{
    for (const ByteOrderMark &mark : kByteOrderMarks) {
        if (bytes.startsWith(mark.bytes))
            return mark.encoding;
    }
    return FileEncoding::Utf8;
}

bool isUtf16(FileEncoding encoding)
{
    return encoding == FileEncoding::Utf16LE || encoding == FileEncoding::Utf16BE;
}

QStringConverter::Encoding utf16Of(FileEncoding encoding)
{
    return encoding == FileEncoding::Utf16BE ? QStringConverter::Utf16BE
                                             : QStringConverter::Utf16LE;
}

// UTF-16 written without a byte-order mark: every line ends in a line feed, whose zero byte
// stands on one side of its pair, as do those of most other ASCII characters (every key and
// section name), while the other side seldom holds a zero. It must also decode without error.
// UTF-8 and the legacy code pages hold no zero bytes in the text of a settings file.
std::optional<FileEncoding> marklessUtf16(QByteArrayView bytes)
{
    if (bytes.size() < 4 || bytes.size() % 2 != 0 ||
        !std::memchr(bytes.data(), 0, std::size_t(bytes.size())))
        return std::nullopt;
    qsizetype zeroFirst = 0;
    qsizetype zeroSecond = 0;
    bool lineFeedLE = false;
    bool lineFeedBE = false;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char first = bytes[i];
        const char second = bytes[i + 1];
        zeroFirst += first == 0;
        zeroSecond += second == 0;
        lineFeedLE = lineFeedLE || (first == '\n' && second == 0);
        lineFeedBE = lineFeedBE || (first == 0 && second == '\n');
    }
    FileEncoding encoding;
    if (lineFeedLE && zeroSecond >= 4 && zeroFirst * 4 < zeroSecond)
        encoding = FileEncoding::Utf16LE;
    else if (lineFeedBE && zeroFirst >= 4 && zeroSecond * 4 < zeroFirst)
        encoding = FileEncoding::Utf16BE;
    else
        return std::nullopt;
    QStringDecoder decoder(utf16Of(encoding));
    decodeInSlices(decoder, bytes, [](const QString &) {});
    if (decoder.hasError())
        return std::nullopt;
    return encoding;
}

bool isAscii(const char *begin, const char *end)
{
    const char *p = begin;
    // Eight bytes at a time: a whole file of ASCII is checked at the speed of memory.
    for (; end - p >= 8; p += 8) {
        quint64 word = 0;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; p != end; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    return true;
}

// Well-formed UTF-8 as the decoder takes it: no overlong forms, no surrogates, nothing past
// U+10FFFF.
bool isValidUtf8(const char *begin, const char *end)
{
    const auto *p = reinterpret_cast<const unsigned char *>(begin);
    const auto *e = reinterpret_cast<const unsigned char *>(end);
    while (p != e) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (e - p <= more)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= more; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += more + 1;
    }
    return true;
}

bool isValidUtf8(QByteArrayView bytes)
{
    return isValidUtf8(bytes.begin(), bytes.end());
}

std::optional<QByteArray> encodeLatin1(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
    }
    return text.toLatin1();
}
