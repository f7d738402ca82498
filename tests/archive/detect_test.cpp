// Type detection on real archives, self-extractors and the edge cases of the procedure.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "archive_test_util.h"
#include "support/temp_dir.h"

using namespace quintex::test;
using namespace quintex::archive;

namespace {

// Checks which type, start offset and ZIP layout TArcReader finds for real archives, damaged ones,
// programs with an archive behind them and files that are no archive. Most tests build their input
// with command-line tools or byte by byte, pass it through detect(), and compare the returned
// triple with a known offset or with pythonStartDir(). For a ZIP with a central directory the
// expected start is that directory, not the first local header. Tests that need more than the
// triple, such as volume numbers or bytes read, use a reader directly.
struct Detected {
  TArcType type;
  std::int64_t start;
  int layout;
};

// Uses a fresh reader for each call, so no state passes from one file to the next. An empty drive
// query leaves the reader's own DriveCheck in place; a given one must be installed before the file
// is set, since the answer can change the type.
Detected detect(const std::string& path, DriveQuery drive = {}) {
  TArcReader r;
  if (drive) r.DriveCheck = drive;
  r.setArchiveFile(path);
  return {r.ArcType(), r.HeaderStart(), r.ZipLayout()};
}

// Gives the same answer for whatever path is asked. The lambda captures by value, so it keeps its
// own copy of the label after the argument is gone.
DriveQuery playDrive(bool removable, const std::string& label) {
  return [=](const std::string&) { return DriveInfo{true, removable, label}; };
}

std::string bytesOf(std::size_t n, char fill = '\0') { return std::string(n, fill); }

class DetectTest : public ::testing::Test {
protected:
  // Each call starts again in the temporary folder; a "cd src" inside one command has no effect on
  // the next.
  std::string sh(const std::string& cmd, int* status = nullptr) {
    return runCommand("cd " + dir.path().string() + " && " + cmd, status);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    return dir.write(name, bytes);
  }
  TempDir dir;
};

TEST(DetectFixtures, FormatsNoToolHereMakes) {
  struct Case {
    const char* file;
    TArcType type;
    std::int64_t start;
  };
  for (const Case& c :
       {Case{"ssokolow_testfile.rar3.rar", atRar, 0}, Case{"test_read_format_cab_1.cab", atCab, 0},
        Case{"lhasa_lha213_subdir.lzh", atLha, 0}, Case{"unarc_hsc.ha", atHA, 0},
        Case{"unarc_high_per.zoo", atZoo, 0}, Case{"unarc_license1.ace", atAce, 0},
        Case{"unarc_license.pak", atPak, 0}, Case{"unarc_crunch.arc", atArc, 0}}) {
    SCOPED_TRACE(c.file);
    Detected d = detect(fixturePath(std::string("archive/") + c.file));
    // Comparing names instead of enum values makes a failure readable.
    EXPECT_EQ(arcTypeName(d.type), arcTypeName(c.type));
    EXPECT_EQ(d.start, c.start);
  }
  // The LHA self-extractor: its archive starts at the first "-lh?-" method field less 2.
  const std::string sfx = fixturePath("archive/lhasa_lha213_sfx.exe");
  // Two bytes, header size and checksum, come before the method field in an LHA header. With
  // "-lh5-" at 1002, say, the archive would start at 1000.
  const std::string bytes = readFile(sfx);
  Detected d = detect(sfx);
  EXPECT_EQ(d.type, atLhaExe);
  EXPECT_EQ(d.start, std::int64_t(bytes.find("-lh5-")) - 2);
  // A ZIP behind junk that is no program.
  const std::string junk = fixturePath("archive/test_read_format_zip_sfx");
  d = detect(junk);
  // The type is atZip and not atZipExe, because the bytes in front aren't a program.
  EXPECT_EQ(d.type, atZip);
  EXPECT_EQ(d.start, pythonStartDir(junk));
}

TEST_F(DetectTest, ShortFilesTextFilesAndTar) {
  const std::string zipHead = std::string("PK\x03\x04", 4);
  // 4 + 15 = 19 bytes: too short to be detected even with a local header signature in front. The
  // next case shows that the .zip extension doesn't help either.
  EXPECT_EQ(detect(write("19.bin", zipHead + bytesOf(15))).type, atNA);
  EXPECT_EQ(detect(write("19.zip", bytesOf(19, 'A'))).type, atNA);
  EXPECT_EQ(detect(dir.file("missing")).type, atNA);

  // In three.eml the "begin" line is the third, so detection has to look past the first line of a
  // text file.
  sh("printf 'some data\\n' > f.txt && uuencode f.txt f.txt > one.uue"
     " && { printf 'From: someone\\nSubject: file\\n'; cat one.uue; } > three.eml");
  EXPECT_EQ(detect(dir.file("one.uue")).type, atUUE);
  EXPECT_EQ(detect(dir.file("three.eml")).type, atUUE);
  // The lower-case header name checks that the encoding line is found whatever its case.
  EXPECT_EQ(detect(write("mime.eml",
                         "MIME-Version: 1.0\nContent-Type: text/plain\n"
                         "content-transfer-encoding: base64\n\nc29tZSBkYXRh\n"))
                .type,
            atB64);
  EXPECT_EQ(detect(write("plain.txt", std::string(5000, 'x'))).type, atNA);

  // The -V option makes tar write a label block of 512 bytes first, which is why the second
  // archive is expected to start at 512.
  sh("seq 1 500 > n.txt && tar --format=ustar -cf t.tar n.txt && tar --format=gnu -V LABEL -cf "
     "v.tar n.txt");
  Detected tar = detect(dir.file("t.tar"));
  EXPECT_EQ(tar.type, atTar);
  EXPECT_EQ(tar.start, 0);
  Detected labelled = detect(dir.file("v.tar"));
  EXPECT_EQ(labelled.type, atTar);
  EXPECT_EQ(labelled.start, 512);
  // The same header with its checksum one too high is not a TAR header.
  std::string t = readFile(dir.file("t.tar"));
  // The checksum is octal text at offset 148. The conversion stops at the terminator behind the
  // digits.
  unsigned sum = std::stoul(t.substr(148, 7), nullptr, 8);
  char field[9];
  std::snprintf(field, sizeof field, "%06o", sum + 1);
  // Only the six digits are replaced and the terminator stays. Six are enough: 512 bytes of 255
  // add up to 130560, which is 377000 in octal.
  t.replace(148, 6, field, 6);
  EXPECT_NE(detect(write("off.tar", t)).type, atTar);

  if (toolAvailable("arj")) {
    sh("arj a -i a.arj n.txt >/dev/null 2>&1");
    Detected arj = detect(dir.file("a.arj"));
    EXPECT_EQ(arj.type, atArj);
    EXPECT_EQ(arj.start, 0);
  }
}

TEST_F(DetectTest, ZipJarAndTheirDirectorySearch) {
  // The copies have identical bytes, so the extension alone makes the difference between atZip and
  // atJar, in either case of letters.
  sh("mkdir src && seq 1 400 > src/n.txt && printf x > src/x && cd src && zip -q ../a.zip n.txt x"
     " && cp ../a.zip ../a.jar && cp ../a.zip ../A.JAR");
  const std::string zip = dir.file("a.zip");
  Detected d = detect(zip);
  EXPECT_EQ(d.type, atZip);
  EXPECT_EQ(d.start, pythonStartDir(zip));
  EXPECT_EQ(d.layout, 1 | 2 | 4);
  EXPECT_EQ(detect(dir.file("a.jar")).type, atJar);
  EXPECT_EQ(detect(dir.file("A.JAR")).type, atJar);
  if (toolAvailable("jar")) {
    sh("cd src && jar cf ../made.jar n.txt && cp ../made.jar ../made.zip");
    EXPECT_EQ(detect(dir.file("made.jar")).type, atJar);
    EXPECT_EQ(detect(dir.file("made.zip")).type, atZip);
  }

  // A ZIP stored uncompressed inside another: the end record nearest the file's end counts.
  sh("cp a.zip inner.zip && zip -q -0 outer.zip inner.zip");
  const std::string outer = dir.file("outer.zip");
  EXPECT_EQ(detect(outer).start, pythonStartDir(outer));

  // Cut before its central directory: still a ZIP, walked from the first local header.
  sh("head -c " + std::to_string(pythonStartDir(zip)) + " a.zip > cut.zip");
  d = detect(dir.file("cut.zip"));
  EXPECT_EQ(d.type, atZip);
  EXPECT_EQ(d.start, 0);
  // Of the bits 1, 2 and 4 that the whole archive shows, only 1 is left once the directory is
  // gone.
  EXPECT_EQ(d.layout, 1);
}

TEST_F(DetectTest, FileThatBeginsWithACentralHeaderDependsOnTheDrive) {
  sh("seq 1 400 > n.txt && zip -q a.zip n.txt");
  const std::string zip = readFile(dir.file("a.zip"));
  // Keeps everything from the central directory on, so the file begins with a central header and
  // has no local ones.
  const std::string part =
      write("part.zip", zip.substr(std::size_t(pythonStartDir(dir.file("a.zip")))));
  EXPECT_EQ(detect(part, playDrive(false, "")).type, atZipMV);
  EXPECT_EQ(detect(part).type, atZipMV); // the real drive of the temporary folder is fixed
  EXPECT_EQ(detect(part, playDrive(true, "DISK1")).type, atZipMV);
  // Being removable isn't enough, as the DISK1 case shows; the label has to match as well, and
  // lower case is accepted.
  EXPECT_EQ(detect(part, playDrive(true, "pkback# 001")).type, atZipDS);

  // A ZIP that starts at 0 found on a removable disk becomes a spanned set when read; without
  // the disk event its listing is empty.
  const std::string cut =
      write("cut.zip", zip.substr(0, std::size_t(pythonStartDir(dir.file("a.zip")))));
  TArcReader r;
  r.DriveCheck = playDrive(true, "");
  r.FileSpec = {"*.*"};
  int reads = 0;
  // Counts the calls of the read event, so that an empty listing can be told from one that was
  // merely not looked at.
  r.OnRead = [&](TArcReader&, std::int64_t, int) { ++reads; };
  r.setArchiveFile(cut);
  EXPECT_EQ(r.ArcType(), atZip);
  // Activate() still succeeds here. It is this call that changes the type, so the check for atZip
  // has to come before it.
  EXPECT_TRUE(r.Activate());
  EXPECT_EQ(r.ArcType(), atZipDS);
  EXPECT_EQ(reads, 0);
}

// Builds a 64-byte DOS header with only the signature and the two size fields set, each stored low
// byte first. Callers pad the result to the program length they want.
std::string dosHeader(std::uint16_t lastPageBytes, std::uint16_t pages) {
  std::string h = bytesOf(64);
  h[0] = 'M';
  h[1] = 'Z';
  h[2] = char(lastPageBytes & 0xFF);
  h[3] = char(lastPageBytes >> 8);
  h[4] = char(pages & 0xFF);
  h[5] = char(pages >> 8);
  return h;
}

TEST_F(DetectTest, ExecutablesWithAnArchiveBehindThem) {
  if (!toolAvailable("arj")) GTEST_SKIP() << "arj is not installed";
  sh("seq 1 400 > n.txt && arj a -i a.arj n.txt >/dev/null 2>&1 && zip -q a.zip n.txt");
  const std::string arj = readFile(dir.file("a.arj"));
  const std::string zip = readFile(dir.file("a.zip"));

  // Behind the DOS program: (2 - 1) * 512 + 16 = 528 bytes long.
  std::string dos = dosHeader(16, 2);
  dos.resize(528, '\0');
  Detected d = detect(write("dos1.exe", dos + arj));
  EXPECT_EQ(d.type, atArjExe);
  EXPECT_EQ(d.start, 528);
  // Two bytes of filler whose bytes 2-3 (the ARJ mark) follow: the start moves by 2.
  d = detect(write("dos2.exe", dos + std::string("\x11\x22", 2) + arj));
  EXPECT_EQ(d.type, atArjExe);
  EXPECT_EQ(d.start, 530);

  // The probe at 7612 for a ZIP self-extractor.
  std::string probe = dosHeader(0, 0);
  probe.resize(7612, '\0');
  const std::string sfx = write("probe.exe", probe + zip);
  d = detect(sfx);
  EXPECT_EQ(d.type, atZipExe);
  // The probe settles the type, but the start is still that of the central directory and not 7612.
  EXPECT_EQ(d.start, pythonStartDir(sfx));

  // Nothing at the fixed places: the directory search finds the ZIP behind the program.
  std::string stub = dosHeader(0, 0);
  stub.resize(3000, '\0');
  const std::string plainSfx = write("stub.exe", stub + zip);
  d = detect(plainSfx);
  EXPECT_EQ(d.type, atZipExe);
  EXPECT_EQ(d.start, pythonStartDir(plainSfx));
  EXPECT_EQ(d.layout, 1 | 2 | 4);
}

TEST_F(DetectTest, StringResourceOfAWindowsProgramNamesTheArchiveStart) {
  if (!toolAvailable("x86_64-w64-mingw32-gcc") || !toolAvailable("x86_64-w64-mingw32-windres") ||
      !toolAvailable("arj"))
    GTEST_SKIP() << "mingw-w64 or arj is not installed";
  // A program whose string 1 gives 60000, padded to that length, an ARJ archive there and a
  // ZIP archive behind it. Without the look-up the ZIP directory search would win.
  int status = 0;
  // The two programs differ only in string 1, a number in one and "abc" in the other. The && chain
  // stops at the first failure, so the status covers all the steps.
  sh("printf 'int main(void){return 0;}' > m.c"
     " && printf 'STRINGTABLE\\nBEGIN\\n 1, \"60000\"\\nEND\\n' > s.rc"
     " && printf 'STRINGTABLE\\nBEGIN\\n 1, \"abc\"\\nEND\\n' > n.rc"
     " && x86_64-w64-mingw32-windres s.rc -O coff -o s.o && x86_64-w64-mingw32-windres n.rc -O "
     "coff -o n.o"
     " && x86_64-w64-mingw32-gcc -Os -s m.c s.o -o s.exe && x86_64-w64-mingw32-gcc -Os -s m.c n.o "
     "-o n.exe"
     " && seq 1 400 > n.txt && arj a -i a.arj n.txt >/dev/null 2>&1 && zip -q a.zip n.txt",
     &status);
  ASSERT_EQ(status, 0);
  const std::string arj = readFile(dir.file("a.arj")), zip = readFile(dir.file("a.zip"));
  for (const char* exe : {"s.exe", "n.exe"}) {
    std::string pe = readFile(dir.file(exe));
    // For a longer program resize() would cut off its end instead of padding it, and the archive
    // would no longer follow a whole program.
    ASSERT_LT(pe.size(), 60000u);
    pe.resize(60000, '\0');
    const std::string path = write(std::string("sfx_") + exe, pe + arj + zip);
    Detected d = detect(path);
    if (std::string(exe) == "s.exe") {
      EXPECT_EQ(d.type, atArjExe);
      EXPECT_EQ(d.start, 60000);
    } else {
      // "abc" gives no offset, so the ARJ archive at 60000 goes unnoticed and the directory search
      // finds the ZIP behind it.
      EXPECT_EQ(d.type, atZipExe);
      EXPECT_EQ(d.start, pythonStartDir(path));
    }
  }
}

TEST_F(DetectTest, LargeFileThatIsNoArchiveIsReadOnlyWhereTheProcedureLooks) {
  const std::string path = dir.file("big.dat");
  {
    // The inner scope closes the stream, so the text is on disk before the file is extended.
    std::ofstream f(path, std::ios::binary);
    f << "just some text at the start of a large file\n";
  }
  ASSERT_EQ(::truncate(path.c_str(), 1ll << 30), 0); // 1 GiB, sparse
  TArcReader r;
  r.setArchiveFile(path);
  EXPECT_EQ(r.ArcType(), atNA);
  // First block, TAR header, 11 search blocks, last block and 4 local-search blocks.
  EXPECT_LE(r.detectionBytesRead(), 600u * 1024);
  std::cout << "[ bytes read ] detection of a 1 GiB non-archive: " << r.detectionBytesRead()
            << "\n";
  ::testing::Test::RecordProperty("detection_bytes_1GiB", std::to_string(r.detectionBytesRead()));
}

} // namespace

