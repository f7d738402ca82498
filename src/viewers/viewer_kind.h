#pragma once
// The window's modes as numbers that keep their stored and compared values: the display mode,
// the viewer in front (which decides what the Edit and Save commands act on), the kind of
// picture the picture viewer shows, and what plays.
#include <cstdint>

namespace quintex {

enum class DisplayMode : std::uint8_t { Normal = 0, Ascii = 1, Hex = 2 };

enum class ViewerKind : std::uint8_t {
  Hex = 0,
  Text = 1,
  Picture = 3,
  Pdf = 4,
  OleDocument = 5,
  Media = 7,
  WebPage = 8,
  Flash = 9,
  StreamingAudio = 10,
  PeReport = 11,
  RichText = 12,
  // The archive listing: no Edit command and no Save act on it.
  ArchiveListing = 13,
};

enum class PictureKind : std::uint8_t {
  None = 0,
  Gif = 1,
  Jpeg = 2,
  Bmp = 3,
  Png = 4,
  Ico = 5,
  Metafile = 6,
  // WebP, TIFF and SVG, read through Qt's image plug-ins.
  Other = 7
};

} // namespace quintex

namespace quintex::playing_kind {
inline constexpr int kNone = 0;
inline constexpr int kStreamingAudio = 1;
inline constexpr int kFlash = 2;
inline constexpr int kMedia = 3;
} // namespace quintex::playing_kind
