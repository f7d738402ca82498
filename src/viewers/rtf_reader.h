#pragma once
// A reader of the Rich Text Format for the text view: text, paragraphs, bold, italic,
// underline, fonts and their sizes, the colour table, \uN and \'hh characters. Destinations the
// view has no use for (font and style tables, pictures, document information, fields' instructions,
// everything marked \*) are skipped.
//
// Layout read (Microsoft's RTF 1.9.1 description): groups in braces; control words "\word"
// with an optional signed decimal parameter and one optional blank as delimiter; control
// symbols "\x"; \'hh is a byte in the code page of the current font's \fcharsetN, else of
// the document's \ansicpgN, else Windows-1252 (single-byte code pages); \uN a UTF-16 unit
// (negative values wrap), followed by \ucN fallback characters that are skipped. Table cells
// (\cell) are separated by a tab, rows (\row) end a line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintex {

struct RtfRun {
  std::u16string text; // U+2028 for a line break inside the paragraph
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 24;                // \fsN; RTF's default is 12 pt
  std::optional<std::uint32_t> color; // 0xRRGGBB from the colour table; none = automatic
  std::string font;                   // the family of \fN in the font table (UTF-8); empty: none
};

struct RtfParagraph {
  std::vector<RtfRun> runs;
};

struct RtfDocument {
  std::vector<RtfParagraph> paragraphs;
  std::u16string plainText() const; // paragraphs joined with '\n'
};

// Never fails: whatever is not understood is left out. Nesting deeper than a few thousand
// groups is read as if flat, so a hostile file cannot exhaust memory or the stack.
RtfDocument parseRtf(std::string_view data);

} // namespace quintex
