// One contract for every byte source: whatever the source, it returns the bytes it was made
// from, exactly, at any offset and length, short only at its end.
#include "support/temp_dir.h"
#include "viewers/hexedit/byte_source.h"
#include "viewers/hexedit/piece_table.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

using namespace quintex::hexedit;
using quintex::test::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

std::string asString(const Bytes& b) { return std::string(b.begin(), b.end()); }

struct Maker {
  const char* name;
  // Builds a source that must read back as `content`; may use `dir` for files.
  std::function<std::shared_ptr<ByteSource>(const Bytes& content, const TempDir& dir)> make;
};

const Maker kMakers[] = {
    {"Memory",
     [](const Bytes& c, const TempDir&) { return std::make_shared<MemoryByteSource>(c); }},
    // Tiny pages and a budget of three force page boundaries and evictions on every read.
    {"FileTinyPages",
     [](const Bytes& c, const TempDir& dir) {
       return std::make_shared<FileByteSource>(dir.write("f.bin", asString(c)), 512, 3);
     }},
    {"FileDefaultPages",
     [](const Bytes& c, const TempDir& dir) {
       return std::make_shared<FileByteSource>(dir.write("f.bin", asString(c)));
     }},
    // A piece table whose original differs from the content and whose edits restore it, so
    // reads cross original pieces, edit pieces and their boundaries.
    {"EditedPieceTable",
     [](const Bytes& c, const TempDir& dir) {
       Bytes original = c;
       const std::size_t a = c.size() / 3, b = c.size() / 2;
       for (std::size_t i = a; i < b; ++i) original[i] ^= 0x5A;
       const Bytes extra(700, 0xEE);
       original.insert(original.begin() + static_cast<std::ptrdiff_t>(c.size() * 3 / 4),
                       extra.begin(), extra.end());
       original.insert(original.begin(), 3, 0x11);
       auto file = std::make_shared<FileByteSource>(dir.write("p.bin", asString(original)), 512, 3);
       auto table = std::make_shared<PieceTable>(file);
       table->erase(0, 3);
       table->erase(c.size() * 3 / 4, extra.size());
       for (std::size_t i = a; i < b; i += 97) {
         const std::size_t n = std::min<std::size_t>(97, b - i);
         table->overwrite(i, c.data() + i, n);
       }
       return std::static_pointer_cast<ByteSource>(table);
     }},
};

void PrintTo(const Maker& m, std::ostream* os) { *os << m.name; }

class HexByteSourceContract : public ::testing::TestWithParam<Maker> {};

TEST_P(HexByteSourceContract, SizeAndWholeContent) {
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{511}, std::size_t{512},
                        std::size_t{513}, std::size_t{20000}}) {
    TempDir dir;
    const Bytes content = randomBytes(n, static_cast<unsigned>(n));
    auto src = GetParam().make(content, dir);
    ASSERT_EQ(src->size(), n) << "size " << n;
    Bytes got(n + 10, 0xCC);
    EXPECT_EQ(src->read(0, got.data(), n + 10), n) << "size " << n;
    got.resize(n);
    EXPECT_EQ(got, content) << "size " << n;
  }
}

TEST_P(HexByteSourceContract, RandomReadsMatchTheContentAndStopAtTheEnd) {
  TempDir dir;
  const Bytes content = randomBytes(20000, 7);
  auto src = GetParam().make(content, dir);
  std::mt19937 rng(42);
  for (int i = 0; i < 2000; ++i) {
    const std::uint64_t off = rng() % 20100;
    const std::size_t len = rng() % 3000;
    Bytes got(len, 0xCC);
    const std::size_t expected =
        off >= content.size() ? 0 : std::min<std::size_t>(len, content.size() - off);
    ASSERT_EQ(src->read(off, got.data(), len), expected) << off << "+" << len;
    ASSERT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(expected),
                           content.begin() + static_cast<std::ptrdiff_t>(
                                                 std::min<std::uint64_t>(off, content.size()))))
        << off << "+" << len;
  }
  std::uint8_t b = 0;
  EXPECT_EQ(src->read(content.size(), &b, 1), 0u);
  EXPECT_EQ(src->read(~std::uint64_t{0}, &b, 1), 0u);
  EXPECT_EQ(src->read(5, &b, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllSources, HexByteSourceContract, ::testing::ValuesIn(kMakers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HexFileByteSource, HoldsNoMorePagesThanItsBudget) {
  TempDir dir;
  const Bytes content = randomBytes(64 * 1024, 3);
  FileByteSource src(dir.write("f.bin", asString(content)), 1024, 4);
  Bytes got(1);
  for (std::uint64_t off = 0; off < content.size(); off += 700) {
    ASSERT_EQ(src.read(off, got.data(), 1), 1u);
    ASSERT_EQ(got[0], content[off]);
    ASSERT_LE(src.pagesHeld(), 4u);
  }
}

TEST(HexFileByteSource, OpenFailureNamesTheFileAndTheReason) {
  TempDir dir;
  const std::string missing = dir.file("missing.bin");
  try {
    FileByteSource src(missing);
    FAIL() << "opened a missing file";
  } catch (const HexFileError& e) {
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
        << e.what();
  }
  EXPECT_THROW(FileByteSource{dir.path().string()}, HexFileError); // a folder
}

TEST(HexFileByteSource, NamedPipeOpensEmptyWithoutWaitingForAWriter) {
  TempDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FileByteSource src(fifo);
  EXPECT_EQ(src.size(), 0u);
  std::uint8_t b;
  EXPECT_EQ(src.read(0, &b, 1), 0u);
}

} // namespace
