#pragma once
// The playlists of the data folder's mlist/: lindex.txt holds line pairs (a list's name, then
// its number in decimal) and m<number>.txt one file path a line, in playing order. Files are
// read and written whole through the line-pair store (UTF-8 or Windows-1252 read, CR LF written).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quintex::media {

// A number line of the index that is not a 32-bit decimal; what() names the file and the line.
class PlaylistIndexError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct PlaylistRef {
  std::string name;
  std::int32_t number = 0;
};

// "<folder>/lindex.txt" and "<folder>/m<number>.txt" for the mlist folder `folder`.
std::string playlistIndexPath(const std::string& folder);
std::string playlistFilePath(const std::string& folder, std::int32_t number);

// The lines of an index or list file. A missing file reads as no lines; a file that exists but
// cannot be read throws std::runtime_error.
std::vector<std::string> readPlaylistLines(const std::string& file);
// Writes the lines, creating the file's folder when it is missing. Throws FileWriteError.
void writePlaylistLines(const std::string& file, const std::vector<std::string>& lines);

// A number line in decimal (an optional sign, digits, within 32 bits); false otherwise.
bool parsePlaylistNumber(std::string_view text, std::int32_t* number);
// The lists of an index, in order; an odd last line is not a list. Throws PlaylistIndexError
// naming `file` and the line (counted from 1) of the first number that does not parse.
std::vector<PlaylistRef> playlistRefs(const std::vector<std::string>& lines,
                                      const std::string& file);
// List k's number (k counted from 0); throws PlaylistIndexError as above, std::out_of_range
// when there is no list k.
std::int32_t playlistNumberAt(const std::vector<std::string>& lines, std::size_t k,
                              const std::string& file);

// "3:Rock": the manager's caption of list k (counted from 0).
std::string playlistCaption(std::size_t k, const PlaylistRef& ref);

// Appends a list named `name` and returns its number: one above the largest number of the
// index, 1 when there is none. A last line without a partner is dropped first so the new pair
// stays a pair. Every number line must parse (PlaylistIndexError) so two lists never share a
// file.
std::int32_t appendPlaylist(std::vector<std::string>& lines, const std::string& name,
                            const std::string& file);
// Replaces list k's name / deletes list k's two lines; false when there is no list k.
bool renamePlaylist(std::vector<std::string>& lines, std::size_t k, const std::string& name);
bool removePlaylist(std::vector<std::string>& lines, std::size_t k);

// The path lines of an m3u playlist: every line that is neither blank nor a "#" line, a
// leading byte-order mark dropped; a relative path is taken against `m3uFolder`.
std::vector<std::string> m3uEntries(std::string_view text, const std::string& m3uFolder);

// Whether a playlist entry's extension, as written (case-sensitive, from the last "." of the
// file name), is one the list plays: ".mp3", ".wav", ".midi", ".mid", ".wma".
bool playlistEntryPlayable(std::string_view path);

// The entries kept when the entries whose indexes are in `removed` are taken out, in order.
std::vector<std::string> withoutEntries(const std::vector<std::string>& entries,
                                        const std::vector<std::size_t>& removed);

} // namespace quintex::media
