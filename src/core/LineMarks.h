// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// The lines of a settings file that open a section or hold a key, in the order they stand, packed
// for a file of millions of short key lines: each line's start is kept as its distance from the
// previous one, seven bits to a byte, so that a line costs one byte where an array of offsets
// would cost four to eight. A name that is not ASCII also keeps one byte of its hash, which lets
// a search skip decoding it; an ASCII name is compared where it stands.
class LineMarks
{
public:
    struct Mark {
        qint32 start = 0;
        bool section = false;
        bool ascii = true;   // the name is ASCII bytes
        quint8 nameHash = 0; // of a name that is not ASCII
    };

    // Room for `lines` marks in a text of `textSize` bytes, taken at once: a growing array would
    // copy itself while the file is read. Pages never written to cost no memory.
    void reserve(std::size_t lines, std::size_t textSize);
    // Marks must come in the order of their starts.
    void append(const Mark &mark);
    bool empty() const { return m_packed.empty(); }

    class Iterator
    {
    public:
        const Mark &operator*() const { return m_mark; }
        const Mark *operator->() const { return &m_mark; }
        Iterator &operator++()
        {
            m_at = m_next;
            read(m_mark.start);
            return *this;
        }
        bool operator==(const Iterator &other) const { return m_at == other.m_at; }

    private:
        friend class LineMarks;
        Iterator(const std::vector<quint8> *packed, std::size_t at)
            : m_packed(packed), m_at(at), m_next(at)
        {
            read(0);
        }
        // Unpacks the mark at m_at (see append()).
        void read(qint32 previousStart)
        {
            const std::vector<quint8> &packed = *m_packed;
            if (m_at >= packed.size())
                return;
            std::size_t p = m_at;
            quint64 value = 0;
            int shift = 0;
            quint8 byte = 0;
            do {
                byte = packed[p++];
                value |= quint64(byte & 0x7F) << shift;
                shift += 7;
            } while (byte & 0x80);
            m_mark.start = previousStart + qint32(value >> kFlagBits);
            m_mark.section = value & kSectionFlag;
            m_mark.ascii = !(value & kHashFlag);
            m_mark.nameHash = m_mark.ascii ? 0 : packed[p++];
            m_next = p;
        }

        const std::vector<quint8> *m_packed;
        std::size_t m_at;   // where the current mark is packed
        std::size_t m_next; // where the next one is
        Mark m_mark;
    };
    Iterator begin() const { return Iterator(&m_packed, 0); }
    Iterator end() const { return Iterator(&m_packed, m_packed.size()); }

private:
    // A mark packed: its distance from the previous start, shifted past two flags, in bytes of
    // seven bits (the lowest first, the top bit set on all but the last), then the hash byte of
    // a name that is not ASCII.
    static constexpr quint64 kSectionFlag = 1;
    static constexpr quint64 kHashFlag = 2;
    static constexpr int kFlagBits = 2;

    std::vector<quint8> m_packed;
    qint32 m_lastStart = 0;
};
