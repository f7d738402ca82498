#pragma once
// One format's directory walk, driven by TArcReader::Activate: prepare once, then one
// parseMember per fixed-size header read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "archive/engine/arc_type.h"

namespace quintex::archive {

class TArcReader;

class DirectoryWalker {
public:
  virtual ~DirectoryWalker() = default;
  // Sets `pos` to the first header and returns the size of one fixed header; 0 lists nothing.
  virtual std::size_t prepare(std::uint64_t& pos) = 0;
  // Handles the header read at `pos`; returns the next header's position. A position not
  // beyond `pos`, or the file size, ends the walk.
  virtual std::uint64_t parseMember(const std::uint8_t* header, std::uint64_t pos) = 0;
};

struct FormatEntry {
  const char* name;
  TArcTypeSet types;
  std::unique_ptr<DirectoryWalker> (*makeWalker)(TArcReader& reader);
};

// The registry: one line per format (registry.cpp).
std::span<const FormatEntry> formatRegistry();
const FormatEntry* findFormat(TArcType type);

// Factories, one per format file.
std::unique_ptr<DirectoryWalker> makeZipWalker(TArcReader& reader);

} // namespace quintex::archive
