/*
 * Computes CRC-32 through a table built at compile time and runs the traditional ZIP stream cipher
 * on top of it. Each byte is XORed with a value drawn from the third key, then the plain byte
 * advances all three keys, so bytes must pass through in order and without gaps.
 */
#include "archive/engine/formats/zip/zip_crypt.h"

namespace quintex::archive {

namespace {

struct CrcTable {
  std::uint32_t t[256];
  constexpr CrcTable() : t{} {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
  }
};

constexpr CrcTable kCrc;

inline std::uint32_t crcByte(std::uint32_t crc, std::uint8_t b) {
  return kCrc.t[(crc ^ b) & 0xFF] ^ (crc >> 8);
}

} // namespace

// Does no inversion, so pieces can be chained: start with 0xFFFFFFFF, pass each result on and
// invert the last one.
std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t n) {
  auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < n; ++i) crc = crcByte(crc, p[i]);
  return crc;
}

std::uint32_t crc32(const void* data, std::size_t n) { return ~crc32Update(0xFFFFFFFFu, data, n); }

void ZipCipher::updateKeys(std::uint8_t plain) {
  k_[0] = crcByte(k_[0], plain);
  // The order matters: this takes the low byte of the first key just updated, and the third key
  // takes the top byte of this result.
  k_[1] = (k_[1] + (k_[0] & 0xFF)) * 134775813u + 1;
  k_[2] = crcByte(k_[2], std::uint8_t(k_[1] >> 24));
}

std::uint8_t ZipCipher::streamByte() const {
  std::uint32_t temp = (k_[2] | 2) & 0xFFFF;
  return std::uint8_t((temp * (temp ^ 1)) >> 8);
}

void ZipCipher::decrypt(std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    p[i] ^= streamByte();
    // p[i] is plain by now; encrypt has to save the plain byte before its XOR.
    updateKeys(p[i]);
  }
}

void ZipCipher::encrypt(std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t plain = p[i];
    p[i] ^= streamByte();
    updateKeys(plain);
  }
}

} // namespace quintex::archive
