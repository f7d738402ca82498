#pragma once
// String resources of a Windows executable, read from its resource directory without loading
// it. Self-extractors store the position of their archive as a string resource.
//
// Layout followed (Microsoft PE/COFF description): e_lfanew at 0x3C -> "PE\0\0", COFF header,
// optional header (PE32 or PE32+) with the resource data directory (index 2), section table
// for RVA -> file offset; resource tree type RT_STRING (6) -> block id -> first language ->
// data entry; a block holds 16 strings, each a 16-bit length and that many UTF-16 units.
#include <cstdint>
#include <optional>
#include <string>

#include "archive/engine/file_reader.h"

namespace quintex::archive {

class PeStringBlock {
public:
  // False when the file is no PE image or has no such string block.
  bool load(FileReader& file, unsigned blockId);
  // String `index` (0-15) of the block, cut to maxChars UTF-16 units; characters outside
  // ASCII become '?'. Empty when absent.
  std::string get(unsigned index, std::size_t maxChars) const;

private:
  std::string strings_[16];
};

} // namespace quintex::archive
