#pragma once
// The small data files (filters, favourites, playlists): plain text lines, named records
// stored as line pairs.
#include <optional>
#include <string>
#include <vector>

namespace quintex {

// Splits at CR LF, LF or a lone CR; a final line end does not start another line. Lines are
// returned in UTF-8: the file is taken as UTF-8 when valid, else as Windows-1252.
std::vector<std::string> splitTextLines(std::string_view text);
std::optional<std::vector<std::string>> readTextLines(const std::string& path);

// Writes each line followed by CR LF, in UTF-8, through writeFileSafely.
void writeTextLines(const std::string& path, const std::vector<std::string>& lines);

// The lines of a data file kept by the program (favourites, playlists). A missing file is an
// empty list (the first change creates it); a file that exists but cannot be read throws
// std::runtime_error.
std::vector<std::string> readDataFileLines(const std::string& path);
// Writes the lines (CR LF), creating the file's folder when it is missing. Throws FileWriteError.
void writeDataFileLines(const std::string& path, const std::vector<std::string>& lines);

// Number of complete line pairs; an odd last line is not a record.
inline std::size_t linePairCount(const std::vector<std::string>& lines) { return lines.size() / 2; }

} // namespace quintex
