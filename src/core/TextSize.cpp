// SPDX-License-Identifier: MIT
#include "TextSize.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>

namespace
{

// 1.3 as the nearest value with a 64-bit significand, scaled by 2^63.
constexpr std::uint64_t kOnePointThree = 0xA666666666666666ULL;
constexpr int kFractionBits = 63;

struct U128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

U128 multiply(std::uint64_t a, std::uint32_t b)
{
    const std::uint64_t lowProduct = (a & 0xFFFFFFFFULL) * b;
    const std::uint64_t highProduct = (a >> 32) * b;
    U128 r;
    r.low = lowProduct + (highProduct << 32);
    r.high = (highProduct >> 32) + (r.low < lowProduct ? 1 : 0);
    return r;
}

int bitLength(const U128 &v)
{
    int bits = 0;
    for (std::uint64_t h = v.high; h; h >>= 1)
        ++bits;
    if (bits)
        return bits + 64;
    for (std::uint64_t l = v.low; l; l >>= 1)
        ++bits;
    return bits;
}

bool bitAt(const U128 &v, int index)
{
    return index >= 64 ? (v.high >> (index - 64)) & 1 : (v.low >> index) & 1;
}

bool anyBitBelow(const U128 &v, int index)
{
    if (index <= 0)
        return false;
    if (index >= 64)
        return v.low != 0 || (index > 64 && (v.high & ((1ULL << (index - 64)) - 1)) != 0);
    return (v.low & ((1ULL << index) - 1)) != 0;
}

// v >> shift, for shift in 1..127.
U128 shiftRight(const U128 &v, int shift)
{
    if (shift >= 64)
        return {0, v.high >> (shift - 64)};
    return {v.high >> shift, (v.low >> shift) | (v.high << (64 - shift))};
}

} // namespace

namespace TextSize
{

int clamp(int size)
{
    return std::clamp(size, minimum, maximum);
}

int noteHeight(int size)
{
    if (size <= 0)
        return 0;
    U128 product = multiply(kOnePointThree, std::uint32_t(size));

    // Round the exact product to a 64-bit significand, half to even, as the FPU would.
    const int excess = bitLength(product) - 64;
    std::uint64_t significand = product.low;
    int exponent = 0; // significand * 2^exponent is the rounded product
    if (excess > 0) {
        significand = shiftRight(product, excess).low;
        const bool guard = bitAt(product, excess - 1);
        const bool sticky = anyBitBelow(product, excess - 1);
        if (guard && (sticky || (significand & 1))) {
            ++significand;
            if (significand == 0) { // carried out of 64 bits
                significand = 1ULL << 63;
                ++exponent;
            }
        }
        exponent += excess;
    }

    // Value = significand * 2^(exponent - 63); round that to a whole number, half to even.
    const int fractionBits = kFractionBits - exponent;
    if (fractionBits <= 0)
        return int(significand << -fractionBits);
    const std::uint64_t whole = significand >> fractionBits;
    const std::uint64_t fraction = significand & ((1ULL << fractionBits) - 1);
    const std::uint64_t half = 1ULL << (fractionBits - 1);
    const bool up = fraction > half || (fraction == half && (whole & 1));
    return int(whole + (up ? 1 : 0));
}

} // namespace TextSize
