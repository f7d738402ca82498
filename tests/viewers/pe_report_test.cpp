#include "viewers/pe_report.h"

#include "pe_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quintex::viewers;
using namespace quintex::test;

namespace {

const char* const kFixtures[] = {"exp32.dll",   "exp64.dll",    "noexp32.dll",
                                 "noexp64.dll", "ordimp32.exe", "ordimp64.exe"};

std::string fixture(const char* name) { return fixturePath(std::string("pe/") + name); }

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> reportOf(const std::string& bytes) {
  return BuildPeReport(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                       "x.dll");
}

// The lines between a block's column header and the blank line that ends it.
std::vector<std::string> exportSlots(const std::vector<std::string>& r) {
  auto it = std::find(r.begin(), r.end(), "Ordinal \tRVA     \tFunctionName");
  if (it == r.end()) return {};
  auto end = std::find(it, r.end(), " ");
  return {it + 1, end};
}

// The lines of the section table.
std::size_t sectionLines(const std::vector<std::string>& r) {
  const auto begin =
      std::find(r.begin(), r.end(), "Name    \tVAddress\tVSize   \tROffset \tRSize   \tFlags\t");
  return static_cast<std::size_t>(std::find(begin, r.end(), " ") - begin - 1);
}

} // namespace

TEST(PeReport, MatchesPefileFieldByField) {
  for (const char* name : kFixtures) {
    const std::string path = fixture(name);
    const auto expected = pefileReport(path);
    ASSERT_GT(expected.size(), 40u) << name;
    EXPECT_EQ(BuildPeReport(path), expected) << name;
  }
}

TEST(PeReport, ExportsImportsAndTheirNotices) {
  const auto exp32 = BuildPeReport(fixture("exp32.dll"));
  EXPECT_EQ(exp32[0], "PE FORMAT FILE INFOMATION OF " + fixture("exp32.dll"));
  EXPECT_EQ(exp32[1], std::string(89, '-'));
  // alpha @1, beta @2, an empty slot, delta @4, gamma @5 exported without a name.
  const auto slots = exportSlots(exp32);
  ASSERT_EQ(slots.size(), 5u);
  EXPECT_TRUE(slots[0].starts_with("0001    \t") && slots[0].ends_with("\talpha\t")) << slots[0];
  EXPECT_EQ(slots[2], "");
  EXPECT_TRUE(slots[4].starts_with("0005    \t") && slots[4].ends_with("\t-\t")) << slots[4];

  for (const char* name : {"noexp32.dll", "noexp64.dll"}) {
    const auto r = BuildPeReport(fixture(name));
    EXPECT_TRUE(hasLine(r, "Can't get Export Directory!")) << name;
    EXPECT_FALSE(hasLine(r, "Export Functions Table")) << name;
  }
  for (const char* name : {"ordimp32.exe", "ordimp64.exe"}) {
    const auto r = BuildPeReport(fixture(name));
    EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const std::string& l) {
      return l.ends_with("\t-\tOrd:00000005\t");
    })) << name;
  }
  // PE32+: the 64-bit ImageBase with all its digits, no BaseOfData.
  const auto exp64 = BuildPeReport(fixture("exp64.dll"));
  EXPECT_TRUE(hasLine(exp64, "BaseOfData:         \t00000000"));
  EXPECT_TRUE(std::any_of(exp64.begin(), exp64.end(), [](const std::string& l) {
    return l.starts_with("ImageBase:          \t") && l.size() == 21 + 9;
  }));
}

TEST(PeReport, FilesThatGiveNoReport) {
  TempDir dir;
  const std::string dll = readFile(fixture("exp32.dll"));
  std::string farHeader = dll, hugeHeader = dll, badSignature = dll, shortHeader;
  put32(farHeader, 0x3C, static_cast<std::uint32_t>(dll.size()));
  put32(hugeHeader, 0x3C, 0xFFFFFFF0);
  badSignature[get32(dll, 0x3C) + 3] = 1;
  // Cut inside the optional header's data directory.
  shortHeader = dll.substr(0, PeLayout(dll).dataDirectory + 100);

  struct Case {
    std::string name, bytes, line;
  } cases[] = {
      {"empty.exe", "", "Failed to load file!"},
      {"text.exe", "This is just a text file.\r\nNothing to run here.\r\n",
       "The file is not a PE file!"},
      {"mz.exe", "MZ", "The file is not a PE file!"},
      {"far.dll", farHeader, "The file is not a PE file!"},
      {"huge.dll", hugeHeader, "The file is not a PE file!"},
      {"sig.dll", badSignature, "The file is not a PE file!"},
      {"short.dll", shortHeader, "The file is not a PE file!"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildPeReport(dir.write(c.name, c.bytes)), std::vector<std::string>{c.line})
        << c.name;
  }
  EXPECT_EQ(BuildPeReport(dir.file("missing.exe")),
            std::vector<std::string>{"Failed to load file!"});
  EXPECT_EQ(BuildPeReport(dir.path().string()), std::vector<std::string>{"Failed to load file!"});
}

