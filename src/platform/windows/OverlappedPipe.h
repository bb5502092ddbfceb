// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <windows.h>

// One end of a connected named pipe, read and written with Windows' overlapped I/O: at most one
// read and one write in flight, each done when its event is set. Whoever owns it waits on those
// events: the note in its event loop, a start blocking. What is in flight is cancelled and waited
// for before the handle closes, so the system never writes into memory that is gone.
class OverlappedPipe
{
public:
    // Takes over `pipe`, a handle opened for overlapped I/O; nothing when INVALID_HANDLE_VALUE.
    explicit OverlappedPipe(HANDLE pipe = INVALID_HANDLE_VALUE);
    ~OverlappedPipe();
    OverlappedPipe(const OverlappedPipe &) = delete;
    OverlappedPipe &operator=(const OverlappedPipe &) = delete;

    bool isOpen() const { return m_pipe != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return m_pipe; }
    // Cancels what is in flight and closes; a pipe's other end then sees it broken.
    void close();
    // Takes over another handle, closing the one held.
    void reset(HANDLE pipe);

    // How an operation in flight stands.
    enum class Progress { Pending, Done, Ended };

    HANDLE readEvent() const { return m_read.hEvent; }
    bool isReading() const { return m_reading; }
    // Starts reading at most `size` bytes (up to the chunk's size). Ended, with the reason in
    // error(), when the pipe is closed or broken; Pending otherwise, also when the read has
    // already finished: finishRead() takes what came.
    Progress startRead(qsizetype size);
    // Appends what the read brought to `into` once it has finished.
    Progress finishRead(QByteArray &into);

    HANDLE writeEvent() const { return m_write.hEvent; }
    bool isWriting() const { return m_writing; }
    // Starts writing all of `bytes`, after what is in flight; Ended, with the reason in error(),
    // when the pipe is closed or broken.
    Progress startWrite(const QByteArray &bytes);
    // Done once all was written; a part left is written again at once and stays Pending.
    Progress finishWrite();
    // Cancels the write in flight, and waits until the system has let go of its bytes.
    void cancelWrite();

    QString error() const { return m_error; }

private:
    Progress ended(DWORD code);
    // How the operation in flight stands; once it has ended, it is no longer in flight and
    // `transferred` says how much it moved.
    Progress collect(OVERLAPPED &operation, bool &inFlight, DWORD *transferred);
    void cancel(OVERLAPPED &operation, bool &inFlight);

    HANDLE m_pipe = INVALID_HANDLE_VALUE;
    OVERLAPPED m_read{};
    OVERLAPPED m_write{};
    bool m_reading = false;
    bool m_writing = false;
    char m_chunk[4096];
    QByteArray m_writeBytes; // in flight: held, unchanged, until the system has written them
    QByteArray m_queued;     // to be written once those are
    QString m_error;
};
