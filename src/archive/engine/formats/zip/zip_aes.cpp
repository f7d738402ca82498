// libcrypto's SHA1_Transform is deprecated in OpenSSL 3 but still the fastest way to run the
// two compressions of one PBKDF2 round; its generic PBKDF2 spends most of its time allocating
// and wiping digest contexts, once per round, which costs milliseconds per member.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "archive/engine/formats/zip/zip_aes.h"

#include <cstring>
#include <openssl/sha.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace quintex::archive {

namespace {

void putBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

void stateOut(const SHA_CTX& c, std::uint8_t* p) {
  putBe32(p, c.h0);
  putBe32(p + 4, c.h1);
  putBe32(p + 8, c.h2);
  putBe32(p + 12, c.h3);
  putBe32(p + 16, c.h4);
}

// The HMAC key's inner and outer states are computed once; after the first round every round
// hashes one 20-byte value, which with its padding is exactly one block per state.
struct EvpMacHolder {
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  ~EvpMacHolder() { EVP_MAC_free(mac); }
};

EVP_MAC* hmacAlgorithm() {
  static EvpMacHolder holder;
  return holder.mac;
}

} // namespace

void pbkdf2HmacSha1(const std::string& password, const std::uint8_t* salt, std::size_t saltLen,
                    unsigned iterations, std::uint8_t* out, std::size_t outLen) {
  std::uint8_t key[64] = {};
  if (password.size() > 64)
    SHA1(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key);
  else
    std::memcpy(key, password.data(), password.size());
  std::uint8_t pad[64];
  SHA_CTX inner, outer;
  for (int i = 0; i < 64; ++i) pad[i] = key[i] ^ 0x36;
  SHA1_Init(&inner);
  SHA1_Update(&inner, pad, 64);
  for (int i = 0; i < 64; ++i) pad[i] = key[i] ^ 0x5C;
  SHA1_Init(&outer);
  SHA1_Update(&outer, pad, 64);

  // One padded block holding a 20-byte message after a 64-byte key block: 672 bits in all.
  std::uint8_t block[64] = {};
  block[20] = 0x80;
  block[62] = 0x02;
  block[63] = 0xA0;
  for (std::uint32_t n = 1; outLen > 0; ++n) {
    std::uint8_t u[20], t[20], be[4];
    putBe32(be, n);
    SHA_CTX c = inner;
    SHA1_Update(&c, salt, saltLen);
    SHA1_Update(&c, be, 4);
    SHA1_Final(u, &c);
    c = outer;
    SHA1_Update(&c, u, 20);
    SHA1_Final(u, &c);
    std::memcpy(t, u, 20);
    std::memcpy(block, u, 20);
    for (unsigned r = 1; r < iterations; ++r) {
      c = inner;
      SHA1_Transform(&c, block);
      stateOut(c, block);
      c = outer;
      SHA1_Transform(&c, block);
      stateOut(c, block);
      for (int k = 0; k < 20; ++k) t[k] ^= block[k];
    }
    const std::size_t take = outLen < 20 ? outLen : 20;
    std::memcpy(out, t, take);
    out += take;
    outLen -= take;
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
  }
  OPENSSL_cleanse(key, sizeof key);
  OPENSSL_cleanse(pad, sizeof pad);
  OPENSSL_cleanse(block, sizeof block);
}

struct AesDecipher::Impl {
  EVP_CIPHER_CTX* cipher = nullptr;
  EVP_MAC_CTX* mac = nullptr;
  std::uint8_t counter[16] = {};
  std::uint8_t stream[kBlockSize];
  std::uint8_t counters[kBlockSize];
  std::size_t streamAt = 0, streamLen = 0;

  ~Impl() {
    EVP_CIPHER_CTX_free(cipher);
    EVP_MAC_CTX_free(mac);
  }

  void nextCounter() {
    for (int i = 0; i < 16 && ++counter[i] == 0; ++i) {}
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
                                               const std::uint8_t* salt,
                                               const std::uint8_t* verifier) {
  const std::size_t saltLen = aesSaltLength(strength);
  if (saltLen == 0 || password.empty() || password.size() > kAesMaxPassword) return nullptr;
  const std::size_t keyLen = 8 + 8 * std::size_t(strength);
  std::uint8_t derived[2 * 32 + 2];
  pbkdf2HmacSha1(password, salt, saltLen, 1000, derived, 2 * keyLen + 2);
  if (CRYPTO_memcmp(derived + 2 * keyLen, verifier, 2) != 0) {
    OPENSSL_cleanse(derived, sizeof derived);
    return nullptr;
  }
  std::unique_ptr<AesDecipher> a(new AesDecipher);
  a->d_ = std::make_unique<Impl>();
  Impl& d = *a->d_;
  const EVP_CIPHER* kind = strength == 1   ? EVP_aes_128_ecb()
                           : strength == 2 ? EVP_aes_192_ecb()
                                           : EVP_aes_256_ecb();
  d.cipher = EVP_CIPHER_CTX_new();
  d.mac = hmacAlgorithm() ? EVP_MAC_CTX_new(hmacAlgorithm()) : nullptr;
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
