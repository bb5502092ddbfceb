// SPDX-License-Identifier: MIT
#pragma once

// A device in front of a file that takes only the first N bytes of it, as a full disk does:
// a write that would reach past byte N writes up to it and fails. Write faults are tested this
// way without root and without a disk of that size. The code under test owns the device and may
// destroy it before it returns: what the test wants to know afterwards is counted in `failures`,
// which the test owns.
#include <QIODevice>

class FailDevice : public QIODevice
{
public:
    FailDevice(QIODevice *file, qint64 capacity, int *failures = nullptr)
        : m_file(file), m_capacity(capacity), m_failures(failures)
    {
        open(file->openMode() | QIODevice::Unbuffered);
        QIODevice::seek(file->pos());
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_file->size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_file->seek(pos); }

protected:
    qint64 readData(char *data, qint64 maxSize) override { return m_file->read(data, maxSize); }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 room = qMax<qint64>(0, m_capacity - pos());
        if (size <= room)
            return m_file->write(data, size);
        if (room > 0)
            m_file->write(data, room);
        if (m_failures)
            ++*m_failures; // a write that reached past the capacity
        setErrorString(QStringLiteral("No space left on device (after %1 bytes)").arg(m_capacity));
        return -1;
    }

private:
    QIODevice *m_file;
    qint64 m_capacity;
    int *m_failures;
};
