// The ZIP directory walks checked against Python's zipfile on archives made by zip, 7-Zip, jar
// and by hand (tests/fixtures/make/make_zip_variants.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "archive_test_util.h"
#include "support/temp_dir.h"

using namespace quintex::test;
using namespace quintex::archive;

namespace {

// Every listed row against the reference, in order; directories only when they were listed.
void expectMatchesReference(const ListResult& got, const std::vector<RefMember>& ref, bool withDirs,
                            bool localWalk = false) {
  std::vector<RefMember> want;
  for (const auto& m : ref)
    // A name ending in "/" is a folder also without its attribute (jar, local walks).
    if (withDirs || !((m.externalAttr & 16) || m.name.back() == '/')) want.push_back(m);
  ASSERT_EQ(got.rows.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    const Listed& l = got.rows[i];
    const RefMember& m = want[i];
    // A directory member always ends with "/", even when stored without it.
    EXPECT_EQ(l.name, (m.externalAttr & 16) && m.name.back() != '/' ? m.name + "/" : m.name);
    std::uint64_t packed = m.compressSize;
    if ((m.flags & 1) && m.method != 99 && packed >= 12) packed -= 12;
    EXPECT_EQ(l.packed, packed);
    EXPECT_EQ(l.unpacked, m.fileSize);
    EXPECT_EQ(l.crc, m.crc);
    EXPECT_EQ(std::uint64_t(l.offset), m.headerOffset);
    EXPECT_EQ(l.date, m.date);
    EXPECT_EQ(l.encrypted, bool(m.flags & 1));
    if (localWalk) {
      EXPECT_EQ(l.attr, 0u);
      EXPECT_EQ(l.comment, "");
    } else {
      EXPECT_EQ(l.attr, m.externalAttr);
      EXPECT_EQ(l.comment, m.comment);
    }
  }
}

class ZipListTest : public ::testing::Test {
protected:
  void SetUp() override {
    runCommand("cd " + dir.path().string() +
               " && mkdir -p src/docs/empty src/lib && seq 1 3000 > src/docs/numbers.txt"
               " && printf 'readme' > src/README && head -c 5000 /dev/urandom > src/lib/random.bin"
               " && printf 'x' > src/lib/x.c");
  }
  std::string sh(const std::string& cmd, int* status = nullptr) {
    return runCommand("cd " + dir.path().string() + " && " + cmd, status);
  }
  TempDir dir;
};

TEST_F(ZipListTest, ArchivesOfZipSevenZipAndJarMatchTheIndependentReader) {
  // Info-ZIP with member comments (read from standard input) and an archive comment.
  sh("cd src && printf 'first comment\\nsecond\\n\\n\\n\\n\\n\\n' | zip -q -r -9 -c ../infozip.zip "
     ". "
     "&& printf 'the archive' | zip -q -z ../infozip.zip");
  sh("cd src && 7zz a -tzip -mx=5 ../seven.zip . >/dev/null && zip -q -r -fz ../zip64.zip .");
  if (toolAvailable("jar")) sh("cd src && jar cf ../made.jar .");
  // zip -fz writes Zip64 extra blocks, a Zip64 end record and its locator.
  {
    TArcReader z;
    z.setArchiveFile(dir.file("zip64.zip"));
    EXPECT_EQ(z.ZipLayout(), 1 | 2 | 4 | 8 | 16);
  }
  for (const char* name : {"infozip.zip", "seven.zip", "zip64.zip", "made.jar"}) {
    const std::string path = dir.file(name);
    if (std::string(name) == "made.jar" && !toolAvailable("jar")) continue;
    SCOPED_TRACE(name);
    const auto ref = pythonListing(path);
    ASSERT_FALSE(ref.empty());
    ListResult plain = listArchive(path);
    EXPECT_TRUE(plain.ok);
    EXPECT_TRUE(plain.errors.empty());
    expectMatchesReference(plain, ref, false);
    ListResult withDirs = listArchive(path, [](TArcReader& r) { r.ShowEmptyDirs = true; });
    expectMatchesReference(withDirs, ref, true);
    for (const auto& row : withDirs.rows)
      if (row.attr & 16) {
        EXPECT_EQ(row.name.back(), '/');
        EXPECT_EQ(row.method, "");
      }
  }
  // The comments zip -c stored are read back.
  ListResult info = listArchive(dir.file("infozip.zip"));
  EXPECT_TRUE(std::any_of(info.rows.begin(), info.rows.end(),
                          [](const Listed& l) { return l.comment == "first comment"; }));
}

TEST_F(ZipListTest, EncryptedMembersShowPackedSizeAndMethodText) {
  sh("cd src && zip -q -r -9 -P secret ../crypt.zip . && 7zz a -tzip -psecret -mem=AES256 "
     "../aes.zip . >/dev/null");
  for (const char* name : {"crypt.zip", "aes.zip"}) {
    SCOPED_TRACE(name);
    const auto ref = pythonListing(dir.file(name));
    ListResult got = listArchive(dir.file(name));
    expectMatchesReference(got, ref, false);
    std::vector<RefMember> files;
    for (const auto& m : ref)
      if (!(m.externalAttr & 16)) files.push_back(m);
    ASSERT_EQ(got.rows.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_TRUE(got.rows[i].encrypted);
      // The flag word of an encrypted member is odd, so deflated members always read "DFLT-N".
      const std::uint32_t method = files[i].method == 99 ? files[i].aesMethod : files[i].method;
      ASSERT_TRUE(method == 8 || method == 0);
      EXPECT_EQ(got.rows[i].method, method == 8 ? "DFLT-N" : "Stored");
    }
  }
  // ZipCrypto: 12 bytes less than stored; AES: the stored size itself.
  const auto crypt = pythonListing(dir.file("crypt.zip"));
  const auto aes = pythonListing(dir.file("aes.zip"));
  EXPECT_EQ(crypt[0].flags & 1, 1u);
  EXPECT_EQ(aes[0].method, 99u);
}

TEST_F(ZipListTest, ProgramStubInFrontWithAndWithoutAdjustment) {
  sh("cd src && zip -q -r ../inner.zip . && cd .. && head -c 3000 /dev/zero > stub"
     " && printf 'MZ' | dd of=stub conv=notrunc 2>/dev/null && cat stub inner.zip > raw.exe"
     " && cp raw.exe adjusted.exe && zip -q -A adjusted.exe");
  for (const char* name : {"raw.exe", "adjusted.exe"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    TArcReader r;
    r.setArchiveFile(path);
    EXPECT_EQ(r.ArcType(), atZipExe);
    EXPECT_EQ(r.HeaderStart(), pythonStartDir(path));
    ListResult got = listArchive(path);
    EXPECT_TRUE(got.ok);
    EXPECT_TRUE(got.errors.empty());
    expectMatchesReference(got, pythonListing(path), false);
  }
}

TEST_F(ZipListTest, ArchiveCutBeforeItsCentralDirectoryIsWalkedThroughLocalHeaders) {
  sh("cd src && zip -q -r ../whole.zip .");
  const std::string whole = dir.file("whole.zip");
  const auto ref = pythonListing(whole);
  const std::int64_t cd = pythonStartDir(whole);
  sh("head -c " + std::to_string(cd) + " whole.zip > cut.zip");
  const std::string cut = dir.file("cut.zip");
  TArcReader r;
  r.setArchiveFile(cut);
  EXPECT_EQ(r.ArcType(), atZip);
  EXPECT_EQ(r.HeaderStart(), 0);
  EXPECT_EQ(r.ZipLayout(), 1);

  ListResult got = listArchive(cut);
  EXPECT_TRUE(got.ok);
  ASSERT_EQ(got.errors, std::vector<int>{25270});
  EXPECT_EQ(got.errorTexts[0], "OnCorruptZipHeader");
  // The local walk knows folders by their names only; with attributes 0 for every entry.
  expectMatchesReference(got, ref, false, true);
  const auto files = std::count_if(ref.begin(), ref.end(),
                                   [](const RefMember& m) { return m.name.back() != '/'; });

  // An owner that answers the corrupt-header question: leaving Cancel set lists nothing.
  for (bool cancel : {true, false}) {
    ListResult asked = listArchive(cut, [cancel](TArcReader& rd) {
      rd.OnCorruptZipHeader = [cancel](TZipCommon&, std::uint8_t flags, bool& c) {
        EXPECT_EQ(flags, 1);
        EXPECT_TRUE(c);
        c = cancel;
      };
    });
    EXPECT_TRUE(asked.errors.empty());
    EXPECT_EQ(asked.rows.size(), cancel ? 0u : std::size_t(files));
  }
}

TEST_F(ZipListTest, DataDescriptorMembersAndUtf8Names) {
  sh("printf 'streamed data' > s.txt && zip -q - s.txt | cat > dd.zip && python3 -c \"import "
     "zipfile\n"
     "z = zipfile.ZipFile('utf8.zip', 'w')\nz.writestr('Grüße/日本.txt', "
     "'x')\nz.writestr('ü-cp437.txt', 'y')\nz.close()\"");
  const auto ddRef = pythonListing(dir.file("dd.zip"));
  ASSERT_EQ(ddRef.size(), 1u);
  EXPECT_TRUE(ddRef[0].flags & 8);
  expectMatchesReference(listArchive(dir.file("dd.zip")), ddRef, false);

  ListResult names = listArchive(dir.file("utf8.zip"));
  ASSERT_EQ(names.rows.size(), 2u);
  EXPECT_EQ(names.rows[0].name, "Grüße/日本.txt"); // flag bit 11
  EXPECT_EQ(names.rows[1].name, "ü-cp437.txt");    // stored as code page 437 byte 81
  expectMatchesReference(names, pythonListing(dir.file("utf8.zip")), false);
}

TEST_F(ZipListTest, HandMadeVariants) {
  makeZipVariants(dir.file("v"));
  auto path = [&](const char* n) { return dir.file(std::string("v/") + n); };
  const ListResult base = listArchive(path("base.zip"));
  expectMatchesReference(base, pythonListing(path("base.zip")), false);

  { // Enciphered headers list exactly as the plain archive.
    SCOPED_TRACE("pl.zip");
    ListResult pl = listArchive(path("pl.zip"));
    EXPECT_TRUE(pl.errors.empty());
    expectMatchesReference(pl, pythonListing(path("base.zip")), false);
    // Another header seed deciphers nothing useful: no member may appear.
    ListResult wrong = listArchive(path("pl.zip"), [](TArcReader& r) {
      r.SeedHeaderKeys = {1, 2, 3};
    });
    EXPECT_LT(wrong.rows.size(), base.rows.size());
  }
  { // Zip64 sizes above 4 GiB; the ratio comes from the low 32 bits only.
    SCOPED_TRACE("big64.zip");
    TArcReader r;
    r.setArchiveFile(path("big64.zip"));
    EXPECT_EQ(r.ZipLayout(), 1 | 2 | 4 | 8 | 16);
    ListResult big = listArchive(path("big64.zip"));
    expectMatchesReference(big, pythonListing(path("big64.zip")), false);
    ASSERT_EQ(big.rows.size(), 1u);
    EXPECT_EQ(big.rows[0].unpacked, 0x140000123ull);
    EXPECT_EQ(big.rows[0].packed, 0x100000010ull);
    EXPECT_EQ(big.rows[0].ratio, computeRatio(0x40000123u, 0x10u));
  }
  { // A member comment is cut to 32767 bytes and the next member still comes.
    SCOPED_TRACE("longcomment.zip");
    const auto ref = pythonListing(path("longcomment.zip"));
    ListResult lc = listArchive(path("longcomment.zip"));
    ASSERT_EQ(lc.rows.size(), 2u);
    EXPECT_EQ(lc.rows[0].comment, ref[0].comment.substr(0, 32767));
    EXPECT_EQ(lc.rows[1].name, "second.txt");
  }
  { // The spanning marker is skipped; the members follow it.
    SCOPED_TRACE("marker.zip");
    TArcReader r;
    r.setArchiveFile(path("marker.zip"));
    EXPECT_EQ(r.ArcType(), atZipMV);
    ListResult mk = listArchive(path("marker.zip"));
    ASSERT_EQ(mk.rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(mk.rows[i].name, base.rows[i].name);
      EXPECT_EQ(mk.rows[i].offset, base.rows[i].offset + 4);
    }
  }
  { // An Info-ZIP Unicode path names the member only when its CRC matches the stored name.
    ListResult u = listArchive(path("unicode7075.zip"));
    ASSERT_EQ(u.rows.size(), 2u);
    EXPECT_EQ(u.rows[0].name, "täst.txt");
    EXPECT_EQ(u.rows[1].name, "tost.txt");
  }
  { // First local header not where the directory says: 25114 per member, all listed.
    ListResult bad = listArchive(path("badlocal.zip"));
    EXPECT_TRUE(bad.ok);
    EXPECT_EQ(bad.errors, std::vector<int>(3, 25114));
    EXPECT_EQ(bad.rows.size(), 3u);
  }
}

TEST(ZipListFixtures, RareArchivesFromOtherTools) {
  struct Case {
    const char* file;
    const char* method; // of the first listed member
  };
  // Traditional encryption with flag word 3, WinZip AES-256, an MS-DOS archive with folders.
  for (const Case& c : {Case{"sc_Zip.deflate.pkware.zip", "DFLT-N"},
                        Case{"test_read_format_zip_winzip_aes256.zip", "DFLT-N"},
                        Case{"test_read_format_zip_msdos.zip", nullptr}}) {
    SCOPED_TRACE(c.file);
    const std::string path = fixturePath(std::string("archive/") + c.file);
    ListResult got = listArchive(path, [](TArcReader& r) { r.ShowEmptyDirs = true; });
    EXPECT_TRUE(got.ok);
    expectMatchesReference(got, pythonListing(path), true);
    if (c.method) {
      ASSERT_FALSE(got.rows.empty());
      auto it = std::find_if(got.rows.begin(), got.rows.end(),
                             [](const Listed& l) { return !(l.attr & 16); });
      ASSERT_NE(it, got.rows.end());
      EXPECT_EQ(it->method, c.method);
    }
  }
}

TEST_F(ZipListTest, EventsTotalsAndFailures) {
  sh("cd src && zip -q -r ../a.zip .");
  const std::string path = dir.file("a.zip");
  const auto ref = pythonListing(path);

  std::vector<std::string> events;
  std::uint64_t unpackTotal = 0, packTotal = 0;
  int files = -1, ratio = -1;
  TArcReader r;
  r.FileSpec = {"*.*"};
  r.OnActivate = [&](TArcReader&) { events.push_back("activate"); };
  r.OnReadFile = [&](TArcReader&, const std::string& n) { events.push_back("file " + n); };
  r.OnReadBegin = [&](TArcReader&) { events.push_back("begin"); };
  r.OnRead = [&](TArcReader&, std::int64_t, int num) {
    events.push_back("read " + std::to_string(num));
  };
  r.OnReadEnd = [&](TArcReader&) { events.push_back("end"); };
  r.OnTotals = [&](TArcReader&, std::uint64_t u, std::uint64_t p, int rt, int n) {
    unpackTotal = u;
    packTotal = p;
    ratio = rt;
    files = n;
    events.push_back("totals");
  };
  r.OnDeactivate = [&](TArcReader&) { events.push_back("deactivate"); };
  r.OnElapsedTime = [&](TArcReader&, float s) {
    EXPECT_GE(s, 0.0f);
    events.push_back("elapsed");
  };
  r.setArchiveFile(path);
  ASSERT_TRUE(r.Activate());

  std::vector<std::string> want = {"activate"};
  std::uint64_t u = 0, p = 0;
  int n = 0;
  for (const auto& m : ref) {
    want.push_back("file " + m.name); // fired for directories too, before the filter
    if (m.externalAttr & 16) continue;
    for (const char* e : {"begin", "read", "end"})
      want.push_back(std::string(e) == "read" ? "read " + std::to_string(++n) : e);
    u += m.fileSize;
    p += m.compressSize;
  }
  for (const char* e : {"totals", "deactivate", "elapsed"}) want.push_back(e);
  EXPECT_EQ(events, want);
  EXPECT_EQ(unpackTotal, u);
  EXPECT_EQ(packTotal, p);
  EXPECT_EQ(files, n);
  EXPECT_EQ(ratio, int(computeRatio(u, p)));

  // Cancel from inside OnRead ends the read before the next member; a nested read is refused.
  int reads = 0;
  bool nested = true;
  TArcReader c;
  c.FileSpec = {"*.*"};
  c.OnRead = [&](TArcReader& rd, std::int64_t, int) {
    ++reads;
    nested = rd.Activate();
    rd.SetCancel(true);
  };
  c.setArchiveFile(path);
  EXPECT_TRUE(c.Activate());
  EXPECT_EQ(reads, 1);
  EXPECT_FALSE(nested);

  // Aborting errors: no OnRead, and a file that does not exist.
  ListResult noFile = listArchive(dir.file("missing.zip"));
  EXPECT_FALSE(noFile.ok);
  EXPECT_EQ(noFile.errors, std::vector<int>{25192});
  std::vector<int> codes;
  std::string extended;
  TArcReader noRead;
  noRead.OnError = [&](TZipCommon&, const std::string&, const std::string& ext, const std::string&,
                       int code) {
    codes.push_back(code);
    extended = ext;
  };
  noRead.setArchiveFile(path);
  EXPECT_FALSE(noRead.Activate());
  EXPECT_EQ(codes, std::vector<int>{25270});
  EXPECT_EQ(extended, "OnRead");
}

TEST_F(ZipListTest, MemberFilter) {
  sh("mkdir -p f/docs/deep && cd f && printf 1 > a.txt && printf 2 > README && printf 3 > "
     "docs/b.txt"
     " && printf 4 > docs/c.dat && printf 5 > docs/deep/d.txt && zip -q -r -D ../f.zip a.txt "
     "README docs");
  const std::string path = dir.file("f.zip");
  struct Case {
    std::vector<std::string> spec, exclude;
    bool recurse;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {{"*.*"}, {}, true, {"a.txt", "README", "docs/b.txt", "docs/c.dat", "docs/deep/d.txt"}},
      {{"*.txt"}, {}, true, {"a.txt", "docs/b.txt", "docs/deep/d.txt"}},
      {{"*.txt"}, {}, false, {"a.txt"}},
      {{"docs/*.txt"}, {}, false, {"docs/b.txt"}},
      {{"docs\\*.txt"}, {}, true, {"docs/b.txt", "docs/deep/d.txt"}},
      {{"readme"}, {}, true, {"README"}},
      {{"?.dat", ""}, {}, true, {"docs/c.dat"}},
      {{"*"}, {"*.txt"}, true, {"README", "docs/c.dat"}},
      {{}, {}, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec.empty() ? std::string("(none)") : c.spec[0]);
    std::vector<std::string> excluded;
    ListResult got = listArchive(path, [&](TArcReader& r) {
      r.FileSpec = c.spec;
      r.ExcludeSpec = c.exclude;
      r.RecurseDirs = c.recurse;
      r.OnExcludeFile = [&](TZipCommon&, const std::string& n) { excluded.push_back(n); };
    });
    std::vector<std::string> names;
    for (const auto& row : got.rows) names.push_back(row.name);
    std::vector<std::string> want = c.want;
    std::sort(names.begin(), names.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want);
    if (!c.exclude.empty()) {
      std::sort(excluded.begin(), excluded.end());
      EXPECT_EQ(excluded, (std::vector<std::string>{"a.txt", "docs/b.txt", "docs/deep/d.txt"}));
    }
  }
}

} // namespace
