#pragma once
// Single-byte code pages used by files from Windows and DOS: Windows-1252 for text that
// Windows programs wrote "in the ANSI code page", code page 437 for names in old archives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quintex::cp {

// Windows-1252. The five bytes the code page leaves unassigned (81 8D 8F 90 9D) map to the
// C1 control characters of the same value, so every byte decodes and round-trips.
char32_t cp1252ToUnicode(std::uint8_t byte);
// Code page 437 as DOS shows it; bytes below 0x80 are ASCII.
char32_t cp437ToUnicode(std::uint8_t byte);

// The Windows-1252 byte of a character, or -1 when the code page has none.
int unicodeToCp1252(char32_t cp);

std::string cp1252ToUtf8(std::string_view bytes);
std::u16string cp1252ToUtf16(std::string_view bytes);
std::string cp437ToUtf8(std::string_view bytes);

// Encodes UTF-8 text to Windows-1252. Returns false when a character has no byte in the code
// page (or the input is not valid UTF-8); *badOffset then receives its byte offset in `utf8`.
bool utf8ToCp1252(std::string_view utf8, std::string& out, std::size_t* badOffset = nullptr);

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t cp);
bool isValidUtf8(std::string_view bytes);
// What the small data files need: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
std::string utf8OrCp1252ToUtf8(std::string_view bytes);

} // namespace quintex::cp
