#pragma once
// The zoom steps and the arithmetic of fitting and laying out a picture. Scales are 32-bit
// floats and their products are taken in single precision, then truncated, so that 0.7 of
// 1000 pixels is 700 and shows as "70%".
#include <cstdint>

namespace quintex::picture {

inline constexpr double kZoomLevels[20] = {0.02, 0.05, 0.07, 0.1, 0.15, 0.2, 0.3, 0.5, 0.7, 1,
                                           1.2,  1.5,  2,    3,   5,    7,   10,  20,  30,  50};

// The first step strictly past `scale` in that direction (in = up), or `current` when none.
std::int32_t FindZoomIndex(bool in, double scale, std::int32_t current);
// The step after a zoom command from `index` (-1 = not on a step, then FindZoomIndex).
std::int32_t NextZoomIndex(bool in, std::int32_t index, float scale);
// Best fit: 1 when the picture fits the box (or has no size), else the smaller ratio.
float FitScale(std::int32_t boxWidth, std::int32_t boxHeight, std::int32_t width,
               std::int32_t height);
// Integer part of length × scale in single precision.
std::int32_t Scaled(std::int32_t length, float scale);
// The percent text's number: integer part of scale × 100 in single precision.
std::int32_t Percent(float scale);

} // namespace quintex::picture
