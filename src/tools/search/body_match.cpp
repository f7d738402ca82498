/*
 * Searches a stream of bytes for a keyword that may be stored in more than one encoding. The
 * KeywordMatcher constructor turns the keyword into at most two forms, and findIn tries them in
 * turn on a block of memory. ChunkScanner::scan reads the stream into its buffer and calls findIn
 * on each chunk, using maxSpan to decide how many bytes to carry over. Forms made of plain bytes
 * jump between candidates for one rare byte, while Units forms look at each offset. Searching only
 * reads the matcher, but scan writes the scanner's buffer, so concurrent scans need a scanner
 * each.
 */
#include "body_match.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quintex::search {
namespace {

// In the two main ranges a capital lies 0x20 below its small letter, so 0xE9 (é) gives 0xC9 (É);
// 0xF7 is the division sign and stays. No more than two bytes share a result, which addBytes
// relies on when it keeps a single partner byte.
constexpr std::uint8_t upperOf(int b) {
  if (b >= 'a' && b <= 'z') return static_cast<std::uint8_t>(b - 0x20);
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<std::uint8_t>(b - 0x20);
  switch (b) {
  case 0x9A:
    return 0x8A; // š
  case 0x9C:
    return 0x8C; // œ
  case 0x9E:
    return 0x8E; // ž
  case 0xFF:
    return 0x9F; // ÿ
  }
  return static_cast<std::uint8_t>(b);
}

// Filled at compile time, so that folding a byte during a search is one lookup.
struct UpperTable {
  std::uint8_t map[256];
  constexpr UpperTable() : map() {
    for (int b = 0; b < 256; ++b) map[b] = upperOf(b);
  }
};
constexpr UpperTable kUpper;

// How often a byte turns up in ordinary text, higher for more often: candidates are found by
// the keyword's rarest byte, so that few of them need checking.
int byteRank(unsigned char b) {
  static constexpr char kLetters[] = "etaoinsrhldcumfpgwybvkxjqz";
  if (b == ' ') return 255;
  // The range check guarantees that strchr finds the letter. Small letters run from 250 for 'e'
  // down to 175 for 'z', all above the capitals, which run from 140 to 90.
  if (b >= 'a' && b <= 'z') return 250 - 3 * static_cast<int>(std::strchr(kLetters, b) - kLetters);
  if (b >= 'A' && b <= 'Z')
    return 140 - 2 * static_cast<int>(std::strchr(kLetters, b - 'A' + 'a') - kLetters);
  if (b == '\n' || b == '\r') return 200;
  if (b >= '0' && b <= '9') return 130;
  if (b == '.' || b == ',' || b == '-' || b == '"' || b == '\'' || b == '(' || b == ')') return 150;
  if (b == '\t') return 140;
  if (b > 0x20 && b < 0x7F) return 100;
  if (b == 0) return 60;
  return 20;
}

// The first place in [p, end) holding `a` or `b`, or end.
const unsigned char* findEither(const unsigned char* p, const unsigned char* end, unsigned char a,
                                unsigned char b) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  // Both loads need 16 readable bytes, so the loop stops when fewer than 32 remain and the plain
  // loop below finishes the rest.
  while (end - p >= 32) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const unsigned m = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb))));
    const unsigned n = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(y, va), _mm_cmpeq_epi8(y, vb))));
    // The second half's bits go above the first half's, so the lowest set bit is the earliest hit:
    // a match at byte 3 of `y` sets bit 19 and gives p + 19. The test for zero matters because
    // __builtin_ctz is undefined there.
    if (m | n) return p + __builtin_ctz(m | (n << 16));
    p += 32;
  }
#endif
  for (; p < end; ++p)
    if (*p == a || *p == b) return p;
  return end;
}

// Simple one-to-one letter case of the scripts a keyword typically comes in (Latin, Greek,
// Cyrillic); other characters are their own case.
char32_t upperCase(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 0x20 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Here capitals are even and the small letter follows, so clearing the low bit turns 0x101
    // into 0x100. In the ranges of the next test capitals are odd, so 0x13A becomes 0x139.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
      return c & ~char32_t(1);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    return c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  // Final sigma shares its capital with 0x3C3, but lowerCase(0x3A3) gives 0x3C3. A keyword's final
  // sigma therefore matches itself and the capital, not the ordinary small sigma.
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

char32_t lowerCase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
      return c | 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    return c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// Code points of valid UTF-8 text; false for text that is not.
bool decodeUtf8(std::string_view s, std::vector<char32_t>& out) {
  // The loop reads continuation bytes without checking bounds, so it depends on this test.
  if (!cp::isValidUtf8(s)) return false;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // The lead byte's payload bits come first, then six bits per further byte: C3 A9 gives 3, then
    // (3 << 6) | 0x29 = 0xE9.
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += static_cast<std::size_t>(n);
  }
  return true;
}

