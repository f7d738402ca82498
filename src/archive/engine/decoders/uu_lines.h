#pragma once
// The line decoders of uuencoded, xxencoded and Base64 text. A uuencode or xxencode line
// starts with a character giving its byte count (0-63) followed by groups of four characters
// of six bits each: uuencode maps 0-63 to the characters 0x20-0x5F (0 also as "`"), xxencode
// to "+-0-9A-Za-z". Base64 (RFC 2045) has no count: four characters of
// "A-Za-z0-9+/" give three bytes, "=" pads the last group.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quintex::archive {

enum TUUAlgorithm : std::uint8_t { uaUUDecode, uaXXDecode, uaBase64 };

// The line without its line end (CR, LF).
std::string_view uuTrimLineEnd(std::string_view line);

// Decodes one uuencode or xxencode line into out (room for 64 bytes); the byte count, or -1
// when the line is not one of the algorithm's lines: a character outside its alphabet, or
// fewer characters than its count needs, or more than one group (and a checksum character)
// beyond. An empty line is -1.
int decodeCountedLine(TUUAlgorithm a, std::string_view line, std::uint8_t* out);

// The byte count a line announces (its first character), -1 when it is not a count.
int countedLineLength(TUUAlgorithm a, std::string_view line);

// Decodes Base64 text (whitespace ignored) into out, which needs room for text.size() * 3 / 4
// + 3 bytes. `state` carries a group across calls (start with {}); -1 on a character outside
// the alphabet or data after the padding.
struct Base64State {
  std::uint32_t bits = 0;
  int have = 0;
  bool ended = false;
};
long decodeBase64(std::string_view text, std::uint8_t* out, Base64State& state);
// The bytes left in an unfinished group at the end (a group of 2 or 3 characters gives 1 or 2
// bytes); -1 when a single character is left.
int finishBase64(std::uint8_t* out, Base64State& state);

} // namespace quintex::archive
