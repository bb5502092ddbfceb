// SPDX-License-Identifier: MIT
#include "SliderRange.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTolerance = 1e-12;
}

bool sameSliderValue(double a, double b)
{
    // Relative tolerance with a floor: near 1e6 values may differ by 1e-6, near zero by 1e-12.
    const double allowed = std::max(kTolerance, kTolerance * std::min(std::fabs(a), std::fabs(b)));
    return std::fabs(a - b) <= allowed;
}

double SliderRange::normalise(double value) const
{
    double v = std::clamp(value, minimum, maximum);
    if (sameSliderValue(v, minimum))
        return minimum;
    if (sameSliderValue(v, maximum))
        return maximum;
    if (step != 0) {
        v = std::nearbyint(v / step) * step; // halves go to the even multiple
        // Snapping can leave the range: minimum 1, step 3 takes 1.2 to 0, clamped back to 1.
        v = std::clamp(v, minimum, maximum);
    }
    return v;
}