std::string utf8Of(char32_t c) {
  std::string s;
  cp::appendUtf8(s, c);
  return s;
}

// Tries each alternative for place `u` and recurses for the rest, falling back to the next
// alternative if the rest fails. The depth is at most the number of characters in the keyword.
bool unitsMatchAt(const std::vector<std::vector<std::string>>& units, std::size_t u,
                  const unsigned char* p, const unsigned char* end) {
  if (u == units.size()) return true;
  for (const std::string& alt : units[u]) {
    if (static_cast<std::size_t>(end - p) >= alt.size() &&
        std::memcmp(p, alt.data(), alt.size()) == 0 &&
        unitsMatchAt(units, u + 1, p + alt.size(), end))
      return true;
  }
  return false;
}

// Tests a single offset without any skipping; referenceFind uses it, so its answers must stay in
// step with findForm's.
bool formMatchesAt(const KeywordMatcher::Form& f, const unsigned char* p,
                   const unsigned char* end) {
  switch (f.kind) {
  case KeywordMatcher::Kind::Exact:
    return static_cast<std::size_t>(end - p) >= f.bytes.size() &&
           std::memcmp(p, f.bytes.data(), f.bytes.size()) == 0;
  case KeywordMatcher::Kind::Folded:
    if (static_cast<std::size_t>(end - p) < f.bytes.size()) return false;
    for (std::size_t k = 0; k < f.bytes.size(); ++k)
      if (kUpper.map[p[k]] != static_cast<unsigned char>(f.bytes[k])) return false;
    return true;
  case KeywordMatcher::Kind::Units:
    return unitsMatchAt(f.units, 0, p, end);
  }
  return false;
}

bool findForm(const KeywordMatcher::Form& f, const unsigned char* data, std::size_t size) {
  const unsigned char* end = data + size;
  if (f.kind == KeywordMatcher::Kind::Units) {
    for (const unsigned char* p = data; p < end; ++p)
      if (f.firstByte[*p] && unitsMatchAt(f.units, 0, p, end)) return true;
    return false;
  }
  const std::size_t len = f.bytes.size();
  // Must come before `stop` is computed, which would otherwise point before the data.
  if (size < len) return false;
  // Candidates for the rare place lie in [data + rare, data + size - len + rare].
  const unsigned char* p = data + f.rare;
  // One past the last candidate: with size 10, len 3 and rare 1, candidates lie at offsets 1 to 8,
  // so occurrences start at 0 to 7 and the comparisons below stay inside the data.
  const unsigned char* stop = end - len + f.rare + 1;
  const auto* key = reinterpret_cast<const unsigned char*>(f.bytes.data());
  while (p < stop) {
    if (f.kind == KeywordMatcher::Kind::Exact) {
      p = static_cast<const unsigned char*>(
          std::memchr(p, f.v0, static_cast<std::size_t>(stop - p)));
      if (!p) return false;
      if (std::memcmp(p - f.rare, key, len) == 0) return true;
    } else {
      p = findEither(p, stop, f.v0, f.v1);
      if (p == stop) return false;
      const unsigned char* s = p - f.rare;
      std::size_t k = 0;
      while (k < len && kUpper.map[s[k]] == key[k]) ++k;
      if (k == len) return true;
    }
    ++p;
  }
  return false;
}

} // namespace

std::uint8_t cp1252Upper(std::uint8_t byte) { return kUpper.map[byte]; }

KeywordMatcher::KeywordMatcher(std::string_view keyword, bool caseSensitive) {
  if (keyword.empty()) return;
  std::vector<char32_t> cps;
  if (!decodeUtf8(keyword, cps)) {
    // Not text: its bytes as they are.
    addBytes(std::string(keyword), !caseSensitive);
    return;
  }
  std::string ansi;
  // A keyword the code page cannot write gets no such form and is sought only as UTF-8.
  if (cp::utf8ToCp1252(keyword, ansi)) addBytes(ansi, !caseSensitive);
  const bool ascii = std::all_of(cps.begin(), cps.end(), [](char32_t c) { return c < 0x80; });
  // ASCII characters have the same bytes in both encodings, so a second form would repeat the
  // first.
  if (ascii) return;
  if (caseSensitive) {
    addBytes(std::string(keyword), false);
    return;
  }
  std::vector<std::vector<std::string>> units;
  for (char32_t c : cps) {
    // The character as typed comes first, and its other case is added only if it differs: "é"
    // gives C3 A9 and C3 89, while a digit has one alternative.
    std::vector<std::string> alts{utf8Of(c)};
    for (char32_t v : {upperCase(c), lowerCase(c)})
      if (std::find(alts.begin(), alts.end(), utf8Of(v)) == alts.end()) alts.push_back(utf8Of(v));
    units.push_back(std::move(alts));
  }
  addUnits(std::move(units));
}

