// BuildPeReport on arbitrary bytes. The input is also re-read with its "MZ", "PE\0\0" and
// optional header magic forced into place, so that most runs get past the signature checks
// into the section, export and import walks.
#include "viewers/pe_report.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quintex::viewers::BuildPeReport;
  BuildPeReport(std::span<const std::uint8_t>(data, size), "fuzz.dll");

  if (size < 0x40 + 4 + 20 + 2) return 0;
  std::vector<std::uint8_t> image(data, data + size);
  image[0] = 'M';
  image[1] = 'Z';
  const std::uint32_t lfanew = 0x40;
  std::memcpy(&image[0x3C], &lfanew, 4);
  std::memcpy(&image[lfanew], "PE\0\0", 4);
  // The first byte after the header offset's field chooses PE32 or PE32+.
  image[lfanew + 24] = 0x0B;
  image[lfanew + 25] = (data[0x3B] & 1) ? 0x02 : 0x01;
  BuildPeReport(std::span<const std::uint8_t>(image), "fuzz.dll");
  return 0;
}
