#include "archive/engine/zip_aes.h"

#include <cstring>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace quintex::archive {

struct AesDecipher::Impl {
  EVP_CIPHER_CTX* cipher = nullptr;
  EVP_MAC* macAlg = nullptr;
  EVP_MAC_CTX* mac = nullptr;
  std::uint8_t counter[16] = {};
  std::uint8_t stream[kBlockSize];
  std::uint8_t counters[kBlockSize];
  std::size_t streamAt = 0, streamLen = 0;

  ~Impl() {
    EVP_CIPHER_CTX_free(cipher);
    EVP_MAC_CTX_free(mac);
    EVP_MAC_free(macAlg);
  }

  void nextCounter() {
    for (int i = 0; i < 16 && ++counter[i] == 0; ++i) {
    }
  }

  // Enciphers a run of counter blocks at once: one library call per 32 KiB of key stream.
  bool refill(std::size_t bytes) {
    const std::size_t blocks = (bytes + 15) / 16;
    for (std::size_t b = 0; b < blocks; ++b) {
      nextCounter();
      std::memcpy(counters + b * 16, counter, 16);
    }
    int outLen = 0;
    if (EVP_EncryptUpdate(cipher, stream, &outLen, counters, int(blocks * 16)) != 1) return false;
    streamAt = 0;
    streamLen = std::size_t(outLen);
    return true;
  }
};

std::unique_ptr<AesDecipher> AesDecipher::open(const std::string& password, int strength,
                                               const std::uint8_t* salt, const std::uint8_t* verifier) {
  const std::size_t saltLen = aesSaltLength(strength);
  if (saltLen == 0 || password.empty() || password.size() > kAesMaxPassword) return nullptr;
  const std::size_t keyLen = 8 + 8 * std::size_t(strength);
  std::uint8_t derived[2 * 32 + 2];
  if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), int(password.size()), salt, int(saltLen), 1000,
                             int(2 * keyLen + 2), derived) != 1)
    return nullptr;
  if (CRYPTO_memcmp(derived + 2 * keyLen, verifier, 2) != 0) {
    OPENSSL_cleanse(derived, sizeof derived);
    return nullptr;
  }
  std::unique_ptr<AesDecipher> a(new AesDecipher);
  a->d_ = std::make_unique<Impl>();
  Impl& d = *a->d_;
  const EVP_CIPHER* kind = strength == 1 ? EVP_aes_128_ecb() : strength == 2 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
  d.cipher = EVP_CIPHER_CTX_new();
  d.macAlg = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  d.mac = d.macAlg ? EVP_MAC_CTX_new(d.macAlg) : nullptr;
  char digest[] = "SHA1";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                         OSSL_PARAM_construct_end()};
  const bool ok = d.cipher && d.mac &&
                  EVP_EncryptInit_ex(d.cipher, kind, nullptr, derived, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_padding(d.cipher, 0) == 1 &&
                  EVP_MAC_init(d.mac, derived + keyLen, keyLen, params) == 1;
  OPENSSL_cleanse(derived, sizeof derived);
  if (!ok) return nullptr;
  return a;
}

AesDecipher::~AesDecipher() = default;

void AesDecipher::decrypt(std::uint8_t* p, std::size_t n) {
  Impl& d = *d_;
  EVP_MAC_update(d.mac, p, n);
  std::size_t i = 0;
  while (i < n) {
    if (d.streamAt == d.streamLen && !d.refill(n - i < kBlockSize ? n - i : kBlockSize)) {
      // The cipher failed: leave the rest enciphered; the check will fail.
      return;
    }
    std::size_t k = d.streamLen - d.streamAt;
    if (k > n - i) k = n - i;
    for (std::size_t j = 0; j < k; ++j) p[i + j] ^= d.stream[d.streamAt + j];
    d.streamAt += k;
    i += k;
  }
}

bool AesDecipher::authentic(const std::uint8_t* mac) {
  std::uint8_t full[64];
  std::size_t len = 0;
  if (EVP_MAC_final(d_->mac, full, &len, sizeof full) != 1 || len < kAesMacLength) return false;
  return CRYPTO_memcmp(full, mac, kAesMacLength) == 0;
}

} // namespace quintex::archive
