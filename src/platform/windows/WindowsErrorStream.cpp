// SPDX-License-Identifier: MIT
#include "../ErrorStream.h"

#include <qt_windows.h>

bool errorStreamIsTerminal()
{
    // A console answers for its mode; a file, a pipe or no handle at all (a start from Explorer)
    // does not.
    DWORD mode = 0;
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    return errors && errors != INVALID_HANDLE_VALUE && GetConsoleMode(errors, &mode);
}
