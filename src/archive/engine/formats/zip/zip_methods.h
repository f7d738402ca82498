#pragma once
// The ZIP family's method table: the one place that maps a method number to its decoder stage
// (with the stage's parameter) and its text in the listing.
#include <cstdint>
#include <string>

#include "archive/engine/decoders/stage.h"

namespace quintex::archive {

struct ZipMethod {
  std::uint16_t method;
  const char* text;  // the listing's text; Deflate's gets the flag word's suffix
  DecodeStage stage; // nullptr: listed, not decoded
  int variant;       // DecodeParams::variant for the stage
};

// The table's row of a method, nullptr for a method it does not know.
const ZipMethod* findZipMethod(std::uint16_t method);

// Method text from method, flag word, the AES block's method (when the method is 99) and
// whether the attributes mark a directory.
std::string zipMethodText(std::uint16_t method, std::uint16_t flags, bool hasAes,
                          std::uint16_t aesMethod, bool isDirectory);

} // namespace quintex::archive
