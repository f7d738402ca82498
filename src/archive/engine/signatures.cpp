#include "archive/engine/signatures.h"

#include <array>
#include <cstring>

namespace quintex::archive {

namespace {

struct FourByteSig {
  std::uint8_t bytes[4];
  TArcType plain;
  TArcType exe;
  std::int64_t exeStart;
};

struct TwoByteSig {
  std::uint8_t bytes[2];
  TArcType plain;
  TArcType exe;
  std::int64_t start; // both modes
};

// Tried in this order; the first match decides.
constexpr std::array<FourByteSig, 6> kFourByte = {{
    {{'P', 'K', 'G', '5'}, atUnknown, atUnknown, -1},
    {{0x13, 0x5D, 0x65, 0x8C}, atMsGZ, atUnsupported, -1},
    {{'B', 'H', 0x05, 0x07}, atBh, atBhExe, -1},
    {{'R', 'a', 'r', '!'}, atRar, atRarExe, -1},
    {{'M', 'S', 'C', 'F'}, atCab, atCabExe, -1},
    {{0xB7, 0xDF, 'T', 'W'}, atArc, atArcExe, 7716},
}};

constexpr std::array<TwoByteSig, 18> kTwoByte = {{
    {{0x1A, 0x02}, atArc, atUnsupported, -1},
    {{0x1A, 0x1E}, atArc, atUnsupported, -1},
    {{0x1A, 0x08}, atArc, atArcExe, -1},
    {{0x1A, 0x09}, atArc, atArcExe, -1},
    {{0x1A, 0x0A}, atPak, atPakExe, -1},
    {{0x1A, 0x0B}, atPak, atPakExe, -1},
    {{0x1F, 0x1E}, atGZip, atUnsupported, -1},
    {{0x25, 0x21}, atGZip, atUnsupported, -1},
    {{0x1F, 0x8B}, atGZip, atUnsupported, -1},
    {{0x1F, 0x9D}, atGZip, atUnsupported, -1},
    {{0x1F, 0x9E}, atGZip, atUnsupported, -1},
    {{0x1F, 0xA0}, atGZip, atUnsupported, -1},
    {{'H', 'A'}, atHA, atUnsupported, -1},
    {{'Z', 'O'}, atZoo, atUnsupported, -1},
    {{0xB7, 0x92}, atArcExe, atArcExe, 7716},
    {{0xB7, 0xDF}, atArcExe, atArcExe, 7716},
    {{0x60, 0xEA}, atArj, atArjExe, -1},
    // The ZIP family ("PK", "PL", "PM", "PN") is decided by bytes 2 and 3, below.
}};

} // namespace

Classification classifySignature(const std::uint8_t b[4], ClassifyMode mode) {
  const bool exe = mode == ClassifyMode::Exe;
  for (const auto& s : kFourByte)
    if (std::memcmp(b, s.bytes, 4) == 0)
      return {exe ? s.exe : s.plain, exe ? s.exeStart : -1, ZipFollowUp::None};

  if (b[2] == 0x2D && b[3] == 0x6C) return {exe ? atLhaExe : atLha, -1, ZipFollowUp::None};

  for (const auto& s : kTwoByte)
    if (b[0] == s.bytes[0] && b[1] == s.bytes[1])
      return {exe ? s.exe : s.plain, s.start, ZipFollowUp::None};

  if (b[0] == 'P' && (b[1] == 'K' || b[1] == 'L' || b[1] == 'M' || b[1] == 'N')) {
    if (b[2] == 0x01 && b[3] == 0x02) return {atNA, -1, ZipFollowUp::DriveCheckThenSearch};
    if (b[2] == 0x07 && b[3] == 0x08) return {atNA, -1, ZipFollowUp::DriveCheck};
    if ((b[2] == 'G' && b[3] == '4') || (b[2] == 'C' && b[3] == 'I')) return {};
    return {exe ? atZipExe : atZip, -1, ZipFollowUp::None};
  }
  return {};
}

} // namespace quintex::archive
