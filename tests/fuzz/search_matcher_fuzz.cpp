// The chunked body match against the plain search of the whole text: random text, keyword,
// case and chunk size, the text handed out in random pieces.
#include "tools/search/body_match.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace quintex::search;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const bool caseSensitive = data[0] & 1;
  const std::size_t chunk = 1 + data[1] % 64;
  const std::size_t piece = 1 + data[2] % 32;
  const std::size_t keyLength = std::min<std::size_t>(data[3] % 16, size - 4);
  const std::string keyword(reinterpret_cast<const char*>(data + 4), keyLength);
  const std::string text(reinterpret_cast<const char*>(data + 4 + keyLength), size - 4 - keyLength);

  const KeywordMatcher matcher(keyword, caseSensitive);
  ChunkScanner scanner(chunk);
  std::size_t at = 0;
  const ScanOutcome outcome = scanner.scan(matcher, [&](unsigned char* into, std::size_t max) {
    const std::size_t n = std::min({max, piece, text.size() - at});
    std::memcpy(into, text.data() + at, n);
    at += n;
    return static_cast<long>(n);
  });
  const bool chunked = outcome == ScanOutcome::Found;
  const bool whole =
      matcher.findIn(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  const bool reference = !keyword.empty() && referenceFind(matcher, text);
  if (chunked != reference || whole != reference) std::abort();
  return 0;
}
