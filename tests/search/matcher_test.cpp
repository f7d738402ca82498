// The body match: chunk borders, folding and the byte forms of a keyword, against a plain
// search of the whole text.
#include "tools/search/body_match.h"
#include "tools/search/search_info.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>

using namespace quintex::search;

namespace {

// Scans `text` in chunks of `chunk` bytes, the reader handing out at most `piece` per call.
ScanOutcome scanText(const KeywordMatcher& m, std::string_view text, std::size_t chunk,
                     std::size_t piece = SIZE_MAX) {
  ChunkScanner scanner(chunk);
  std::size_t at = 0;
  return scanner.scan(m, [&](unsigned char* into, std::size_t max) -> long {
    const std::size_t n = std::min({max, piece, text.size() - at});
    std::memcpy(into, text.data() + at, n);
    at += n;
    return static_cast<long>(n);
  });
}

bool found(std::string_view keyword, bool caseSensitive, std::string_view text,
           std::size_t chunk = kChunkSize) {
  const KeywordMatcher m(keyword, caseSensitive);
  return scanText(m, text, chunk) == ScanOutcome::Found;
}

std::string cp1252(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(BodyMatch, KeywordAcrossEveryPlaceOfTheChunkBorder) {
  const std::string key = "needle42";
  for (std::size_t offset = kChunkSize - key.size(); offset <= kChunkSize; ++offset) {
    std::string text(kChunkSize + 64, 'a');
    text.replace(offset, key.size(), key);
    EXPECT_TRUE(found(key, true, text)) << offset;
    EXPECT_TRUE(found("NEEDLE42", false, text)) << offset;
  }
  // Small chunks and short reads: every border case many times over.
  std::string text(5000, 'x');
  text.replace(4090, key.size(), key);
  for (std::size_t chunk : {16u, 17u, 31u, 4096u})
    for (std::size_t piece : {1u, 3u, 7u, 4096u}) {
      const KeywordMatcher m(key, true);
      ChunkScanner scanner(chunk);
      EXPECT_EQ(scanText(m, text, chunk, piece), ScanOutcome::Found) << chunk << " " << piece;
    }
}

TEST(BodyMatch, CasesOfTheTable) {
  struct Case {
    const char* what;
    std::string keyword;
    bool caseSensitive;
    std::string text;
    bool expected;
  } cases[] = {
      {"exact", "Hello", true, "say Hello.", true},
      {"case matters", "hello", true, "say Hello.", false},
      {"small letters find capitals", "hello", false, "HELLO", true},
      {"NUL bytes around", "key", true, std::string("\0\0key\0", 6), true},
      {"NUL inside the keyword's place", "key", true, std::string("k\0ey", 4), false},
      {"shorter file", "keyword", false, "keywor", false},
      {"empty file", "k", false, "", false},
      // Windows-1252: é (E9) finds É (C9), š (9A) finds Š (8A); ß (DF) and µ (B5) stay.
      {"1252 e acute", "\xC3\xA9t\xC3\xA9", false, cp1252({'x', 0xC9, 'T', 0xC9}), true},
      {"1252 s caron", "\xC5\xA1", false, cp1252({0x8A}), true},
      {"1252 sharp s stays", "\xC3\x9F", false, "SS", false},
      {"1252 micro stays", "\xC2\xB5", false, cp1252({0xCC}), false},
      {"1252 case sensitive", "\xC3\xA9", true, cp1252({0xC9}), false},
      {"1252 exact", "\xC3\xA9", true, cp1252({0xE9}), true},
      // The UTF-8 bytes of a keyword beyond ASCII, in either case.
      {"UTF-8 as typed", "caf\xC3\xA9", true, "un caf\xC3\xA9 noir", true},
      {"UTF-8 upper case", "caf\xC3\xA9", false, "UN CAF\xC3\x89 NOIR", true},
      {"UTF-8 Cyrillic", "\xD0\xBC\xD0\xB8\xD1\x80", false, "\xD0\x9C\xD0\x98\xD0\xA0", true},
      {"UTF-8 case sensitive", "caf\xC3\xA9", true, "CAF\xC3\x89", false},
      {"UTF-8 of a character 1252 lacks", "\xE6\x97\xA5", false, "x\xE6\x97\xA5y", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(found(c.keyword, c.caseSensitive, c.text), c.expected) << c.what;
    EXPECT_EQ(referenceFind(KeywordMatcher(c.keyword, c.caseSensitive), c.text), c.expected)
        << c.what;
  }
}

TEST(BodyMatch, AgreesWithThePlainSearchOnRandomText) {
  std::mt19937 rng(7);
  const std::string alphabet("abAB\xE9\xC9\x9A\x8A \0", 11);
  for (int round = 0; round < 2000; ++round) {
    std::string text(rng() % 200, ' ');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    std::string key(1 + rng() % 4, ' ');
    for (char& c : key) c = alphabet[rng() % (alphabet.size() - 1)];
    const bool cs = rng() & 1;
    const KeywordMatcher m(key, cs);
    const bool expected = referenceFind(m, text);
    EXPECT_EQ(scanText(m, text, 8 + rng() % 40, 1 + rng() % 50) == ScanOutcome::Found, expected)
        << round;
  }
}

TEST(SearchRules, TrimsTypesExtensionsAndNames) {
  const SearchInfo info = makeSearchInfo(true, false, false, 0, {" \tread\x01", "", "", "", ""},
                                         {" TXT ", "", "", "", ".htm"});
  EXPECT_EQ(info.Keywords[0], "read");
  EXPECT_EQ(info.FileTypes[0], "txt");
  EXPECT_FALSE(info.NoKeyword);
  EXPECT_FALSE(info.AllTypes);
  struct {
    const char* name;
    bool admitted;
  } names[] = {{"A.TXT", true},  {"a.txt.bak", false}, {"noext", false},
               {"x.htm", false}, {".txt", true},       {"b.Txt", true}};
  for (const auto& n : names) EXPECT_EQ(typeAdmits(info, n.name), n.admitted) << n.name;
  EXPECT_TRUE(nameMatches(info, "readme.txt"));
  EXPECT_TRUE(nameMatches(info, "README"));
  SearchInfo cs = info;
  cs.CaseSensitive = true;
  EXPECT_FALSE(nameMatches(cs, "README"));
  // Only A-Z fold in names.
  const SearchInfo accent = makeSearchInfo(true, false, false, 0, {"\xC3\xA9", "", "", "", ""}, {});
  EXPECT_FALSE(nameMatches(accent, "\xC3\x89t\xC3\x89"));
}

TEST(SearchRules, AndOrOverTheNonEmptyKeywords) {
  auto info = [](int andOr, std::array<std::string, 5> k) {
    return makeSearchInfo(true, false, false, andOr, k, {});
  };
  EXPECT_TRUE(nameMatches(info(0, {"one", "", "three", "", ""}), "one-three"));
  EXPECT_FALSE(nameMatches(info(0, {"one", "", "three", "", ""}), "one-two"));
  EXPECT_TRUE(nameMatches(info(1, {"", "", "", "", "five"}), "five.txt"));
  EXPECT_FALSE(nameMatches(info(1, {"", "", "", "", "five"}), "four.txt"));
  // Stops once the outcome is known.
  int asked = 0;
  combineKeywords(info(1, {"a", "b", "c", "", ""}), [&](const std::string&) { return ++asked; });
  EXPECT_EQ(asked, 1);
}
