#pragma once

#include <cstdint>

namespace quintex::picture {

// Decoded pictures larger than this are refused before any allocation: Linux overcommits, so a
// failed allocation would not stop a hostile header.
inline constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{1} << 30;

} // namespace quintex::picture
