#pragma once
// A reader of the Rich Text Format for the text view: text, paragraphs, bold, italic,
// underline, font sizes, the colour table, \uN and \'hh characters. Destinations the view
// has no use for (font and style tables, pictures, document information, fields'
// instructions, everything marked \*) are skipped.
//
// Layout read (Microsoft's RTF 1.9.1 description): groups in braces; control words "\word"
// with an optional signed decimal parameter and one optional blank as delimiter; control
// symbols "\x"; \'hh is a byte in the document's code page (Windows-1252 here); \uN a UTF-16
// unit (negative values wrap), followed by \ucN fallback characters that are skipped.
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
