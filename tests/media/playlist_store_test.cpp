// The playlist store: index pairs, list numbers, m3u import, the entry extension rule.
#include "media/playlist_store.h"
#include "platform/line_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace quintex;
using namespace quintex::media;
using Lines = std::vector<std::string>;

TEST(PlaylistIndex, OddLastLineIsNoList) {
  const Lines lines = {"Rock", "1", "Jazz", "2", "Stray"};
  const auto refs = playlistRefs(lines, "lindex.txt");
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[1].name, "Jazz");
  EXPECT_EQ(refs[1].number, 2);
  EXPECT_EQ(playlistCaption(1, refs[1]), "2:Jazz");
}

TEST(PlaylistIndex, CreateNumbersAboveTheLargest) {
  struct Case {
    Lines before;
    std::int32_t number;
    Lines after;
  };
  const Case cases[] = {
      {{}, 1, {"New", "1"}},
      {{"a", "1", "b", "2", "c", "5"}, 6, {"a", "1", "b", "2", "c", "5", "New", "6"}},
      // Hand-edited: the largest is not on the last line; the numbering never reuses 7.
      {{"a", "7", "b", "3"}, 8, {"a", "7", "b", "3", "New", "8"}},
      // An unpaired last line is dropped so the new pair stays a pair.
      {{"a", "1", "half"}, 2, {"a", "1", "New", "2"}},
      {{"a", "-4"}, 1, {"a", "-4", "New", "1"}},
  };
  for (const Case& c : cases) {
    Lines lines = c.before;
    EXPECT_EQ(appendPlaylist(lines, "New", "idx"), c.number);
    EXPECT_EQ(lines, c.after);
  }
}

TEST(PlaylistIndex, RemovingTheLastListFreesItsNumber) {
  Lines lines = {"a", "1", "b", "2", "c", "5"};
  ASSERT_EQ(appendPlaylist(lines, "d", "idx"), 6);
  ASSERT_TRUE(removePlaylist(lines, 3));
  EXPECT_EQ(appendPlaylist(lines, "e", "idx"), 6);
  EXPECT_FALSE(removePlaylist(lines, 4));
  EXPECT_FALSE(renamePlaylist(lines, 4, "x"));
}

TEST(PlaylistIndex, BadNumberNamesFileAndLine) {
  for (const char* bad : {"x1", "", " 3", "3 ", "2147483648", "1.5", "0x10", "++1"}) {
    Lines lines = {"a", "1", "b", bad};
    try {
      appendPlaylist(lines, "New", "/d/mlist/lindex.txt");
      ADD_FAILURE() << "accepted \"" << bad << "\"";
    } catch (const PlaylistIndexError& e) {
      EXPECT_NE(std::string(e.what()).find("/d/mlist/lindex.txt"), std::string::npos);
      EXPECT_NE(std::string(e.what()).find("line 4"), std::string::npos) << e.what();
    }
    EXPECT_EQ(lines.size(), 4u) << "nothing is appended";
  }
  std::int32_t n = 0;
  EXPECT_TRUE(parsePlaylistNumber("-2147483648", &n));
  EXPECT_EQ(n, INT32_MIN);
  EXPECT_TRUE(parsePlaylistNumber("+12", &n));
  EXPECT_EQ(n, 12);
}

TEST(PlaylistFiles, MissingReadsEmptyWrittenCrLfReadBack1252) {
  test::TempDir dir;
  const std::string folder = dir.file("mlist");
  EXPECT_TRUE(readPlaylistLines(playlistIndexPath(folder)).empty());
  writePlaylistLines(playlistFilePath(folder, 3), {"/m/a.mp3", "/m/caf\xC3\xA9.wav"});
  EXPECT_EQ(test::readFile(folder + "/m3.txt"), "/m/a.mp3\r\n/m/caf\xC3\xA9.wav\r\n");
  dir.write("mlist/m4.txt", "/m/caf\xE9.mp3\r/m/b.mp3\n/m/c.mp3");
  EXPECT_EQ(readPlaylistLines(playlistFilePath(folder, 4)),
            (Lines{"/m/caf\xC3\xA9.mp3", "/m/b.mp3", "/m/c.mp3"}));
}

TEST(M3u, PathLinesOfExtendedAndPlainLists) {
  struct Case {
    const char* text;
    Lines entries;
  };
  const Case cases[] = {
      // header, then an information line and a path per entry
      {"#EXTM3U\r\n#EXTINF:10,A\r\n/m/a.mp3\r\n#EXTINF:11,B\r\n/m/b.mp3\r\n#EXTINF:12,C\r\n/m/"
       "c.mp3\r\n",
       {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}},
      {"#EXTM3U\n", {}},
      {"/m/a.mp3\n/m/b.mp3\n", {"/m/a.mp3", "/m/b.mp3"}},
      {"\xEF\xBB\xBF/m/a.mp3\n\n   \n#comment\nsub/b.mp3\n", {"/m/a.mp3", "/list/sub/b.mp3"}},
      {"http://radio.example/stream\n", {"http://radio.example/stream"}},
      {"/m/caf\xE9.mp3\n", {"/m/caf\xC3\xA9.mp3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(m3uEntries(c.text, "/list"), c.entries) << c.text;
}

TEST(PlaylistEntry, ExtensionAsWritten) {
  const std::pair<const char*, bool> cases[] = {
      {"/m/a.mp3", true},  {"/m/a.wav", true},  {"/m/a.midi", true}, {"/m/a.mid", true},
      {"/m/a.wma", true},  {"/m/a.MP3", false}, {"/m/a.ogg", false}, {"/m/a", false},
      {"/m.mp3/a", false}, {"a.x.mp3", true},   {"/m/.mp3", true},   {"/m/a.mp3 ", false},
  };
  for (const auto& [path, playable] : cases)
    EXPECT_EQ(playlistEntryPlayable(path), playable) << path;
}

TEST(PlaylistEntries, RemovingSecondAndFourthKeepsOrder) {
  const Lines entries = {"1", "2", "3", "4", "5"};
  EXPECT_EQ(withoutEntries(entries, {3, 1}), (Lines{"1", "3", "5"}));
  EXPECT_EQ(withoutEntries(entries, {9}), entries);
}
