// quintex-tool detect and list: output contract, columns and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "archive_test_util.h"
#include "support/temp_dir.h"

using namespace quintex::test;

namespace {

// Runs the tool as a separate process on archives that zip builds in a temporary folder and
// compares its output and exit status with exact text. The expected rows come from pythonListing()
// and pythonStartDir(), a second reading of the same file, so the tool isn't checked against
// itself. The path of the tool is taken from the environment if set there and not empty, otherwise
// from the built-in constant.
std::string tool() {
  const char* t = std::getenv("QUINTEX_TOOL");
  return t && *t ? t : QUINTEX_TOOL_PATH;
}

TEST(ArchiveCli, DetectAndListAgainstZipinfo) {
  TempDir dir;
  // The number list shrinks well and the 3-byte "tab" doesn't, so both method texts occur. The tab
  // in a name tests escaping, and mode 444 the read-only attribute.
  runCommand("cd " + dir.path().string() +
             " && mkdir -p d/sub && seq 1 2000 > d/sub/n.txt && printf 'tab' > 'd/a\tb.txt'"
             " && chmod 444 d/sub/n.txt && TZ=UTC touch -d '2005-03-15 14:30:10' d/sub/n.txt"
             " && zip -q -r -9 a.zip d && printf 'text\\n' > t.txt");
  const std::string zip = dir.file("a.zip");
  int status = -1;
  std::string out = runCommand(tool() + " detect " + zip, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "atZip " + std::to_string(pythonStartDir(zip)) + " 7\n");

  out = runCommand(tool() + " detect " + dir.file("t.txt"), &status);
  EXPECT_EQ(status, 0);
  // A file that is no archive is a valid answer, hence status 0. The missing file prints the same
  // line, so only status 1 tells the two apart.
  EXPECT_EQ(out, "atNA -1 0\n");
  out = runCommand(tool() + " detect " + dir.file("nothing.zip"), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "atNA -1 0\n");
  runCommand(tool() + " detect 2>/dev/null", &status);
  EXPECT_EQ(status, 2);

  out = runCommand(tool() + " list " + zip, &status);
  EXPECT_EQ(status, 0);
  // zipinfo's view of the deflated member: sizes, "defX" (flag word 2) and the DOS time.
  const std::string zi = runCommand("zipinfo -l " + zip + " d/sub/n.txt");
  EXPECT_NE(zi.find("defX"), std::string::npos);
  const auto ref = pythonListing(zip);
  std::string want;
  for (const auto& m : ref) {
    // 16 is the directory bit; the expected listing has no rows for folders.
    if (m.externalAttr & 16) continue;
    // For "d/sub/n.txt" this gives caption "n.txt" and folder "d/sub/". Without a slash, npos + 1
    // wraps to 0 and the whole name becomes the caption.
    const std::size_t slash = m.name.rfind('/');
    const std::string caption = m.name.substr(slash + 1), folder = m.name.substr(0, slash + 1);
    const std::string ext = caption.substr(caption.rfind('.') + 1);
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", m.crc);
    std::string attr = (m.externalAttr & 1) ? "ar___" : "a____";
    if (!(m.externalAttr & 32)) attr[0] = '_';
    const unsigned ratio =
        unsigned(std::lround((m.fileSize - double(m.compressSize)) * 100.0 / m.fileSize));
    std::string escapedCaption;
    for (char c : caption) escapedCaption += c == '\t' ? std::string("\\t") : std::string(1, c);
    want += escapedCaption + "\t" + (ext == "txt" ? "TXT File" : "?") + "\t" +
            std::to_string(m.compressSize) + "\t" + std::to_string(m.fileSize) + "\t" +
            std::to_string(m.fileSize ? ratio : 0) + "%\t" + folder + "\t" + m.date + "\t" + attr +
            " (" + std::to_string(m.externalAttr) + ")\t" + crc + "\t" +
            std::to_string(m.headerOffset) + "\tNo\t\t" +
            (m.compressSize < m.fileSize ? "DFLT-X" : "Stored") + "\n";
  }
  EXPECT_EQ(out, want);
  // A literal check of 14:30 that doesn't depend on m.date.
  EXPECT_NE(out.find("\t03/15/05 02:30 pm\t"), std::string::npos);

  runCommand(tool() + " list " + dir.file("t.txt") + " 2>/dev/null", &status);
  EXPECT_EQ(status, 3);
  // The order of the redirections matters: stderr takes over the captured stream before stdout is
  // discarded.
  std::string err =
      runCommand(tool() + " list " + dir.file("nothing.zip") + " 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "error\t25192\tFile not found\t\t\n");
}

TEST(ArchiveCli, ListReportsErrorsAndGoesOnForACutArchive) {
  TempDir dir;
  runCommand("cd " + dir.path().string() +
             " && seq 1 100 > n.txt && printf x > x.txt && zip -q a.zip n.txt x.txt");
  const std::string zip = dir.file("a.zip");
  // The central directory starts at this offset, so the cut keeps both members whole and loses
  // only the directory.
  runCommand("cd " + dir.path().string() + " && head -c " + std::to_string(pythonStartDir(zip)) +
             " a.zip > cut.zip");
  int status = -1;
  const std::string err =
      runCommand(tool() + " list " + dir.file("cut.zip") + " 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 0);
  // A plain error, not the event the tool leaves unassigned.
  EXPECT_EQ(err, "error\t25114\tBad file header\t" + dir.file("cut.zip") + "\t\n");
  const std::string out = runCommand(tool() + " list " + dir.file("cut.zip") + " 2>/dev/null");
  // One row for each member, still found through the local headers.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
}

} // namespace
