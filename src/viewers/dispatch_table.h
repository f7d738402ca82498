#pragma once
// The viewer chosen by a file's extension in the Normal display mode.
#include <string>
#include <string_view>

namespace quintex {

enum class ViewerEntry {
  WebPage,
  OleDocument,
  Picture,
  RichText,
  Pdf,
  Flash,
  Media,
  StreamingAudio,
  PeReport,
  Archive,
  Text
};

struct Dispatch {
  ViewerEntry entry;
  int pictureKind = 0; // for Picture: 1 GIF, 2 JPEG, 3 BMP, 4 PNG, 5 ICO, 6 WMF or EMF
};

// The extension of a path: from the last dot of its name, dot included, lower-cased (ASCII);
// empty when the name has no dot.
std::string lowerExtension(std::string_view path);
// The table tested top to bottom; no match is the text view.
Dispatch dispatchFor(std::string_view lowerExt);
const char* entryName(ViewerEntry e);

} // namespace quintex
