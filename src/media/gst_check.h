#pragma once
// Qt Multimedia crashes when GStreamer elements it builds its pipelines from are missing; they
// are looked for before the first player is made.
#include <string>
#include <vector>

namespace quintex::media {

// The missing elements among those the player needs; empty when all are there.
std::vector<std::string> missingGstElements();
// The message that names the packages to install for `missing`.
std::string gstMissingMessage(const std::vector<std::string>& missing);

} // namespace quintex::media
