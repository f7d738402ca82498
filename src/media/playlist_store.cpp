#include "playlist_store.h"

#include "platform/codepage.h"
#include "platform/line_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace quintex::media {
namespace {

[[noreturn]] void badNumber(const std::string& file, std::size_t line, const std::string& text) {
  throw PlaylistIndexError("\"" + text + "\" is not a valid list number (file " + file + ", line " +
                           std::to_string(line + 1) + ")");
}

bool isUrl(std::string_view path) {
  const auto colon = path.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  return std::all_of(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

} // namespace

std::string playlistIndexPath(const std::string& folder) { return folder + "/lindex.txt"; }

std::string playlistFilePath(const std::string& folder, std::int32_t number) {
  return folder + "/m" + std::to_string(number) + ".txt";
}

std::vector<std::string> readPlaylistLines(const std::string& file) {
  return readDataFileLines(file);
}

void writePlaylistLines(const std::string& file, const std::vector<std::string>& lines) {
  writeDataFileLines(file, lines);
}

bool parsePlaylistNumber(std::string_view text, std::int32_t* number) {
  // from_chars takes a leading minus but no plus, so one plus is stripped by hand: "+7" gives 7,
  // and "++7" is refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // The whole text must be consumed, so "12a" and "7 " fail, as do values beyond 32 bits. *number
  // is written only on success.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  *number = value;
  return true;
}

std::vector<PlaylistRef> playlistRefs(const std::vector<std::string>& lines,
                                      const std::string& file) {
  std::vector<PlaylistRef> out;
  out.reserve(linePairCount(lines));
  for (std::size_t k = 0; k < linePairCount(lines); ++k)
    out.push_back({lines[2 * k], playlistNumberAt(lines, k, file)});
  return out;
}

std::int32_t playlistNumberAt(const std::vector<std::string>& lines, std::size_t k,
                              const std::string& file) {
  // Checked first, since 2k+1 would otherwise index past the end of the lines.
  if (k >= linePairCount(lines)) throw std::out_of_range("no such playlist");
  std::int32_t number = 0;
  if (!parsePlaylistNumber(lines[2 * k + 1], &number)) badNumber(file, 2 * k + 1, lines[2 * k + 1]);
  return number;
}

std::string playlistCaption(std::size_t k, const PlaylistRef& ref) {
  return std::to_string(k + 1) + ":" + ref.name;
}

std::int32_t appendPlaylist(std::vector<std::string>& lines, const std::string& name,
                            const std::string& file) {
  lines.resize(2 * linePairCount(lines));
  // Starting at 0 means negative numbers never count: an index holding only -4 yields 1. Gaps are
  // not filled either: 3 and 5 yield 6.
  std::int64_t largest = 0;
  for (const PlaylistRef& ref : playlistRefs(lines, file))
    largest = std::max<std::int64_t>(largest, ref.number);
  // At the top of the 32-bit range there is no next number, so this refuses before the pair is
  // added.
  if (largest >= INT32_MAX) throw PlaylistIndexError("No list number is left in " + file);
  const auto number = static_cast<std::int32_t>(largest + 1);
  lines.push_back(name);
  lines.push_back(std::to_string(number));
  return number;
}

bool renamePlaylist(std::vector<std::string>& lines, std::size_t k, const std::string& name) {
  if (k >= linePairCount(lines)) return false;
  lines[2 * k] = name;
  return true;
}

bool removePlaylist(std::vector<std::string>& lines, std::size_t k) {
  if (k >= linePairCount(lines)) return false;
  // Both lines go together; erasing one would turn the names after it into numbers.
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(2 * k),
              lines.begin() + static_cast<std::ptrdiff_t>(2 * k + 2));
  return true;
}

std::vector<std::string> m3uEntries(std::string_view text, const std::string& m3uFolder) {
  // Decoding comes first, so the mark is compared against UTF-8 bytes and the paths returned are
  // UTF-8 whatever the file used.
  std::string decoded = cp::utf8OrCp1252ToUtf8(text);
  std::string_view body = decoded;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  std::vector<std::string> out;
  for (std::string& line : splitTextLines(body)) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // Absolute paths and URLs stay as written, as does everything when no folder is given.
    // Otherwise exactly one slash joins the two: "/music" and "a.mp3" give "/music/a.mp3", and the
    // folder "/" gives "/a.mp3".
    if (line.front() == '/' || isUrl(line) || m3uFolder.empty())
      out.push_back(std::move(line));
    else
      out.push_back(m3uFolder + (m3uFolder.back() == '/' ? "" : "/") + line);
  }
  return out;
}

bool playlistEntryPlayable(std::string_view path) {
  const auto slash = path.find_last_of('/');
  // The dot is sought in the last path component only, so "/x.mp3/song" has no extension.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = name.substr(dot);
  return ext == ".mp3" || ext == ".wav" || ext == ".midi" || ext == ".mid" || ext == ".wma";
}

std::vector<std::string> withoutEntries(const std::vector<std::string>& entries,
                                        const std::vector<std::size_t>& removed) {
  // Marking first and copying afterwards keeps the indexes valid throughout; they may come in any
  // order, repeat, or lie past the end, where they are ignored.
  std::vector<bool> drop(entries.size(), false);
  for (std::size_t i : removed)
    if (i < entries.size()) drop[i] = true;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!drop[i]) out.push_back(entries[i]);
  return out;
}

} // namespace quintex::media
