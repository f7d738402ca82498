#pragma once
// Bytes as clipboard text: upper-case pairs separated by one blank ("41 0A FF").
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintex::hexedit {

std::string toHexText(const std::uint8_t* data, std::size_t count);

// Reads hexadecimal digits in any case with any white space between or inside the pairs.
// Anything else, or an odd number of digits, is refused (nullopt); text without digits gives
// no bytes.
std::optional<std::vector<std::uint8_t>> parseHexText(std::string_view text);

} // namespace quintex::hexedit
