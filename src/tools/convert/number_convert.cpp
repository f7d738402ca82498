#include "tools/convert/number_convert.h"

#include "platform/codepage.h"

namespace quintex::tools {
namespace {

// Windows-1252 upper-casing as the ANSI code page does it: ASCII letters, the accented small
// letters E0-FE (not the division sign F7), and the four letters whose capitals lie in 80-9F.
std::uint8_t upperCp1252(std::uint8_t b) {
  if (b >= 'a' && b <= 'z') return static_cast<std::uint8_t>(b - 32);
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<std::uint8_t>(b - 32);
  switch (b) {
  case 0x9A:
    return 0x8A;
  case 0x9C:
    return 0x8C;
  case 0x9E:
    return 0x8E;
  case 0xFF:
    return 0x9F;
  default:
    return b;
  }
}

// The next code point of UTF-8 text; a byte that does not start a valid sequence stands for
// itself as a Latin-1 character, so that no input is lost.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = b0 >= 0xF0 && b0 <= 0xF4 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC2 && b0 < 0xE0 ? 1 : 0;
  if (b0 >= 0xF5) extra = 0;
  if (b0 < 0x80 || extra == 0 || i + extra >= s.size()) {
    ++i;
    return b0;
  }
  char32_t cp = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return b0;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += extra + 1;
  return cp;
}

} // namespace

std::int32_t parseNumber(std::string_view text, int base) {
  if (text == "0") return 0;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = nextCodePoint(text, i);
    const int mapped = cp::unicodeToCp1252(cp);
    const std::uint8_t byte = upperCp1252(mapped < 0 ? static_cast<std::uint8_t>('?')
                                                     : static_cast<std::uint8_t>(mapped));
    if (byte == ' ') continue;
    // The byte as a signed character: 128-255 are negative and so below "A".
    const int code = static_cast<std::int8_t>(byte);
    const int digit = code >= 65 ? code - 55 : code - 48;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }
  return static_cast<std::int32_t>(value);
}

std::string formatNumber(std::int32_t value, int base) {
  if (value == 0) return "0";
  // The magnitude as unsigned, so that -2147483648 keeps its true magnitude.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  std::string digits;
  while (magnitude != 0) {
    digits.insert(digits.begin(), "0123456789ABCDEF"[magnitude % static_cast<unsigned>(base)]);
    magnitude /= static_cast<unsigned>(base);
  }
  return value < 0 ? "-" + digits : digits;
}

bool isConverterBase(int base) { return base == 2 || base == 8 || base == 10 || base == 16; }

std::optional<int> parseBaseName(std::string_view name) {
  if (name == "2") return 2;
  if (name == "8") return 8;
  if (name == "10") return 10;
  if (name == "16") return 16;
  return std::nullopt;
}

} // namespace quintex::tools
