// SPDX-License-Identifier: MIT
#pragma once

// Nearest whole number, an exact half going to the even one (banker's rounding).
int roundHalfEven(double value);
