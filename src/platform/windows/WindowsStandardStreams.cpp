// SPDX-License-Identifier: MIT
#include "../StandardStreams.h"

#include <qt_windows.h>

#include <io.h>

namespace
{
bool isConsole(HANDLE handle)
{
    // A console answers for its mode; a file, a pipe or no handle at all (a start from Explorer)
    // does not.
    DWORD mode = 0;
    return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}
} // namespace

bool errorStreamIsTerminal()
{
    return isConsole(GetStdHandle(STD_ERROR_HANDLE));
}

void writeToStream(std::FILE *stream, const QString &text)
{
    std::fflush(stream);
    const intptr_t osHandle = _get_osfhandle(_fileno(stream));
    const HANDLE handle = reinterpret_cast<HANDLE>(osHandle);
    if (osHandle != -1 && isConsole(handle)) {
        // The console's code page is the OEM one, not the locale's: its own characters instead.
        DWORD written = 0;
        WriteConsoleW(handle, reinterpret_cast<const wchar_t *>(text.utf16()), DWORD(text.size()),
                      &written, nullptr);
        return;
    }
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void keepStandardStreamsFromChildren()
{
    // Qt starts a program with inheritance on, for the streams it hands it, and the program then
    // inherits every inheritable handle of this one: its own streams, a pipe a script reads from
    // among them, which would stay open as long as the note runs.
    for (const DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(stream);
        if (handle && handle != INVALID_HANDLE_VALUE)
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    }
}
