/*
 * Maps a ZIP method number to its decoder row and its listing text through one fixed table. For
 * method 99 the number from the AES block is looked up in its place, and a number without a row
 * gets a fallback text.
 */
#include "archive/engine/formats/zip/zip_methods.h"

#include <array>

#include "archive/engine/listing.h"

namespace quintex::archive {

namespace {

// Method 8 goes through libdeflate (members that fit in memory) or zlib's raw inflate, 9
// (Enhanced Deflate) through our inflater.
constexpr std::array<ZipMethod, 11> kMethods = {{
    {0, "Stored", &Unstore, 0},
    {1, "Shrunk", &Unshrink, 0},
    {2, "Reduce-1", &Unreduce, 1},
    {3, "Reduce-2", &Unreduce, 2},
    {4, "Reduce-3", &Unreduce, 3},
    {5, "Reduce-4", &Unreduce, 4},
    {6, "Imploded", &Explode, 0},
    {7, "Tokened", nullptr, 0},
    {8, "DFLT-", &InflateWhole, 0},
    {9, "DFLT-64", &Inflate, 1},
    {10, "DCL-implode", nullptr, 0},
}};

std::string methodOnce(std::uint16_t m, std::uint16_t w, bool isDirectory) {
  const ZipMethod* row = findZipMethod(m);
  if (!row) return isDirectory ? "<Dir>" : "Unsupported";
  // Only the two Deflate rows hold text that the flag word completes.
  if (m == 8 || m == 9) return deflateText(row->text, w);
  return row->text;
}

} // namespace

const ZipMethod* findZipMethod(std::uint16_t method) {
  // The number is the index, so each row must sit at its own method number: 9 finds the tenth row,
  // 11 is past the end and gives nullptr.
  return method < kMethods.size() ? &kMethods[method] : nullptr;
}

std::string zipMethodText(std::uint16_t method, std::uint16_t flags, bool hasAes,
                          std::uint16_t aesMethod, bool isDirectory) {
  if (method == 99) {
    // Without an AES block the real method is unknown, and a block that names 99 again leads
    // nowhere.
    if (!hasAes || aesMethod == 99) return "Unsupported";
    return methodOnce(aesMethod, flags, isDirectory);
  }
  return methodOnce(method, flags, isDirectory);
}

} // namespace quintex::archive
