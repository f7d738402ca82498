#pragma once
// Helpers of the PE report tests: the fixtures, a reference report made by python3-pefile,
// and small patches of a fixture's bytes.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace quintex::test {

inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The report as python3-pefile sees the file (tests/viewers/pe_reference.py).
inline std::vector<std::string> pefileReport(const std::string& path) {
  int status = -1;
  const std::string out =
      runCommand("/usr/bin/python3 '" QUINTEX_PE_REFERENCE "' '" + path + "'", &status);
  EXPECT_EQ(status, 0) << "python3-pefile failed on " << path << " (is python3-pefile installed?)";
  return splitLines(out);
}

inline std::uint32_t get32(const std::string& b, std::size_t off) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b.at(off + i));
  return v;
}
inline void put32(std::string& b, std::size_t off, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(off + i) = static_cast<char>(v >> (8 * i));
}
inline void put16(std::string& b, std::size_t off, std::uint16_t v) {
  b.at(off) = static_cast<char>(v);
  b.at(off + 1) = static_cast<char>(v >> 8);
}

// Where the fields to patch sit, from the documented PE layout.
struct PeLayout {
  std::size_t fileHeader, optionalHeader, sections, numberOfSections, dataDirectory;
  explicit PeLayout(const std::string& b) {
    fileHeader = get32(b, 0x3C) + 4;
    optionalHeader = fileHeader + 20;
    const bool plus = static_cast<std::uint8_t>(b.at(optionalHeader + 1)) == 2;
    sections = optionalHeader + (static_cast<std::uint8_t>(b.at(fileHeader + 16)) |
                                 static_cast<std::uint8_t>(b.at(fileHeader + 17)) << 8);
    numberOfSections = static_cast<std::uint8_t>(b.at(fileHeader + 2));
    dataDirectory = optionalHeader + (plus ? 112 : 96);
  }
  // File offset of an RVA inside a section's raw data.
  std::size_t offsetOf(const std::string& b, std::uint32_t rva) const {
    for (std::size_t i = 0; i < numberOfSections; ++i) {
      const std::size_t s = sections + 40 * i;
      const std::uint32_t va = get32(b, s + 12), raw = get32(b, s + 16), ptr = get32(b, s + 20);
      if (va <= rva && rva < va + raw) return rva - va + ptr;
    }
    ADD_FAILURE() << "RVA " << rva << " is in no section";
    return 0;
  }
};

// Replaces every 32-bit occurrence of `from` at a 4-byte boundary; returns how many.
inline int replace32(std::string& b, std::uint32_t from, std::uint32_t to) {
  int n = 0;
  for (std::size_t off = 0; off + 4 <= b.size(); off += 4) {
    if (get32(b, off) == from) {
      put32(b, off, to);
      ++n;
    }
  }
  return n;
}

} // namespace quintex::test
