#include "archive/engine/formats/directory_walker.h"

#include <array>

namespace quintex::archive {

namespace {

const std::array<FormatEntry, 1> kFormats = {{
    {"ZIP", ZipFamily_ArcType, &makeZipWalker},
}};

} // namespace

std::span<const FormatEntry> formatRegistry() { return kFormats; }

const FormatEntry* findFormat(TArcType type) {
  for (const auto& f : kFormats)
    if (f.types.contains(type)) return &f;
  return nullptr;
}

} // namespace quintex::archive
