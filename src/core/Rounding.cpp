// SPDX-License-Identifier: MIT
#include "Rounding.h"

#include <cmath>

int roundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which is round-to-nearest-even by default.
    return static_cast<int>(std::nearbyint(value));
}
