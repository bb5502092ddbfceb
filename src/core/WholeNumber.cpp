// SPDX-License-Identifier: MIT
#include "WholeNumber.h"

#include <limits>

namespace
{

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Strips the hexadecimal prefix; returns false when there is none.
bool takeHexPrefix(QStringView &rest)
{
    // One-character prefixes are tried first, and a lone "0" is no prefix, so "0" and "07" stay
    // decimal.
    if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X')) {
        rest = rest.mid(1);
        return true;
    }
    if (rest.size() >= 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X')) {
        rest = rest.mid(2);
        return true;
    }
    return false;
}

std::optional<quint32> parseHexPattern(QStringView digits)
{
    // More than eight digits would overflow 32 bits; leading zeros count too, so "0x000000001" is
    // refused.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    quint32 pattern = 0;
    for (QChar c : digits) {
        const int v = hexDigitValue(c);
        if (v < 0)
            return std::nullopt;
        // Each digit shifts in four bits: "FFFFFF00" builds 0xFFFFFF00, which the caller
        // reinterprets as -256.
        pattern = (pattern << 4) | quint32(v);
    }
    return pattern;
}

std::optional<qint64> parseDecimalMagnitude(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    qint64 magnitude = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        // Stopping just past 2^31 keeps the product from overflowing on long input yet lets
        // "-2147483648" through; a positive 2^31 is refused by the range check.
        if (magnitude > qint64(1) << 31) // already outside the range, whatever the sign
            return std::nullopt;
    }
    return magnitude;
}

} // namespace

std::optional<qint32> parseWholeNumber(QStringView text)
{
    QStringView rest = text;
    // Only spaces and tabs are skipped, and only before the sign, so "- 5" is refused.
    while (!rest.isEmpty() && isBlank(rest.front()))
        rest = rest.mid(1);

    bool negative = false;
    if (rest.startsWith(u'-') || rest.startsWith(u'+')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }

    if (takeHexPrefix(rest)) {
        const auto pattern = parseHexPattern(rest);
        if (!pattern)
            return std::nullopt;
        // The pattern is taken bit for bit; a sign negates it in 32-bit arithmetic.
        const quint32 bits = negative ? quint32(0) - *pattern : *pattern;
        // So "-$1" is -1 and "-0xFFFFFFFF" is 1.
        return qint32(bits);
    }

    const auto magnitude = parseDecimalMagnitude(rest);
    if (!magnitude)
        return std::nullopt;
    const qint64 value = negative ? -*magnitude : *magnitude;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

qint32 readWholeNumber(QStringView text, qint32 fallback)
{
    // Empty or blank text has no digits and gives the fallback.
    return parseWholeNumber(text).value_or(fallback);
}