namespace {

TEST(DetectVolumes, NumberOfTheVolumeFromTheExtension) {
  TempDir dir;
  const std::string rar = readFile(fixturePath("archive/ssokolow_testfile.rar3.rar"));
  struct Case {
    const char* name;
    int want;
  };
  // The bytes are the same under each name, so the number can only come from the extension: .rar
  // gives 0 and .r05 gives 5.
  for (const Case& c : {Case{"set.rar", 0}, Case{"set.r05", 5}, Case{"set.r12", 12}}) {
    TArcReader r;
    r.setArchiveFile(dir.write(c.name, rar));
    EXPECT_EQ(r.ArcType(), atRar);
    EXPECT_EQ(r.VolumeNumber(), c.want) << c.name;
  }
  if (toolAvailable("arj")) {
    runCommand("cd " + dir.path().string() +
               " && seq 1 100 > n.txt && arj a -i a.arj n.txt >/dev/null 2>&1"
               " && cp a.arj a.a02");
    TArcReader first, second;
    first.setArchiveFile(dir.file("a.arj"));
    second.setArchiveFile(dir.file("a.a02"));
    // ARJ sets count from 1, unlike RAR: .arj is volume 1 and .a02 is volume 2.
    EXPECT_EQ(first.VolumeNumber(), 1);
    EXPECT_EQ(second.VolumeNumber(), 2);
  }
}

} // namespace
