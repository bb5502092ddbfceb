// SPDX-License-Identifier: MIT
#include "../FileSizeLimit.h"

void reportFileSizeLimitAsWriteError()
{
    // Windows has no file-size signal: a write past a quota simply fails.
}
