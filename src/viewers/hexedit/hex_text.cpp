#include "viewers/hexedit/hex_text.h"

namespace quintex::hexedit {
namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

} // namespace

std::string toHexText(const std::uint8_t* data, std::size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  if (count == 0) return out;
  out.resize(count * 3 - 1);
  char* p = out.data();
  for (std::size_t i = 0; i < count; ++i) {
    if (i) *p++ = ' ';
    *p++ = kDigits[data[i] >> 4];
    *p++ = kDigits[data[i] & 15];
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> parseHexText(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 2);
  int high = -1;
  for (char c : text) {
    if (isBlank(c)) continue;
    const int v = digitValue(c);
    if (v < 0) return std::nullopt;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return out;
}

} // namespace quintex::hexedit
