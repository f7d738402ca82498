#include "archive/engine/errors.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quintex::archive {

namespace {

constexpr std::array<std::pair<int, std::string_view>, 31> kTexts = {{
    {25114, "Bad file header"},
    {25115, "Bad offset to local header"},
    {25116, "Bad block"},
    {25134, "Incorrect number of bits"},
    {25135, "Broken multi-volume chain"},
    {25136, "Error writing to file"},
    {25138, "Error closing file"},
    {25139, "Incomplete code set"},
    {25140, "Corrupt input"},
    {25151, "File fails CRC check"},
    {25152, "File contains invalid decode tree"},
    {25160, "Disk full"},
    {25172, "EOF not found"},
    {25178, "EOL not found"},
    {25192, "File not found"},
    {25235, "Error opening file"},
    {25236, "Error reading file or unexpected end of file"},
    {25244, "Invalid or unsupported archive type for this operation"},
    {25245, "Invalid file name"},
    {25253, "Out of memory"},
    {25260, "Unrar?.dll not found"},
    {25261, "Cabinet.dll not found"},
    {25264, "Multi-Part GZIP files not supported"},
    {25268, "Nothing to do"},
    {25270, "Required event not assigned"},
    {25290, "Password protected"},
    {25305, "Stack overflow"},
    {25326, "Unsupported compression method"},
    {25327, "Unknown file type"},
    {25443, "User canceled"},
    {26517, "Invalid password"},
}};

static_assert(std::is_sorted(kTexts.begin(), kTexts.end()));

} // namespace

std::string errorText(int code) {
  auto it = std::lower_bound(kTexts.begin(), kTexts.end(), code,
                             [](const auto& entry, int c) { return entry.first < c; });
  if (it != kTexts.end() && it->first == code) return std::string(it->second);
  return "Error " + std::to_string(code);
}

} // namespace quintex::archive
