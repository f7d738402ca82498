#include "app/command_line.h"
#include "app/filter_list.h"
#include "app/history.h"
#include "app/settings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <map>

using namespace quintex;

TEST(Settings, DefaultsWhenFileSectionOrKeyIsMissingOrNotANumber) {
  test::TempDir dir;
  const AppSettings none = loadSettings(dir.file("missing.ini"));
  EXPECT_EQ(none.iniDir, "");
  EXPECT_EQ(none.sortBy, 0);
  EXPECT_EQ(none.viewMode, 0);
  EXPECT_EQ(none.layout, 1);
  EXPECT_EQ(none.filter, 0);
  EXPECT_EQ(none.inMode, 1);
  EXPECT_EQ(none.outMode, 1);

  const auto p = dir.write("c.ini", "[IniParas]\r\nSortBy=3\r\nINMode=x\r\nLayout=4\r\n");
  const AppSettings s = loadSettings(p);
  EXPECT_EQ(s.sortBy, 3);
  EXPECT_EQ(s.inMode, 1);
  EXPECT_EQ(s.layout, 4);
}

TEST(Settings, SaveWritesEveryKeyInOrderAndReadsBack) {
  test::TempDir dir;
  AppSettings s;
  s.iniDir = "/home/u/Pictures/";
  s.sortBy = 2;
  s.outMode = 3;
  saveSettings(dir.file("config.ini"), s);
  EXPECT_EQ(test::readFile(dir.file("config.ini")),
            "[IniParas]\r\nIniDir=/home/u/Pictures/\r\nSortBy=2\r\nViewMode=0\r\nLayout=1\r\n"
            "Filter=0\r\nINMode=1\r\nOUTMode=3\r\n");
  const AppSettings back = loadSettings(dir.file("config.ini"));
  EXPECT_EQ(back.iniDir, s.iniDir);
  EXPECT_EQ(back.sortBy, 2);
  EXPECT_EQ(back.outMode, 3);
}

TEST(History, KeepsTheSixNewestDistinctPathsNewestFirst) {
  HistoryList h;
  for (int i = 1; i <= 7; ++i) h.add("/f" + std::to_string(i));
  EXPECT_EQ(h.entries(), (std::vector<std::string>{"/f7", "/f6", "/f5", "/f4", "/f3", "/f2"}));
  h.add("/f5"); // the third newest again
  EXPECT_EQ(h.entries(), (std::vector<std::string>{"/f5", "/f7", "/f6", "/f4", "/f3", "/f2"}));
  h.add("/F5"); // compared exactly: another path
  EXPECT_EQ(h.entries().front(), "/F5");
  EXPECT_EQ(h.entries().size(), 6u);
}

TEST(History, LoadStopsAtTheFirstEmptyValueAndSaveClearsTheRest) {
  std::map<std::string, std::string> store{{"Item0", "/a"}, {"Item1", ""}, {"Item2", "/c"}};
  HistoryList h;
  h.load([&](const std::string& n) { return store.count(n) ? store[n] : std::string(); });
  EXPECT_EQ(h.entries(), std::vector<std::string>{"/a"});

  h.add("/b");
  std::map<std::string, std::string> written;
  h.save([&](const std::string& n, const std::string& v) { written[n] = v; });
  EXPECT_EQ(written, (std::map<std::string, std::string>{{"Item0", "/b"},
                                                         {"Item1", "/a"},
                                                         {"Item2", ""},
                                                         {"Item3", ""},
                                                         {"Item4", ""},
                                                         {"Item5", ""}}));
}

TEST(FilterList, FiveLinesGiveTwoEntriesShownAsDescriptionThenPattern) {
  test::TempDir dir;
  const auto p = dir.write("filefilter.txt", "*.txt,*.ini\r\nText files\n*.jpg\nPictures\n*.zip\n");
  const auto lines = loadFilterList(p);
  ASSERT_TRUE(lines);
  EXPECT_EQ(filterComboTexts(*lines),
            (std::vector<std::string>{"Text files(*.txt,*.ini)", "Pictures(*.jpg)"}));
  EXPECT_FALSE(loadFilterList(dir.file("none.txt")));
}

TEST(CommandLine, ArgumentsAreOnePathWithoutQuotesMadeAbsolute) {
  struct Case {
    QStringList args;
    QString want;
  } cases[] = {
      {{"quintex"}, ""},
      {{"quintex", "/tmp/a b/c d.txt"}, "/tmp/a b/c d.txt"},       // quoted by the shell
      {{"quintex", "/tmp/a", "b/c", "d.txt"}, "/tmp/a b/c d.txt"}, // not quoted
      {{"quintex", "\"/tmp/x y.txt\""}, "/tmp/x y.txt"},           // quotes kept by a launcher
      {{"quintex", "sub/f.txt"}, "/work/dir/sub/f.txt"},           // relative
      {{"quintex", "\"\""}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(commandLinePath(c.args, "/work/dir"), c.want) << c.args.join('|').toStdString();
}
