// SPDX-License-Identifier: MIT
// libFuzzer target: any text as a whole number. A number that is read is written back in
// decimal and read again as the same number. And whatever the text, the number its first four
// bytes make reads back as itself when written as a user would write it: in decimal, with a
// sign and blanks before it, or as its 32-bit pattern in hexadecimal; with anything after its
// digits it is not read at all.
#include "core/WholeNumber.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

void expectReadsAs(const QString &text, qint32 number)
{
    if (parseWholeNumber(text) != number)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto parsed = parseWholeNumber(text))
        expectReadsAs(QString::number(*parsed), *parsed);

    quint32 bits = 0;
    if (size > 0)
        std::memcpy(&bits, data, std::min(size, sizeof bits));
    const auto number = qint32(bits);
    const QString decimal = QString::number(number);
    expectReadsAs(decimal, number);
    expectReadsAs(QStringLiteral(" \t ") + decimal, number);
    if (number >= 0)
        expectReadsAs(u'+' + decimal, number);
    const QString hex = QString::number(bits, 16);
    expectReadsAs(QStringLiteral("0x") + hex, number);
    expectReadsAs(QStringLiteral("$") + hex.toUpper(), number);
    if (parseWholeNumber(decimal + u'x') || parseWholeNumber(decimal + u' '))
        std::abort();
    return 0;
}
