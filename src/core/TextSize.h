// SPDX-License-Identifier: MIT
#pragma once

// The note's text size and the heights that follow from it.
namespace TextSize
{
constexpr int minimum = 10;
constexpr int maximum = 100;

int clamp(int size);

// The height of the edit and the note for a text size: size x 1.3, rounded half to even.
// The product is the one an x87 80-bit multiplication gives, with 1.3 held as the nearest
// 64-bit-significand value (slightly below 1.3), so 95 gives 123 rather than 124. It is worked
// out in integers so that every compiler, including those whose long double is a plain double,
// agrees. Defined for sizes from 0 to 2^31 - 1.
int noteHeight(int size);
} // namespace TextSize
