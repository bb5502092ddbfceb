// SPDX-License-Identifier: MIT
#include "OverlappedPipe.h"

#include "../SystemError.h"

#include <algorithm>
#include <utility>

OverlappedPipe::OverlappedPipe(HANDLE pipe) : m_pipe(pipe)
{
    // Manual reset: the owner's waits and GetOverlappedResult both see a finished operation.
    m_read.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A failed CreateEventW leaves hEvent null; startRead and startWrite then report Ended instead
    // of starting I/O without an event.
    m_write.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

OverlappedPipe::~OverlappedPipe()
{
    // Closes the pipe before the events: cancelling waits on the operations, whose results are
    // read through those events.
    close();
    if (m_read.hEvent)
        CloseHandle(m_read.hEvent);
    if (m_write.hEvent)
        CloseHandle(m_write.hEvent);
}

void OverlappedPipe::close()
{
    if (!isOpen())
        return;
    // The read is cancelled first; cancelWrite then also drops the bytes in flight and those
    // queued, so nothing is sent after close.
    cancel(m_read, m_reading);
    cancelWrite();
    CloseHandle(std::exchange(m_pipe, INVALID_HANDLE_VALUE));
}

void OverlappedPipe::reset(HANDLE pipe)
{
    close();
    m_pipe = pipe;
    // close has already cleared both in-flight flags; clearing the error lets the new handle start
    // without the old reason.
    m_error.clear();
}

void OverlappedPipe::cancel(OVERLAPPED &operation, bool &inFlight)
{
    if (!inFlight)
        return;
    DWORD transferred = 0;
    // Waited for even when the cancel came too late: the operation ends either way.
    CancelIoEx(m_pipe, &operation);
    // Blocks until the system has finished with the buffer; the manual-reset event is then cleared
    // so it does not signal the next operation as already done.
    GetOverlappedResult(m_pipe, &operation, &transferred, TRUE);
    ResetEvent(operation.hEvent);
    inFlight = false;
}

void OverlappedPipe::cancelWrite()
{
    cancel(m_write, m_writing);
    m_writeBytes.clear();
    m_queued.clear();
}

OverlappedPipe::Progress OverlappedPipe::ended(DWORD code)
{
    switch (code) {
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED:
    // Any of these three means the other end is gone and gets one message; every other code gets
    // the system's text.
    case ERROR_NO_DATA: // the other end is closing
        m_error = QStringLiteral("the connection was closed");
        break;
    default:
        m_error = systemError(code);
    }
    return Progress::Ended;
}

OverlappedPipe::Progress OverlappedPipe::startRead(qsizetype size)
{
    if (m_reading)
        return Progress::Pending;
    if (!isOpen() || !m_read.hEvent)
        return ended(isOpen() ? GetLastError() : ERROR_PIPE_NOT_CONNECTED);
    // Kept within the chunk buffer: a size of 0 asks for 1 byte, 10000 asks for 4096.
    const auto wanted = DWORD(std::clamp<qsizetype>(size, 1, qsizetype(sizeof m_chunk)));
    // A read that finishes at once also sets its event: it is taken as any other.
    if (!ReadFile(m_pipe, m_chunk, wanted, nullptr, &m_read) && GetLastError() != ERROR_IO_PENDING)
        return ended(GetLastError());
    m_reading = true;
    return Progress::Pending;
}

OverlappedPipe::Progress OverlappedPipe::collect(OVERLAPPED &operation, bool &inFlight,
                                                 DWORD *transferred)
{
    *transferred = 0;
    // Nothing in flight: Done with 0 bytes on an open pipe, so finishRead appends nothing; Ended
    // once the pipe is closed.
    if (!inFlight)
        return isOpen() ? Progress::Done : ended(ERROR_PIPE_NOT_CONNECTED);
    if (!GetOverlappedResult(m_pipe, &operation, transferred, FALSE)) {
        const DWORD code = GetLastError();
        // Still running: the flag stays set and the caller waits on the event again.
        if (code == ERROR_IO_INCOMPLETE)
            return Progress::Pending;
        inFlight = false;
        ResetEvent(operation.hEvent);
        return ended(code);
    }
    inFlight = false;
    ResetEvent(operation.hEvent);
    return Progress::Done;
}

OverlappedPipe::Progress OverlappedPipe::finishRead(QByteArray &into)
{
    DWORD transferred = 0;
    const Progress progress = collect(m_read, m_reading, &transferred);
    if (progress == Progress::Done)
        into.append(m_chunk, qsizetype(transferred));
    return progress;
}

OverlappedPipe::Progress OverlappedPipe::startWrite(const QByteArray &bytes)
{
    if (m_writing) {
        // Appended after anything queued before, so bytes leave in the order they were given.
        m_queued += bytes; // the bytes in flight are the system's until it is done with them
        return Progress::Pending;
    }
    if (!isOpen() || !m_write.hEvent)
        return ended(isOpen() ? GetLastError() : ERROR_PIPE_NOT_CONNECTED);
    // The system reads from this buffer until the write ends, so it is kept in a member rather
    // than in the caller's array.
    m_writeBytes = bytes;
    if (!WriteFile(m_pipe, m_writeBytes.constData(), DWORD(m_writeBytes.size()), nullptr,
                   &m_write) &&
        GetLastError() != ERROR_IO_PENDING) {
        m_writeBytes.clear();
        return ended(GetLastError());
    }
    m_writing = true;
    return Progress::Pending;
}

OverlappedPipe::Progress OverlappedPipe::finishWrite()
{
    const bool wasWriting = m_writing;
    DWORD transferred = 0;
    const Progress progress = collect(m_write, m_writing, &transferred);
    // A broken pipe drops all pending bytes, so a later startWrite does not resend them.
    if (progress == Progress::Ended) {
        m_writeBytes.clear();
        m_queued.clear();
    }
    if (progress != Progress::Done || !wasWriting)
        return progress;
    // What the system did not take, then what was queued meanwhile, goes next.
    const QByteArray rest =
        std::exchange(m_writeBytes, {}).mid(qsizetype(transferred)) + std::exchange(m_queued, {});
    if (rest.isEmpty())
        return Progress::Done;
    // The next write starts at once, so the caller sees Pending until everything has been written.
    return startWrite(rest);
}
