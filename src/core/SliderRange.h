// SPDX-License-Identifier: MIT
#pragma once

// The value rules of the settings window's sliders: every value is clamped into the range,
// snapped to the nearest multiple of the step (halves to even) unless the step is 0, and
// compared with a small tolerance.
struct SliderRange {
    double minimum = 0;
    double maximum = 100;
    double step = 0; // 0: continuous

    double normalise(double value) const;
};

// Whether two slider values count as equal: they differ by at most the larger of 1e-12 and
// 1e-12 times the smaller magnitude.
bool sameSliderValue(double a, double b);
