// SPDX-License-Identifier: MIT
#include "../FileSizeLimit.h"

#include <csignal>

void reportFileSizeLimitAsWriteError()
{
    // The write then fails with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
}
