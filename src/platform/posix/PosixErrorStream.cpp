// SPDX-License-Identifier: MIT
#include "../ErrorStream.h"

#include <unistd.h>

// isatty gives 1 only for a terminal; a redirected stream gives 0.
bool errorStreamIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}
