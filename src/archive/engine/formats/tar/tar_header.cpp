#include "archive/engine/formats/tar/tar_header.h"

#include <charconv>
#include <cstring>

namespace quintex::archive {

std::optional<std::uint64_t> tarNumber(const std::uint8_t* f, std::size_t len) {
  if (len == 0) return std::nullopt;
  if (f[0] & 0x80) {
    // Base-256: big-endian, the first byte's high bit a marker (0xFF: a negative number).
    if (f[0] == 0xFF) return std::nullopt;
    std::uint64_t v = f[0] & 0x7F;
    for (std::size_t i = 1; i < len; ++i) {
      if (v >> 56) return std::nullopt;
      v = v << 8 | f[i];
    }
    return v;
  }
  std::size_t i = 0;
  while (i < len && (f[i] == ' ' || f[i] == 0)) ++i;
  std::uint64_t v = 0;
  int digits = 0;
  for (; i < len && f[i] >= '0' && f[i] <= '7'; ++i, ++digits) {
    if (v >> 60) return std::nullopt;
    v = v * 8 + (f[i] - '0');
  }
  if (digits == 0) return std::nullopt;
  for (; i < len; ++i)
    if (f[i] != ' ' && f[i] != 0) return std::nullopt;
  return v;
}

std::optional<std::uint32_t> tarStoredChecksum(const std::uint8_t* h) {
  std::uint32_t v = 0;
  int i = 148, digits = 0;
  while (i < 156 && h[i] == ' ') ++i;
  for (; i < 156 && h[i] >= '0' && h[i] <= '7'; ++i, ++digits) v = v * 8 + (h[i] - '0');
  if (digits == 0) return std::nullopt;
  return v;
}

bool tarChecksumHolds(const std::uint8_t* h) {
  const auto stored = tarStoredChecksum(h);
  if (!stored) return false;
  std::uint32_t u = 0;
  std::int32_t s = 0;
  for (int i = 0; i < 512; ++i) {
    const bool field = i >= 148 && i < 156;
    u += field ? 32u : h[i];
    s += field ? 32 : std::int32_t(std::int8_t(h[i]));
  }
  return *stored == u || std::int64_t(*stored) == std::int64_t(s);
}

std::string_view tarText(const std::uint8_t* field, std::size_t len) {
  const void* z = std::memchr(field, 0, len);
  const std::size_t n = z ? std::size_t(static_cast<const std::uint8_t*>(z) - field) : len;
  return {reinterpret_cast<const char*>(field), n};
}

void parsePax(std::string_view d, PaxValues& out) {
  while (!d.empty()) {
    std::size_t len = 0;
    auto [p, ec] = std::from_chars(d.data(), d.data() + d.size(), len);
    if (ec != std::errc() || p == d.data() || len > d.size() || *p != ' ') return;
    const std::size_t digits = std::size_t(p - d.data());
    if (len < digits + 3 || d[len - 1] != '\n') return;
    const std::string_view rec = d.substr(digits + 1, len - digits - 2);
    d.remove_prefix(len);
    const std::size_t eq = rec.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = rec.substr(0, eq), value = rec.substr(eq + 1);
    if (key == "path") {
      out.path = std::string(value);
    } else if (key == "linkpath") {
      out.linkpath = std::string(value);
    } else if (key == "size") {
      std::uint64_t v = 0;
      auto [q, e] = std::from_chars(value.data(), value.data() + value.size(), v);
      if (e == std::errc() && q == value.data() + value.size()) out.size = v;
    } else if (key == "mtime") {
      // Seconds, perhaps with a fraction, which is dropped.
      std::int64_t v = 0;
      auto [q, e] = std::from_chars(value.data(), value.data() + value.size(), v);
      if (e == std::errc() && (q == value.data() + value.size() || *q == '.')) out.mtime = v;
    }
  }
}

} // namespace quintex::archive
