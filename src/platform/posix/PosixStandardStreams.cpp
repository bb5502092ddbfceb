// SPDX-License-Identifier: MIT
#include "../StandardStreams.h"

#include <unistd.h>

bool errorStreamIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void writeToStream(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
