#pragma once
// WinZip AES (AE-1/AE-2) through OpenSSL libcrypto: PBKDF2-HMAC-SHA1 with 1000 iterations
// derives the AES key, the HMAC key and a 2-byte password verifier from the password and the
// member's salt (8, 12 or 16 bytes for key strength 1, 2, 3); the data is AES in counter mode
// with a little-endian counter starting at 1; HMAC-SHA1 over the enciphered data, cut to 10
// bytes, authenticates it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/engine/decoders/stage.h"

namespace quintex::archive {

inline std::size_t aesSaltLength(int strength) {
  return strength >= 1 && strength <= 3 ? 4 + 4 * std::size_t(strength) : 0;
}
inline constexpr std::size_t kAesVerifierLength = 2;
inline constexpr std::size_t kAesMacLength = 10;
inline constexpr std::size_t kAesMaxPassword = 128;

// PBKDF2 (RFC 8018) with HMAC-SHA1 over libcrypto's SHA-1.
void pbkdf2HmacSha1(const std::string& password, const std::uint8_t* salt, std::size_t saltLen,
                    unsigned iterations, std::uint8_t* out, std::size_t outLen);

class AesDecipher final : public Decipher {
public:
  // False when the password does not fit (too long, or the verifier differs).
  static std::unique_ptr<AesDecipher> open(const std::string& password, int strength,
                                           const std::uint8_t* salt, const std::uint8_t* verifier);
  ~AesDecipher() override;
  void decrypt(std::uint8_t* p, std::size_t n) override;
  // Whether the first 10 bytes of the HMAC over everything deciphered equal `mac`.
  bool authentic(const std::uint8_t* mac);

private:
  AesDecipher() = default;
  struct Impl;
  std::unique_ptr<Impl> d_;
};

} // namespace quintex::archive
