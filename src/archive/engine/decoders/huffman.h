#pragma once
// Canonical prefix-code decoding (RFC 1951 3.2.2) with a fixed-size first-level table and a
// bit-by-bit walk for the rare longer codes. The Implode trees are the same codes with every
// bit inverted, hence the `invert` switch.
#include <cstdint>
#include <cstring>

#include "archive/engine/decoders/bit_input.h"

namespace quintex::archive {

template <int MaxSymbols, int FastBits>
class HuffmanCode {
public:
  static constexpr int kMaxLen = 16;

  // False for an over-subscribed set, or an incomplete one when `requireComplete`; a set of
  // no codes at all is accepted only when not required complete (it then decodes nothing).
  bool build(const std::uint8_t* lengths, int n, bool requireComplete) {
    if (n > MaxSymbols) return false;
    std::memset(count_, 0, sizeof count_);
    for (int i = 0; i < n; ++i) {
      if (lengths[i] > kMaxLen) return false;
      ++count_[lengths[i]];
    }
    count_[0] = 0;
    int left = 1;
    for (int len = 1; len <= kMaxLen; ++len) {
      left = (left << 1) - count_[len];
      if (left < 0) return false;
    }
    if (left > 0 && requireComplete) return false;
    std::uint16_t offs[kMaxLen + 2];
    offs[1] = 0;
    for (int len = 1; len <= kMaxLen; ++len) offs[len + 1] = std::uint16_t(offs[len] + count_[len]);
    for (int i = 0; i < n; ++i)
      if (lengths[i]) sorted_[offs[lengths[i]]++] = std::uint16_t(i);

    std::memset(fast_, 0, sizeof fast_);
    std::uint32_t code = 0;
    int k = 0;
    for (int len = 1; len <= kMaxLen; ++len) {
      for (int j = 0; j < count_[len]; ++j, ++k, ++code) {
        if (len > FastBits) continue;
        std::uint32_t rev = 0;
        for (int b = 0; b < len; ++b) rev |= ((code >> b) & 1u) << (len - 1 - b);
        const std::uint32_t entry = (std::uint32_t(sorted_[k]) << 5) | std::uint32_t(len);
        for (std::uint32_t f = rev; f < (1u << FastBits); f += 1u << len) fast_[f] = entry;
      }
      code <<= 1;
    }
    return true;
  }

  // Next symbol; a bit pattern of no code ends the member quietly.
  template <bool Invert = false>
  int decode(BitInput& in) const {
    in.need(kMaxLen);
    std::uint64_t bits = in.raw();
    if (Invert) bits = ~bits;
    const std::uint32_t e = fast_[bits & ((1u << FastBits) - 1)];
    if (e & 31) {
      in.drop(int(e & 31));
      return int(e >> 5);
    }
    // Longer than the table: walk the canonical code one bit at a time.
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxLen; ++len) {
      code |= int(bits & 1);
      bits >>= 1;
      const int c = count_[len];
      if (code - c < first) {
        in.drop(len);
        return sorted_[index + (code - first)];
      }
      index += c;
      first = (first + c) << 1;
      code <<= 1;
    }
    throw MemberError{0};
  }

private:
  std::uint16_t count_[kMaxLen + 1];
  std::uint16_t sorted_[MaxSymbols];
  std::uint32_t fast_[1u << FastBits];
};

} // namespace quintex::archive
