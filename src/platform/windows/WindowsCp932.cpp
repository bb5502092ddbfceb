// SPDX-License-Identifier: MIT
#include "core/Cp932.h"

#include <qt_windows.h>

#include <limits>

namespace
{

constexpr UINT kCp932 = 932;

bool fitsAnInt(qsizetype size)
{
    return size <= std::numeric_limits<int>::max();
}

} // namespace

bool hasCp932()
{
    // A Windows without the Japanese code page installed (it is there on every Windows since XP).
    static const bool available = IsValidCodePage(kCp932) != 0;
    return available;
}

std::optional<QString> decodeCp932(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    if (!hasCp932() || !fitsAnInt(bytes.size()))
        return std::nullopt;
    // MB_ERR_INVALID_CHARS: an invalid byte fails the whole call instead of turning into U+30FB
    // or U+FFFD, so that the caller can read the line in another code page.
    const auto size = int(bytes.size());
    const int length =
        MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    QString text(length, Qt::Uninitialized);
    if (MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data(), size,
                            reinterpret_cast<wchar_t *>(text.data()), length) != length)
        return std::nullopt;
    return text;
}

std::optional<QByteArray> encodeCp932(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    if (!hasCp932() || !fitsAnInt(text.size()))
        return std::nullopt;
    // WC_NO_BEST_FIT_CHARS: a character CP932 has not becomes the default character (which the
    // flag below reports) rather than a look-alike, which would read back as other text.
    const auto wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const auto size = int(text.size());
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide, size, nullptr, 0,
                                           nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return std::nullopt;
    QByteArray bytes(length, Qt::Uninitialized);
    if (WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide, size, bytes.data(), length, nullptr,
                            &usedDefault) != length ||
        usedDefault)
        return std::nullopt;
    // Checked by reading the bytes back, as a lone surrogate may come out as a character.
    if (decodeCp932(bytes) != text)
        return std::nullopt;
    return bytes;
}
