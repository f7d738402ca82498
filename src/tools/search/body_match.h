#pragma once
// The body match: a keyword looked for in a stream of bytes read in chunks.
//
// A keyword is looked for in every byte form a file may hold it in: its Windows-1252 bytes
// (when the code page can write it) and, for a keyword beyond ASCII, its UTF-8 bytes. Without
// case sensitivity the Windows-1252 form folds through that code page's upper-case mapping and
// the UTF-8 form lets each letter stand in either case.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quintex::search {

// Bytes of one chunk of the body match.
inline constexpr std::size_t kChunkSize = 1048576;

// Windows-1252's upper-case mapping of one byte (é to É, š to Š; ß and µ stay).
std::uint8_t cp1252Upper(std::uint8_t byte);

class KeywordMatcher {
public:
  KeywordMatcher(std::string_view utf8Keyword, bool caseSensitive);

  // The most bytes one occurrence can take; 0 for an empty keyword (found nowhere).
  std::size_t maxSpan() const { return maxSpan_; }
  // Whether an occurrence lies wholly within the bytes.
  bool findIn(const unsigned char* data, std::size_t size) const;

  // How one form is looked for. Exact: byte for byte. Folded: through cp1252Upper, `bytes`
  // held upper-cased. Units: a sequence of places, each taking any of a few byte strings.
  enum class Kind { Exact, Folded, Units };
  struct Form {
    Kind kind = Kind::Exact;
    std::string bytes;                           // Exact, Folded
    std::vector<std::vector<std::string>> units; // Units
    std::size_t rare = 0;                        // Exact, Folded: the place candidates are found by
    unsigned char v0 = 0, v1 = 0;                // the bytes that may stand there
    bool firstByte[256] = {};                    // Units: the bytes an occurrence may start with
  };
  const std::vector<Form>& forms() const { return forms_; }

private:
  void addBytes(std::string bytes, bool folded);
  void addUnits(std::vector<std::vector<std::string>> units);

  std::vector<Form> forms_;
  std::size_t maxSpan_ = 0;
};

// A reader of the bytes to scan: fills at most `max` bytes, returns how many; 0 at the end,
// negative on an error (which ends the scan as "not found").
using ReadFn = std::function<long(unsigned char* into, std::size_t max)>;

enum class ScanOutcome { Found, NotFound, Stopped };

// Scans streams in chunks of `chunkSize` bytes through one buffer allocated once. Every chunk
// after the first starts with the last maxSpan()-1 bytes of the one before, so an occurrence
// across a chunk border lies wholly in the later chunk.
class ChunkScanner {
public:
  explicit ChunkScanner(std::size_t chunkSize = kChunkSize) : chunk_(chunkSize) {}
  // `afterChunk` runs after each chunk read without a find; true stops the scan.
  ScanOutcome scan(const KeywordMatcher& matcher, const ReadFn& read,
                   const std::function<bool()>& afterChunk = {});

private:
  std::size_t chunk_;
  std::vector<unsigned char> buffer_;
};

// The plain reference: whether `matcher` finds the keyword anywhere in `text`, tried at every
// offset without chunks or skipping (for tests and fuzzing).
bool referenceFind(const KeywordMatcher& matcher, std::string_view text);

} // namespace quintex::search
