#pragma once
// The playlist readers on arbitrary bytes: the index (line pairs, list numbers, numbering of a
// new list), a list file (entries, the extension rule, removing entries) and m3u import. Each
// target defines PLAYLIST_FUZZ_READER (0 index, 1 list, 2 m3u) and includes this body.
#include "media/playlist_store.h"
#include "platform/codepage.h"
#include "platform/line_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintex;
  using namespace quintex::media;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  switch (PLAYLIST_FUZZ_READER) {
  case 0: {
    auto lines = splitTextLines(cp::utf8OrCp1252ToUtf8(text));
    try {
      const auto refs = playlistRefs(lines, "lindex.txt");
      for (std::size_t k = 0; k < refs.size(); ++k) (void)playlistCaption(k, refs[k]);
      const std::size_t before = linePairCount(lines);
      appendPlaylist(lines, "New", "lindex.txt");
      if (linePairCount(lines) != before + 1) __builtin_trap();
      removePlaylist(lines, before);
    } catch (const PlaylistIndexError&) {}
    break;
  }
  case 1: {
    const auto lines = splitTextLines(cp::utf8OrCp1252ToUtf8(text));
    std::vector<std::size_t> drop;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (playlistEntryPlayable(lines[i])) drop.push_back(i);
    }
    drop.push_back(lines.size() + 3);
    const auto kept = withoutEntries(lines, drop);
    if (kept.size() + drop.size() - 1 != lines.size()) __builtin_trap();
    break;
  }
  default:
    for (const auto& entry : m3uEntries(text, "/base"))
      if (entry.empty() || entry.front() == '#') __builtin_trap();
    break;
  }
  return 0;
}
