#include "picture/zoom.h"

namespace quintex::picture {

std::int32_t FindZoomIndex(bool in, double scale, std::int32_t current) {
  if (in) {
    for (std::int32_t i = 0; i < 20; ++i)
      if (kZoomLevels[i] > scale) return i;
  } else {
    for (std::int32_t i = 19; i >= 0; --i)
      if (kZoomLevels[i] < scale) return i;
  }
  return current;
}

std::int32_t NextZoomIndex(bool in, std::int32_t index, float scale) {
  if (index == -1) return FindZoomIndex(in, static_cast<double>(scale), index);
  if (!in && index > 0) return index - 1;
  if (in && index < 19) return index + 1;
  return index;
}

float FitScale(std::int32_t boxWidth, std::int32_t boxHeight, std::int32_t width,
               std::int32_t height) {
  if (width == 0 || height == 0) return 1.0f;
  const float rx = static_cast<float>(boxWidth) / static_cast<float>(width);
  const float ry = static_cast<float>(boxHeight) / static_cast<float>(height);
  if (rx >= 1.0f && ry >= 1.0f) return 1.0f;
  return rx > ry ? ry : rx;
}

std::int32_t Scaled(std::int32_t length, float scale) {
  const volatile float product = static_cast<float>(length) * scale; // kept in single precision
  return static_cast<std::int32_t>(product);
}

std::int32_t Percent(float scale) {
  const volatile float product = scale * 100.0f;
  return static_cast<std::int32_t>(product);
}

} // namespace quintex::picture
