/*
 * Treats the flat line list of the favourites file as description and path pairs, builds their
 * captions and edits the pairs in place. The edits change only the list in memory: a caller has to
 * hand it to writeFolderList to keep them.
 */
#include "folder_favourites.h"

#include "platform/line_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace quintex {

std::vector<std::string> readFolderList(const std::string& file) { return readDataFileLines(file); }

void writeFolderList(const std::string& file, const std::vector<std::string>& lines) {
  writeDataFileLines(file, lines);
}

std::vector<FavouriteFolder> favouriteEntries(const std::vector<std::string>& lines) {
  std::vector<FavouriteFolder> out;
  for (std::size_t i = 0; i < linePairCount(lines); ++i)
    out.push_back({lines[2 * i], lines[2 * i + 1]});
  return out;
}

std::string favouriteMenuCaption(const FavouriteFolder& entry) {
  return entry.description + "-" + entry.path;
}

std::string favouriteListCaption(std::size_t index, const FavouriteFolder& entry) {
  return std::to_string(index + 1) + ":" + entry.description;
}

void appendFavourite(std::vector<std::string>& lines, const std::string& description,
                     const std::string& path) {
  lines.resize(2 * linePairCount(lines));
  lines.push_back(description);
  lines.push_back(path);
}

bool removeFavourite(std::vector<std::string>& lines, std::size_t k) {
  if (k >= linePairCount(lines)) return false;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(2 * k),
              lines.begin() + static_cast<std::ptrdiff_t>(2 * k + 2));
  return true;
}

bool renameFavourite(std::vector<std::string>& lines, std::size_t k,
                     const std::string& description) {
  if (k >= linePairCount(lines)) return false;
  lines[2 * k] = description;
  return true;
}

} // namespace quintex