void KeywordMatcher::addBytes(std::string bytes, bool folded) {
  Form f;
  f.kind = folded ? Kind::Folded : Kind::Exact;
  if (folded)
    for (char& c : bytes) c = static_cast<char>(kUpper.map[static_cast<unsigned char>(c)]);
  // Picks the place whose bytes are least common. A folded place counts as its more common case,
  // since either one stops the search: for "the", T, H and E rank 247, 226 and 250, so `rare` is 1
  // with 'H' and 'h' to look for. On a tie the earlier place stays.
  int best = 1 << 30;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto up = static_cast<unsigned char>(bytes[i]);
    unsigned char other = up;
    if (folded)
      for (int b = 0; b < 256; ++b)
        if (b != up && kUpper.map[b] == up) other = static_cast<unsigned char>(b);
    const int rank = std::max(byteRank(up), byteRank(other));
    if (rank < best) {
      best = rank;
      f.rare = i;
      f.v0 = up;
      f.v1 = other;
    }
  }
  // Has to be read before `bytes` is moved into the form.
  maxSpan_ = std::max(maxSpan_, bytes.size());
  f.bytes = std::move(bytes);
  forms_.push_back(std::move(f));
}

void KeywordMatcher::addUnits(std::vector<std::vector<std::string>> units) {
  Form f;
  f.kind = Kind::Units;
  std::size_t span = 0;
  // Adds up the longest alternative of each place, an upper bound that the overlap between chunks
  // depends on.
  for (const auto& u : units) {
    std::size_t longest = 0;
    for (const std::string& a : u) longest = std::max(longest, a.size());
    span += longest;
  }
  // The constructor returns early on an empty keyword, so a first place exists.
  for (const std::string& a : units.front()) f.firstByte[static_cast<unsigned char>(a[0])] = true;
  maxSpan_ = std::max(maxSpan_, span);
  f.units = std::move(units);
  forms_.push_back(std::move(f));
}

bool KeywordMatcher::findIn(const unsigned char* data, std::size_t size) const {
  for (const Form& f : forms_)
    if (findForm(f, data, size)) return true;
  return false;
}

ScanOutcome ChunkScanner::scan(const KeywordMatcher& matcher, const ReadFn& read,
                               const std::function<bool()>& afterChunk) {
  const std::size_t span = matcher.maxSpan();
  // An empty keyword ends here without a read; it also keeps span - 1 below from wrapping around.
  if (span == 0) return ScanOutcome::NotFound;
  // A keyword longer than half a chunk gets a larger buffer, so every chunk brings new bytes.
  const std::size_t capacity = std::max(chunk_, 2 * span);
  // The extra byte leaves room for the zero written after a full buffer. The buffer only grows, so
  // later scans reuse it.
  if (buffer_.size() < capacity + 1) buffer_.resize(capacity + 1);
  unsigned char* buf = buffer_.data();
  std::size_t have = 0;
  for (;;) {
    const long n = read(buf + have, capacity - have);
    // The bytes still held were searched in the previous round, so nothing is left to check at the
    // end.
    if (n <= 0) return ScanOutcome::NotFound;
    have += static_cast<std::size_t>(n);
    buf[have] = 0;
    if (matcher.findIn(buf, have)) return ScanOutcome::Found;
    if (afterChunk && afterChunk()) return ScanOutcome::Stopped;
    // One byte less than the longest occurrence is enough: with a span of 5, an occurrence cut by
    // the border has at most 4 bytes in this chunk. After a short read there may be fewer bytes to
    // keep.
    const std::size_t keep = std::min(span - 1, have);
    // Source and destination can overlap when little was read, hence memmove.
    std::memmove(buf, buf + have - keep, keep);
    have = keep;
  }
}

bool referenceFind(const KeywordMatcher& matcher, std::string_view text) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = data + text.size();
  for (const auto& f : matcher.forms())
    for (const unsigned char* p = data; p <= end; ++p)
      if (formMatchesAt(f, p, end)) return true;
  return false;
}

} // namespace quintex::search
