#pragma once
// The number converter's rules: an integer written in base 2, 8, 10 or 16 read into a signed
// 32-bit value that wraps silently, and written back in any of these bases.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quintex::tools {

// Reads `text` (UTF-8) in `base`. "0" alone is 0; otherwise the text is upper-cased, blanks are
// skipped and every other character counts as its Windows-1252 byte ("?" when it has none):
// bytes from "A" on give byte - 55, the others byte - 48, bytes 128-255 taken as negative. No
// character is rejected and the arithmetic wraps at 32 bits.
std::int32_t parseNumber(std::string_view text, int base);

// The value in `base` with digits 0-9 and A-F and a "-" before the magnitude; the lowest value
// prints its true magnitude.
std::string formatNumber(std::int32_t value, int base);

// The bases the converter offers: 2, 8, 10 and 16.
bool isConverterBase(int base);
// A base named on a command line ("2", "8", "10", "16"), or nullopt.
std::optional<int> parseBaseName(std::string_view name);

} // namespace quintex::tools
