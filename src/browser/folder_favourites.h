#pragma once
// The favourite folders of ffolders/folders.txt: line 2i is entry i's description, line 2i+1
// its folder path; an odd last line is not an entry. The file is read and written whole.
#include <cstddef>
#include <string>
#include <vector>

namespace quintex {

struct FavouriteFolder {
  std::string description;
  std::string path;
};

// The file's lines. A missing file is an empty list (it is created by the first change);
// a file that exists but cannot be read throws std::runtime_error.
std::vector<std::string> readFolderList(const std::string& file);
// Writes the lines (CR LF), creating the file's folder when it is missing. Throws FileWriteError.
void writeFolderList(const std::string& file, const std::vector<std::string>& lines);

std::vector<FavouriteFolder> favouriteEntries(const std::vector<std::string>& lines);
// "Music-/home/me/Music/": the caption of the entry's item in the Folders menu.
std::string favouriteMenuCaption(const FavouriteFolder& entry);
// "1:Music": the editor's caption of entry `index` (counted from 0).
std::string favouriteListCaption(std::size_t index, const FavouriteFolder& entry);

// Appends an entry as two lines. A last line without a partner is dropped first: left in
// place it would pair with the new description and push the new path out of its pair.
void appendFavourite(std::vector<std::string>& lines, const std::string& description,
                     const std::string& path);
// Deletes entry k (lines 2k and 2k+1); false when there is no entry k.
bool removeFavourite(std::vector<std::string>& lines, std::size_t k);
// Replaces entry k's description; false when there is no entry k.
bool renameFavourite(std::vector<std::string>& lines, std::size_t k,
                     const std::string& description);

} // namespace quintex
