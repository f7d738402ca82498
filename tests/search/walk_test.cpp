// The walk on trees made at test time, checked against grep and find, and quintex-tool search.
#include "support/temp_dir.h"
#include "tools/search/file_search.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <map>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quintex::search;
using quintex::test::runCommand;
using quintex::test::TempDir;
namespace fs = std::filesystem;

namespace {

void write(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> lines(const std::string& text) {
  std::set<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) out.insert(l);
  return out;
}

struct Walk {
  std::vector<std::string> paths;
  FileSearch::Result result;
};

Walk walk(const std::string& folder, const SearchInfo& info, bool subdirs = true,
          FileSearch* engine = nullptr) {
  FileSearch own;
  FileSearch& e = engine ? *engine : own;
  Walk w;
  e.OnFound = [&](const FoundFile& f) { w.paths.push_back(f.path); };
  w.result = e.run(folder, subdirs, info);
  return w;
}

std::set<std::string> asSet(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

SearchInfo body(std::string keyword, bool cs = true) {
  return makeSearchInfo(false, true, cs, 0, {keyword, "", "", "", ""}, {});
}

// A tree of text files, some holding the keyword in either case, plus the traps: a FIFO, a
// link back to the top, a file of NUL bytes around the keyword, an empty file.
class WalkTest : public ::testing::Test {
protected:
  void SetUp() override {
    top = dir.path().string() + "/";
    std::mt19937 rng(3);
    for (int i = 0; i < 60; ++i) {
      std::string text(100 + rng() % 3000, ' ');
      for (char& c : text) c = "abcdefghij \n"[rng() % 12];
      if (i % 7 == 0) text.insert(rng() % text.size(), "zebra");
      if (i % 11 == 0) text.insert(rng() % text.size(), "ZeBrA");
      write(dir.path() / ("d" + std::to_string(i % 4)) / ("s" + std::to_string(i % 3)) /
                ("f" + std::to_string(i) + (i % 2 ? ".txt" : ".log")),
            text);
    }
    write(dir.path() / "nul.bin", std::string("\0\0zebra\0", 8));
    write(dir.path() / "empty.txt", "");
    write(dir.path() / "Zebra-name.TXT", "nothing");
    ASSERT_EQ(::mkfifo((top + "d0/pipe").c_str(), 0600), 0);
    fs::create_directory_symlink("..", dir.path() / "d1" / "loop");
  }
  TempDir dir;
  std::string top;
};

} // namespace

TEST_F(WalkTest, FindsWhatGrepAndFindFind) {
  struct Case {
    const char* what;
    SearchInfo info;
    std::string reference;
  } cases[] = {
      {"body, case sensitive", body("zebra"), "grep -rlF -D skip zebra " + top},
      {"body, any case", body("zebra", false), "LC_ALL=C grep -rliF -D skip zebra " + top},
      {"no keyword lists every file", makeSearchInfo(false, false, false, 0, {}, {}),
       "find " + top + " -type f"},
      {"name, any case", makeSearchInfo(true, false, false, 0, {"zebra", "", "", "", ""}, {}),
       "find " + top + " -type f -iname '*zebra*'"},
      {"types", makeSearchInfo(true, false, false, 0, {}, {"TXT", "", "", "", ""}),
       "find " + top + " -type f -iname '*.txt'"},
  };
  for (Case& c : cases) {
    const Walk w = walk(top, c.info);
    EXPECT_EQ(w.result, FileSearch::Result::Completed) << c.what;
    const std::set<std::string> expected = lines(runCommand(c.reference));
    ASSERT_FALSE(expected.empty()) << c.what;
    // grep and find write "top//x" for the top folder's own entries.
    std::set<std::string> cleaned;
    for (std::string p : expected) {
      const auto dbl = p.find("//");
      if (dbl != std::string::npos) p.erase(dbl, 1);
      cleaned.insert(p);
    }
    EXPECT_EQ(asSet(w.paths), cleaned) << c.what;
    EXPECT_EQ(w.paths.size(), asSet(w.paths).size()) << c.what << ": a file listed twice";
  }
}

TEST_F(WalkTest, DepthFirstInListingOrderAndWithoutSubfolders) {
  const Walk all = walk(top, makeSearchInfo(false, false, false, 0, {}, {}));
  // Depth-first: the files under any folder come in one run; once the walk leaves a folder's
  // subtree it does not come back.
  std::map<std::string, std::pair<std::size_t, std::size_t>> span; // first, count
  std::map<std::string, std::size_t> last;
  for (std::size_t i = 0; i < all.paths.size(); ++i) {
    const std::string& p = all.paths[i];
    for (auto slash = p.find('/', top.size()); slash != std::string::npos;
         slash = p.find('/', slash + 1)) {
      const std::string folder = p.substr(0, slash);
      auto [it, fresh] = span.try_emplace(folder, i, 0);
      ++it->second.second;
      last[folder] = i;
    }
  }
  ASSERT_FALSE(span.empty());
  for (const auto& [folder, s] : span) EXPECT_EQ(last[folder] - s.first + 1, s.second) << folder;
  const Walk flat = walk(top, makeSearchInfo(false, false, false, 0, {}, {}), false);
  EXPECT_EQ(asSet(flat.paths),
            (std::set<std::string>{top + "nul.bin", top + "empty.txt", top + "Zebra-name.TXT"}));
}

TEST_F(WalkTest, LinksStopsMissingFoldersAndSkippedMounts) {
  fs::create_symlink(top + "nul.bin", top + "d2/link-to-nul");
  EXPECT_TRUE(asSet(walk(top, body("zebra")).paths).count(top + "d2/link-to-nul"));

  FileSearch engine;
  engine.OnFound = [&](const FoundFile&) { engine.requestStop(); };
  int found = 0;
  auto onFound = engine.OnFound;
  engine.OnFound = [&](const FoundFile& f) {
    ++found;
    onFound(f);
  };
  EXPECT_EQ(engine.run(top, true, makeSearchInfo(false, false, false, 0, {}, {})),
            FileSearch::Result::Stopped);
  EXPECT_EQ(found, 1);

  EXPECT_EQ(walk(top + "missing/", body("x")).result, FileSearch::Result::NotListed);

  FileSearch skipping;
  skipping.skippedFolders.insert(top + "d3");
  for (const std::string& p : walk(top, body("zebra", false), true, &skipping).paths)
    EXPECT_EQ(p.find(top + "d3/"), std::string::npos) << p;
  const Walk proc = walk("/proc/", makeSearchInfo(false, false, false, 0, {}, {}));
  EXPECT_EQ(proc.result, FileSearch::Result::Completed);
  EXPECT_TRUE(proc.paths.empty());
}

TEST(PseudoMounts, FromTheMountTable) {
  const std::string table =
      "22 1 0:21 / /proc rw,nosuid shared:5 - proc proc rw\n"
      "23 1 0:22 / /sys rw shared:6 - sysfs sysfs rw\n"
      "24 1 8:1 / / rw shared:1 - ext4 /dev/sda1 rw\n"
      "25 23 0:23 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
      "26 1 0:24 / /mnt/with\\040blank rw - proc proc rw\n"
      "27 1 0:25 / /home rw - tmpfs tmpfs rw\n";
  EXPECT_EQ(pseudoMountPoints(table),
            (std::vector<std::string>{"/proc", "/sys", "/sys/fs/cgroup", "/mnt/with blank"}));
}

TEST(DeepTree, NeitherDescriptorsNorStackRunOut) {
  TempDir dir;
  std::string path = dir.path().string();
  for (int i = 0; i < 400; ++i) path += "/d";
  fs::create_directories(path);
  write(path + "/deep.txt", "bottom");
  const rlimit few{32, 32};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  const Walk w = walk(dir.path().string() + "/", body("bottom"));
  EXPECT_EQ(w.paths, std::vector<std::string>{path + "/deep.txt"});
}

TEST_F(WalkTest, ToolLinesAndExitCodes) {
  const std::string tool = quintex::test::toolPath();
  int rc = -1;
  // Lines in walk order with the size; the folder gets one trailing "/".
  const std::string out =
      runCommand(tool + " search --body " + dir.path().string() + " zebra", &rc);
  EXPECT_EQ(rc, 0);
  const Walk w = walk(top, body("zebra", false));
  std::string expected;
  for (const std::string& p : w.paths)
    expected += p + "\t" + std::to_string(fs::file_size(p)) + "\n";
  EXPECT_EQ(out, expected);
  struct {
    std::string args;
    int rc;
    std::string out;
  } cases[] = {
      {"--name --no-subdirs --type txt --type bin " + top + " zebra", 0,
       top + "Zebra-name.TXT\t7\n"},
      {"--case --no-subdirs " + top + " zebra", 0, ""},
      {"--or --no-subdirs " + top + " nothing '' '' '' nul", 0, top + "nul.bin\t8\n"},
      {top + "missing", 1, ""},
      {top + " 1 2 3 4 5 6", 2, ""},
      {"--type a --type b --type c --type d --type e --type f " + top, 2, ""},
      {"--bogus " + top, 2, ""},
      {"", 2, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runCommand(tool + " search " + c.args + " 2>/dev/null", &rc), c.out) << c.args;
    EXPECT_EQ(rc, c.rc) << c.args;
  }
  const std::string err = runCommand(tool + " search " + top + "missing 2>&1 >/dev/null", &rc);
  EXPECT_EQ(err,
            "error\t2\tCannot list the folder\t" + top + "missing/\tNo such file or directory\n");
}
