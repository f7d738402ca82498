// PDF text extraction: the scanner's rules, the stream loop over hand-made fixtures
// (tests/fixtures/make/make_pdf_text_cases.py), the output file's safety and quintex-tool
// pdftext, and a real multi-page PDF against poppler's pdftotext.
#include "support/temp_dir.h"
#include "tools/pdftext/pdf_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace quintex::tools;
using namespace quintex::test;

namespace {

std::string scan(std::string_view content) {
  PdfTextScanner s;
  std::string out;
  s.feed(std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()), out);
  return out;
}

TEST(PdfTextScanner, Operators) {
  struct {
    const char* content;
    const char* text;
  } cases[] = {
      // TD: the second operand read without its sign; above 1 a break, below 1 a tab.
      {"BT /F1 12 Tf 0 -14.4 TD (Hello) Tj ET Q", "\r\nHello\r\n"},
      {"BT 0 0 TD (x) Tj ET Q", "\tx\r\n"},
      {"BT 0 1 TD (x) Tj ET Q", "x\r\n"},
      {"BT 0 1.0 TD (x) Tj ET Q", "x\r\n"},
      {"BT 0 1.2.3 TD (x) Tj ET Q", "\tx\r\n"},    // not a number: -1
      {"BT 0 14.4   TD (x) Tj ET Q", "\r\nx\r\n"}, // read back through trailing blanks
      {"BT 0 -3 xTD (x) Tj ET Q", "x\r\n"},        // no separator before TD
      // The operators need a separator on both sides; Td and T* are not read.
      {"BT (a) Tj 0 -20 Td (b) Tj T* (c) Tj ET Q", "abc\r\n"},
      {"BT\r(a) Tj\nET\nQ", "a\r\n"},
      {"BT (A) Tj ET ", "A"}, // the ET at the very end is never seen
      {"(out) Tj BT (in) Tj ET Q (out)", "in\r\n"},
      // Kerning numbers before a string: above 1000 a tab, above 100 a blank.
      {"BT [(A) -250 (B) -1200 (C) -100 (D) 101 (E)] TJ ET Q", "A B\tCD E\r\n"},
      {"BT [(A) 1000.9 (B) 1001 (C)] TJ ET Q", "A B\tC\r\n"},
      // Strings: one level, escapes not decoded, control bytes and 0xFF dropped.
      {"BT (a\\)b) Tj (a(b)c) Tj (n\\n) Tj (\\\\) Tj ET Q", "a)ba(bnn\\\r\n"},
      {"BT (A\x01\x1f\xff"
       "B\x7f\x80\xe9) Tj ET Q",
       "AB\xe2\x82\xac\xc3\xa9\r\n"},
      // ET inside a string is text.
      {"BT ( ET ) Tj ET Q", " ET \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(scan(c.content), c.text);
  }
}

TEST(PdfTextScanner, StateCarriesAcrossFeedsAndResets) {
  PdfTextScanner s;
  std::string out;
  const std::string content = "BT 0 -14.4 TD [(A) -1200 (B)] TJ ET Q";
  for (char c : content) s.feed(std::span(reinterpret_cast<const std::uint8_t*>(&c), 1), out);
  EXPECT_EQ(out, "\r\nA\tB\r\n");
  // The history goes on from the last stream's bytes until reset: "QBT " is no BT.
  out.clear();
  s.feed(std::span(reinterpret_cast<const std::uint8_t*>("BT (x"), 5), out);
  EXPECT_EQ(out, "");
  s.reset();
  s.feed(std::span(reinterpret_cast<const std::uint8_t*>("BT (x"), 5), out);
  s.reset();
  s.feed(std::span(reinterpret_cast<const std::uint8_t*>(") Tj"), 4), out);
  EXPECT_EQ(out, "x");
  s.reset(); // out of the string and the text object again
  s.feed(std::span(reinterpret_cast<const std::uint8_t*>("y) Tj"), 5), out);
  EXPECT_EQ(out, "x");
}

std::string extract(const std::string& fixture, int* status = nullptr) {
  return runCommand(toolPath() + " pdftext " + fixturePath("pdftext/" + fixture) + " -", status);
}

TEST(PdfText, StreamLoopOverFixtures) {
  struct {
    const char* file;
    std::string text;
  } cases[] = {
      {"hello.pdf", "\r\nHello\r\n"},
      {"et_last.pdf", "A"},
      {"td_moves.pdf",
       "\tx"
       "y"
       "\r\nz\r\n"},
      {"kerning.pdf", "A B\tC\r\n"},
      {"escapes.pdf", "a)ba(bnn\r\n"},
      {"bytes.pdf", "AB\xc3\xa9\xe2\x82\xac\r\n"},
      // CR LF and LF after "stream" are skipped; a lone CR is data and the inflate fails.
      {"crlf_lf_cr.pdf", "crlf\r\nlf\r\n"},
      {"uncompressed.pdf", ""},
      {"stream_first.pdf", ""}, // "stream" at offset 0 ends the loop
      // A stream cut short is taken back out, even after more than a megabyte of its text.
      {"cut_short.pdf", "kept\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    int status = -1;
    EXPECT_EQ(extract(c.file, &status), c.text);
    EXPECT_EQ(status, 0);
  }
}

TEST(PdfText, StreamThatInflatesFarBeyondTenTimesItsLength) {
  int status = -1;
  const std::string text = extract("expanding.pdf", &status);
  EXPECT_EQ(status, 0);
  std::string want;
  for (int i = 0; i < 40000; ++i) want += "abcdefgh\r\n";
  want += "\r\n"; // the ET
  // Compared as a whole: a diff of two such texts would take minutes to print.
  EXPECT_EQ(text.size(), want.size());
  EXPECT_TRUE(text == want);
  struct stat st {};
  ASSERT_EQ(::stat(fixturePath("pdftext/expanding.pdf").c_str(), &st), 0);
  EXPECT_GT(want.size(), 10u * static_cast<std::size_t>(st.st_size));
}

TEST(PdfText, WordsOfAMultiPagePdfEqualPdftotext) {
  const std::string pdf = fixturePath("pdftext/pages.pdf");
  int status = -1;
  const std::string ours = runCommand(toolPath() + " pdftext " + pdf + " -", &status);
  ASSERT_EQ(status, 0);
  const std::string poppler = runCommand("pdftotext -raw " + pdf + " -", &status);
  ASSERT_EQ(status, 0);
  auto words = [](const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
  };
  const auto ourWords = words(ours);
  EXPECT_GT(ourWords.size(), 300u);
  EXPECT_EQ(ourWords, words(poppler));
}

TEST(PdfText, OutputFile) {
  TempDir dir;
  const std::string out = dir.write("out.txt", "old text");
  // A missing input leaves the old output as it was.
  PdfTextResult r = extractPdfText(dir.file("missing.pdf"), out);
  EXPECT_EQ(r.status, PdfTextStatus::InputNotOpened);
  EXPECT_EQ(pdfTextMessage(r), "Unable to open the input file!");
  EXPECT_EQ(readFile(out), "old text");
  // The output may not be the input, under any name.
  const std::string pdf = dir.write("in.pdf", readFile(fixturePath("pdftext/hello.pdf")));
  ASSERT_EQ(::symlink(pdf.c_str(), dir.file("link.txt").c_str()), 0);
  for (const std::string& same : {pdf, dir.file("link.txt"), dir.file("./in.pdf")}) {
    r = extractPdfText(pdf, same);
    EXPECT_EQ(r.status, PdfTextStatus::SameFile) << same;
    EXPECT_EQ(pdfTextMessage(r), "The output file must not be the input file!");
  }
  EXPECT_EQ(readFile(pdf), readFile(fixturePath("pdftext/hello.pdf")));
  // An output that cannot be created.
  for (const std::string& bad :
       {dir.file("no/such/folder/x.txt"), dir.path().string(), std::string()}) {
    r = extractPdfText(pdf, bad);
    EXPECT_EQ(r.status, PdfTextStatus::OutputNotCreated) << bad;
    EXPECT_EQ(pdfTextMessage(r), "Unable to create the output file!");
  }
  // Success replaces the old output, keeping its permissions; no temporary file stays.
  ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
  r = extractPdfText(pdf, out);
  EXPECT_EQ(r.status, PdfTextStatus::Ok);
  EXPECT_EQ(readFile(out), "\r\nHello\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 3); // out.txt, in.pdf, link.txt
  // A cancel leaves the old output too.
  r = extractPdfText(fixturePath("pdftext/hello.pdf"), out,
                     [](std::uint64_t, std::uint64_t) { return false; });
  EXPECT_EQ(r.status, PdfTextStatus::Cancelled);
  EXPECT_EQ(readFile(out), "\r\nHello\r\n");
}

TEST(PdfText, CommandLine) {
  TempDir dir;
  int status = -1;
  EXPECT_EQ(runCommand(toolPath() + " pdftext " + fixturePath("pdftext/kerning.pdf") + " " +
                           dir.file("k.txt") + " 2>&1",
                       &status),
            "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFile(dir.file("k.txt")), "A B\tC\r\n");
  EXPECT_EQ(runCommand(toolPath() + " pdftext " + dir.file("none.pdf") + " - 2>&1", &status),
            "Unable to open the input file!\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(
      runCommand(toolPath() + " pdftext " + dir.file("k.txt") + " " + dir.file("k.txt") + " 2>&1",
                 &status),
      "The output file must not be the input file!\n");
  EXPECT_EQ(status, 1);
  runCommand(toolPath() + " pdftext onlyone 2>/dev/null", &status);
  EXPECT_EQ(status, 2);
}

} // namespace