TEST(PeReport, TruncatedFileReportsWhatIsThere) {
  const std::string dll = readFile(fixture("exp32.dll"));
  const auto full = BuildPeReport(fixture("exp32.dll"));
  const PeLayout pe(dll);
  const std::size_t headersEnd = pe.sections + 40 * pe.numberOfSections;
  // Every cut from the end of the headers on: a report whose header blocks are intact.
  for (std::size_t size = headersEnd; size < dll.size(); ++size) {
    const auto r = reportOf(dll.substr(0, size));
    ASSERT_GT(r.size(), 41u) << size;
    EXPECT_TRUE(std::equal(r.begin() + 1, r.begin() + 41, full.begin() + 1)) << size;
  }
  // Cut in the middle of the section table: only whole headers are listed.
  auto r = reportOf(dll.substr(0, pe.sections + 40 * 2 + 20));
  EXPECT_EQ(sectionLines(r), 2u);
  // Cut just after the headers: nothing the directories point to is in the file.
  r = reportOf(dll.substr(0, headersEnd));
  EXPECT_TRUE(hasLine(r, "Can't get Export Directory!"));
  EXPECT_TRUE(hasLine(r, "Can't get ImportDesc!"));
  // Cut after two entries of the export address table: two functions, their names lost.
  const std::size_t ed = pe.offsetOf(dll, get32(dll, pe.dataDirectory));
  const std::size_t functions = pe.offsetOf(dll, get32(dll, ed + 28));
  r = reportOf(dll.substr(0, functions + 8));
  const auto slots = exportSlots(r);
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_TRUE(slots[0].starts_with("0001    \t") && slots[0].ends_with("\t-\t")) << slots[0];
  EXPECT_TRUE(slots[1].starts_with("0002    \t") && slots[1].ends_with("\t-\t")) << slots[1];
}

TEST(PeReport, FieldsWrittenAsTheReportShowsThem) {
  TempDir dir;
  std::string dll = readFile(fixture("exp32.dll"));
  const PeLayout pe(dll);
  // CheckSum is written with at least 4 digits, wider values in full.
  put32(dll, pe.optionalHeader + 64, 0x000ABCDE);
  // A section name of all 8 bytes has no zero byte to end it.
  std::memcpy(&dll[pe.sections], "ABCDEFGH", 8);
  // Names are Windows-1252: E9 is e acute, 81 (unassigned) the control character U+0081.
  const std::size_t ed = pe.offsetOf(dll, get32(dll, pe.dataDirectory));
  const std::size_t dllName = pe.offsetOf(dll, get32(dll, ed + 12));
  dll[dllName] = '\xE9';
  dll[dllName + 1] = '\x81';
  const std::string path = dir.write("patched.dll", dll);

  const auto r = BuildPeReport(path);
  EXPECT_TRUE(hasLine(r, "CheckSum:           \tABCDE"));
  EXPECT_TRUE(hasLine(r, "DllName:              \t\xC3\xA9\xC2\x81pdll.dll"));
  EXPECT_EQ(r, pefileReport(path));
}

TEST(PeReport, ThunkValues) {
  std::string exe = readFile(fixture("ordimp32.exe"));
  const auto original = reportOf(exe);
  // In PE32 only an upper half of exactly 8000 marks an ordinal: 80010005 is an address
  // that lies in no section.
  ASSERT_EQ(replace32(exe, 0x80000005, 0x80010005), 2); // lookup table and address table
  // A name entry outside every section.
  const PeLayout pe(exe);
  const std::size_t descriptors = pe.offsetOf(exe, get32(exe, pe.dataDirectory + 8));
  const std::size_t lookup = pe.offsetOf(exe, get32(exe, descriptors)); // KERNEL32.dll's thunks
  const std::uint32_t exitProcess = get32(exe, lookup);
  put32(exe, lookup, 0x7FFFFFF0);
  const auto r = reportOf(exe);
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const std::string& l) {
    return l.ends_with("\t80010005\t-\tMemAddr:80010005\t");
  }));
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const std::string& l) {
    return l.ends_with("\t7FFFFFF0\t-\tMemAddr:7FFFFFF0\t");
  }));
  EXPECT_EQ(r.size(), original.size());

  // No lookup table: the thunks are read from the address table.
  put32(exe, lookup, exitProcess);
  put32(exe, descriptors, 0);
  const auto fromIat = reportOf(exe);
  EXPECT_TRUE(std::any_of(fromIat.begin(), fromIat.end(),
                          [](const std::string& l) { return l.ends_with("\tExitProcess\t"); }));
}

TEST(PeReport, DirectoriesThatDoNotMap) {
  std::string dll = readFile(fixture("exp32.dll"));
  const PeLayout pe(dll);
  put32(dll, pe.dataDirectory, 0x100); // export table inside the headers: no section
  put32(dll, pe.dataDirectory + 8, 0); // no import table
  const auto r = reportOf(dll);
  EXPECT_TRUE(hasLine(r, "Can't get Export Directory!"));
  EXPECT_TRUE(hasLine(r, "Can't get ImportDesc!"));
  EXPECT_FALSE(hasLine(r, "Export Functions Table"));
  EXPECT_EQ(r.back(), std::string(89, '-'));
}

TEST(PeReport, HostileCountsEndAtTheEndOfTheFile) {
  std::string dll = readFile(fixture("exp32.dll"));
  const PeLayout pe(dll);
  const std::size_t ed = pe.offsetOf(dll, get32(dll, pe.dataDirectory));
  const std::size_t functions = pe.offsetOf(dll, get32(dll, ed + 28));
  put32(dll, ed + 20, 0xFFFFFFFF);       // NumberOfFunctions
  put32(dll, ed + 24, 0xFFFFFFFF);       // NumberOfNames
  put16(dll, pe.fileHeader + 2, 0xFFFF); // NumberOfSections
  const auto r = reportOf(dll);
  EXPECT_EQ(exportSlots(r).size(), (dll.size() - functions) / 4);
  EXPECT_EQ(sectionLines(r), (dll.size() - pe.sections) / 40);
}
