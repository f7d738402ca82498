#pragma once
// The traditional PKWARE stream cipher (APPNOTE 6.1: three 32-bit keys updated through the
// CRC-32 table and the multiplier 134775813). Key sets live with what uses them: the header
// keys in a directory walk, the data keys in the member's job.
#include <array>
#include <cstddef>
#include <cstdint>

namespace quintex::archive {

using ZipKeys = std::array<std::uint32_t, 3>;

// The engine's built-in header seed; the viewer uses the same words.
inline constexpr ZipKeys kDefaultSeedHeaderKeys = {0x12345678u, 0x23456789u, 0x34567890u};

std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t n);
// CRC-32 of a buffer (initial and final inversion included).
std::uint32_t crc32(const void* data, std::size_t n);

class ZipCipher {
public:
  void reset(const ZipKeys& start) { k_ = start; }
  void decrypt(std::uint8_t* p, std::size_t n);
  void encrypt(std::uint8_t* p, std::size_t n);
  void updateKeys(std::uint8_t plain);
  std::uint8_t streamByte() const;
  const ZipKeys& keys() const { return k_; }

private:
  ZipKeys k_{};
};

} // namespace quintex::archive
