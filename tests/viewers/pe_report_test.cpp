#include "viewers/pe_report.h"

#include "pe_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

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

namespace {

// A PE32 file of our own making: `sections` (VirtualAddress, SizeOfRawData, PointerToRawData)
// and the import directory's RVA; the caller fills the bytes the sections point at.
std::string syntheticPe(std::size_t size,
                        std::initializer_list<std::array<std::uint32_t, 3>> sections,
                        std::uint32_t importRva) {
  std::string b(size, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  put32(b, 0x3C, 0x40);
  b.replace(0x40, 4, std::string("PE\0\0", 4));
  put16(b, 0x44, 0x14C);
  put16(b, 0x46, static_cast<std::uint16_t>(sections.size()));
  put16(b, 0x54, 224);
  put16(b, 0x58, 0x10B);
  put32(b, 0x58 + 96 + 8, importRva);
  std::size_t at = 0x58 + 224;
  for (const auto& s : sections) {
    b.replace(at, 5, ".sect");
    put32(b, at + 12, s[0]);
    put32(b, at + 16, s[1]);
    put32(b, at + 20, s[2]);
    at += 40;
  }
  return b;
}

} // namespace

TEST(PeReport, FirstSectionInTableOrderMapsAnRvaWhereSectionsOverlap) {
  // Section 0 holds RVAs 0x1000-0x10FF from 0x400; section 1 holds 0x1000-0x1FFF from 0x800
  // and section 2 the same again from 0x200. The DLL name's RVA decides which bytes are read.
  for (const auto& [nameRva, expected] :
       {std::pair<std::uint32_t, std::string>{0x1010, "first"}, {0x1110, "second"}}) {
    std::string b = syntheticPe(
        0x2000, {{0x1000, 0x100, 0x400}, {0x1000, 0x1000, 0x800}, {0x1000, 0x1000, 0x200}},
        0x1F00); // descriptors at 0x1F00 -> file 0x1700 (section 1)
    b.replace(0x410, 5, "first");
    b.replace(0x910, 6, "second");
    b.replace(0x310, 5, "third");
    put32(b, 0x1700 + 12, nameRva);
    put32(b, 0x1700 + 16, 0x1000); // FirstThunk
    const auto r = reportOf(b);
    ASSERT_TRUE(hasLine(r, "Import Table"));
    const auto names =
        std::find(r.begin(), r.end(),
                  "DllName     \tFirstThunk\tTimeStamp\tForwardChin\tName    \tFirstThunk");
    ASSERT_NE(names, r.end());
    EXPECT_TRUE((names + 1)->starts_with(expected + "\t")) << *(names + 1);
  }
}

TEST(PeReport, CraftedTablesCannotMakeTheReportExplode) {
  // 400 import descriptors that all share one list of 400 thunks, each naming a 10000-byte
  // function name: 160000 lines of 4 KiB and more, from a file of 30 KB.
  constexpr std::uint32_t kDescriptors = 400, kThunks = 400, kNameLength = 10000;
  const std::uint32_t descRva = 0x1000, thunkRva = descRva + 20 * (kDescriptors + 1),
                      nameRva = thunkRva + 4 * (kThunks + 1);
  const std::size_t size = 0x400 + (nameRva - 0x1000) + 2 + kNameLength + 1;
  std::string b =
      syntheticPe(size, {{0x1000, static_cast<std::uint32_t>(size - 0x400), 0x400}}, descRva);
  const auto off = [](std::uint32_t rva) { return rva - 0x1000 + 0x400; };
  for (std::uint32_t d = 0; d < kDescriptors; ++d) {
    put32(b, off(descRva + 20 * d), thunkRva);
    put32(b, off(descRva + 20 * d + 12), nameRva + 2);
    put32(b, off(descRva + 20 * d + 16), thunkRva);
  }
  for (std::uint32_t t = 0; t < kThunks; ++t) put32(b, off(thunkRva + 4 * t), nameRva);
  b.replace(off(nameRva) + 2, kNameLength, std::string(kNameLength, 'N'));

  const auto r = reportOf(b);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back(), "Report cut: too large");
  std::uint64_t bytes = 0;
  std::size_t longest = 0;
  for (const auto& line : r) {
    bytes += line.size() + 1;
    longest = std::max(longest, line.size());
  }
  EXPECT_LE(bytes, kMaxReport + 64);
  // A name is cut at 4096 bytes; a line holds it with its numbers.
  EXPECT_LT(longest, 4096u + 64);
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const std::string& l) {
    return l.starts_with(std::string(4096, 'N') + "\t");
  }));
}
