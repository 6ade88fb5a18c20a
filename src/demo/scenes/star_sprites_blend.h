// The star sprites' additive blend of two RGB565 pixels. Kept apart from the
// rest of the scene so that it can be measured without SDL.
#pragma once

#include <cstdint>

namespace {

// Saturating per-channel sum of two RGB565 pixels, with no branch per
// channel: add as integers, find the carries that crossed into bits 5, 11 and
// 16, take them back out of the fields above, and turn each carry into a mask
// over the field below it. The mask is made with a shift of 5 for every field,
// so an overflowing green (6 bits) only gets bits 6 to 10 forced: it comes out
// as 62 or 63 depending on the low bit of the wrapped sum. When green sums to
// exactly 63 and blue carries, that carry runs through green into red, which
// then loses one. That is how the blend has always looked; keep it.
inline uint16_t sadd(uint16_t a, uint16_t b)
{
    static constexpr uint32_t OVERFLOW_BITS = 0x10820;  // just above blue, green, red
    const uint32_t s = static_cast<uint32_t>(a) + b;    // up to 17 bits
    const uint32_t f = (a ^ b ^ s) & OVERFLOW_BITS;     // carry into each position
    // Unsigned throughout: s - f and f - (f >> 5) may wrap, the mask cuts it.
    return static_cast<uint16_t>(((s - f) | (f - (f >> 5))) & 0xffffu);
}

}  // namespace
