// SPDX-License-Identifier: MIT
#include "Cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace
{

// Microsoft's Shift-JIS, as ICU names it.
const char *const kCp932 = "windows-31j";

} // namespace

bool hasCp932()
{
    static const bool available = QStringDecoder(kCp932).isValid(); // a Qt without ICU has not
    return available;
}

std::optional<QString> decodeCp932(QByteArrayView bytes)
{
    if (!hasCp932())
        return std::nullopt;
    // Opening the converter costs far more than a short line: one for the thread, made again
    // after an error, which resetting it does not clear.
    thread_local std::optional<QStringDecoder> decoder;
    if (!decoder)
        decoder.emplace(kCp932, QStringConverter::Flag::Stateless);
    QString text = (*decoder)(bytes);
    if (decoder->hasError()) {
        decoder.reset();
        return std::nullopt;
    }
    return text;
}

std::optional<QByteArray> encodeCp932(const QString &text)
{
    if (!hasCp932())
        return std::nullopt;
    QStringEncoder encoder(kCp932, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder(text);
    // Checked by reading the bytes back, as the converter may put a substitute in silently.
    if (encoder.hasError() || decodeCp932(bytes) != text)
        return std::nullopt;
    return bytes;
}
