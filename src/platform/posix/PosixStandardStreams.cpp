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

void keepStandardStreamsFromChildren()
{
    // A started program's streams take the place of this one's in it, and no other copy is
    // passed on: the descriptors Qt opens close on exec.
}
