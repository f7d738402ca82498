#pragma once
// Little-endian reads for every parser of outside bytes: a read-only window on bytes (a mapped
// file, a header read whole) whose every read is checked against its end, so that a read that
// would leave the view yields nothing instead of touching memory beyond it (offsets and
// lengths are 64-bit and checked without overflow); and the plain loads for a fixed-size
// record the caller has read in full.
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace quintex {

// Loads from a record read whole (the caller has checked its size).
inline std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
inline std::uint64_t le64(const std::uint8_t* p) {
  return le32(p) | (std::uint64_t(le32(p + 4)) << 32);
}

class ByteView {
public:
  ByteView() = default;
  explicit ByteView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint64_t size() const { return bytes_.size(); }

  bool contains(std::uint64_t offset, std::uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  std::optional<std::uint8_t> u8(std::uint64_t offset) const {
    return little<std::uint8_t>(offset);
  }
  std::optional<std::uint16_t> u16(std::uint64_t offset) const {
    return little<std::uint16_t>(offset);
  }
  std::optional<std::uint32_t> u32(std::uint64_t offset) const {
    return little<std::uint32_t>(offset);
  }
  std::optional<std::uint64_t> u64(std::uint64_t offset) const {
    return little<std::uint64_t>(offset);
  }

  // `length` bytes at `offset`, or an empty span when they do not all lie in the view.
  std::span<const std::uint8_t> bytes(std::uint64_t offset, std::uint64_t length) const {
    if (!contains(offset, length)) return {};
    return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
  }

  // The bytes from `offset` up to the first zero byte, at most `limit` of them, ending at
  // the end of the view when no zero byte comes first; empty when `offset` is outside.
  std::string_view cstring(std::uint64_t offset, std::uint64_t limit = UINT64_MAX) const {
    if (offset >= bytes_.size()) return {};
    const std::uint64_t avail = bytes_.size() - offset;
    const auto n = static_cast<std::size_t>(avail < limit ? avail : limit);
    const char* p = reinterpret_cast<const char*>(bytes_.data()) + offset;
    const void* zero = std::memchr(p, 0, n);
    return {p, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - p) : n};
  }

private:
  template <typename T>
  std::optional<T> little(std::uint64_t offset) const {
    if (!contains(offset, sizeof(T))) return std::nullopt;
    const std::uint8_t* p = bytes_.data() + offset;
    T v = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) v = static_cast<T>((v << 8) | p[i]);
    return v;
  }

  std::span<const std::uint8_t> bytes_;
};

} // namespace quintex
