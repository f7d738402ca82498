#include "archive/engine/decoders/uu_lines.h"

#include <array>

namespace quintex::archive {

namespace {

constexpr char kXX[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct Tables {
  std::array<std::int8_t, 256> uu{}, xx{}, b64{};
  constexpr Tables() {
    for (auto& v : uu) v = -1;
    for (auto& v : xx) v = -1;
    for (auto& v : b64) v = -1;
    for (int c = 0x20; c <= 0x60; ++c) uu[std::size_t(c)] = std::int8_t((c - 0x20) & 0x3F);
    for (int i = 0; i < 64; ++i) {
      xx[std::uint8_t(kXX[i])] = std::int8_t(i);
      b64[std::uint8_t(kB64[i])] = std::int8_t(i);
    }
  }
};
constexpr Tables kT;

} // namespace

std::string_view uuTrimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

int countedLineLength(TUUAlgorithm a, std::string_view line) {
  if (line.empty()) return -1;
  const auto& t = a == uaXXDecode ? kT.xx : kT.uu;
  return t[std::uint8_t(line[0])];
}

int decodeCountedLine(TUUAlgorithm a, std::string_view line, std::uint8_t* out) {
  const int n = countedLineLength(a, line);
  if (n < 0) return -1;
  const auto& t = a == uaXXDecode ? kT.xx : kT.uu;
  std::string_view body = line.substr(1);
  // Mailers strip trailing blanks, which uuencode uses for zero bits: restore them.
  const std::size_t least = (std::size_t(n) * 4 + 2) / 3;
  const std::size_t groups = (std::size_t(n) + 2) / 3 * 4;
  if (body.size() < least || body.size() > groups + 1) return -1;
  int o = 0;
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < groups && o < n; ++i) {
    int v = 0;
    if (i < body.size()) {
      v = t[std::uint8_t(body[i])];
      if (v < 0) return -1;
    } else if (a == uaXXDecode) {
      v = 0;
    }
    acc = acc << 6 | std::uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out[o++] = std::uint8_t(acc >> bits);
    }
  }
  // The characters past the count's groups may only be a checksum character of the alphabet.
  for (std::size_t i = groups; i < body.size(); ++i)
    if (t[std::uint8_t(body[i])] < 0) return -1;
  return o;
}

long decodeBase64(std::string_view text, std::uint8_t* out, Base64State& s) {
  long o = 0;
  for (const char ch : text) {
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
    if (ch == '=') {
      if (s.have < 2) return -1;
      if (!s.ended) {
        if (s.have == 2)
          out[o++] = std::uint8_t(s.bits >> 4);
        else if (s.have == 3) {
          out[o++] = std::uint8_t(s.bits >> 10);
          out[o++] = std::uint8_t(s.bits >> 2);
        }
        s.ended = true;
      }
      continue;
    }
    const int v = kT.b64[std::uint8_t(ch)];
    if (v < 0 || s.ended) return -1;
    s.bits = s.bits << 6 | std::uint32_t(v);
    if (++s.have == 4) {
      out[o++] = std::uint8_t(s.bits >> 16);
      out[o++] = std::uint8_t(s.bits >> 8);
      out[o++] = std::uint8_t(s.bits);
      s.bits = 0;
      s.have = 0;
    }
  }
  return o;
}

int finishBase64(std::uint8_t* out, Base64State& s) {
  if (s.ended || s.have == 0) return 0;
  if (s.have == 1) return -1;
  int o = 0;
  if (s.have == 2) out[o++] = std::uint8_t(s.bits >> 4);
  if (s.have == 3) {
    out[o++] = std::uint8_t(s.bits >> 10);
    out[o++] = std::uint8_t(s.bits >> 2);
  }
  s.have = 0;
  return o;
}

} // namespace quintex::archive
