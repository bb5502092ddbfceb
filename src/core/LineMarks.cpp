// SPDX-License-Identifier: MIT
#include "LineMarks.h"

void LineMarks::reserve(std::size_t lines, std::size_t textSize)
{
    // A distance under 32 bytes packs into one byte; each longer one into at most five, and there
    // are at most textSize / 32 of them. One hash byte at most a line.
    m_packed.reserve(2 * lines + textSize / 8 + 16);
}

void LineMarks::append(const Mark &mark)
{
    quint64 packed = quint64(mark.start - m_lastStart) << kFlagBits;
    if (mark.section)
        packed |= kSectionFlag;
    if (!mark.ascii)
        packed |= kHashFlag;
    while (packed >= 0x80) {
        m_packed.push_back(quint8(packed | 0x80));
        packed >>= 7;
    }
    m_packed.push_back(quint8(packed));
    if (!mark.ascii)
        m_packed.push_back(mark.nameHash);
    m_lastStart = mark.start;
}
