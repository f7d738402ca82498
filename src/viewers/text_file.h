#pragma once
// Reading files for the text view and writing its text back without losing characters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quintex {

// Utf8Bom: UTF-8 after the mark EF BB BF, which a save writes again.
enum class TextEncoding { Cp1252, Utf8, Utf16Le, Utf8Bom, Utf16Be };
enum class LineEnd { CrLf, Lf, Cr };

struct TextContent {
  std::u16string text; // lines separated by '\n'
  // False when the text is not the file's whole content (cut at a zero byte or unit, cut at
  // the size limit, or holding replacement characters): saving it would lose data.
  bool whole = true;
  bool truncatedAtLimit = false;
  TextEncoding encoding = TextEncoding::Cp1252;
  LineEnd lineEnd = LineEnd::Lf; // the file's first line end; LF when it has none
  // Offset in the file of the zero byte (or 0000 unit) that ends the text early.
  std::optional<std::uint64_t> zeroAt;
};

// No limit for callers that want the whole file (the command-line tool).
inline constexpr std::uint64_t kNoLimit = UINT64_MAX;

// A byte-order mark decides: EF BB BF UTF-8; FF FE UTF-16LE, FE FF UTF-16BE, up to the end or
// the first 0000 unit (an odd last byte dropped, a lone surrogate as U+FFFD). Otherwise the
// bytes up to the first zero byte, as UTF-8 when they are valid UTF-8, else as Windows-1252.
// CR LF and lone CR become '\n'. At most `limit` bytes of the file are read. nullopt when the
// file cannot be opened or read, or is not a regular file.
std::optional<TextContent> readTextFile(const std::string& path, std::uint64_t limit);

// The file as lines split at CR LF, CR or LF, decoded as UTF-8 (invalid sequences as U+FFFD),
// every line followed by '\n'. A byte-order mark still decides (UTF-8, UTF-16LE or BE).
std::optional<TextContent> readUtf8Lines(const std::string& path, std::uint64_t limit);

// Encodes text of the view ('\n' between lines) for the file: in `encoding` (UTF-16 and
// Utf8Bom with their byte-order mark) with `lineEnd` between lines. Returns nullopt when a
// character has no form in the encoding (Windows-1252 only); *badIndex then receives its index in
// `text`.
std::optional<std::string> encodeText(std::u16string_view text, TextEncoding encoding,
                                      LineEnd lineEnd, std::size_t* badIndex = nullptr);

// UTF-16 to UTF-8, a lone surrogate as U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

} // namespace quintex
