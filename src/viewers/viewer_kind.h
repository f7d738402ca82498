#pragma once
// ViewerKind: the viewer in front, which decides what the Edit and Save commands act on.
namespace quintex::viewer_kind {
inline constexpr int kHex = 0;
inline constexpr int kText = 1;
inline constexpr int kPicture = 3;
inline constexpr int kPdf = 4;
inline constexpr int kOleDocument = 5;
inline constexpr int kMedia = 7;
inline constexpr int kWebPage = 8;
inline constexpr int kFlash = 9;
inline constexpr int kStreamingAudio = 10;
inline constexpr int kPeReport = 11;
inline constexpr int kRichText = 12;
// The archive listing: no Edit command and no Save act on it.
inline constexpr int kArchiveListing = 13;
} // namespace quintex::viewer_kind

namespace quintex::playing_kind {
inline constexpr int kNone = 0;
inline constexpr int kStreamingAudio = 1;
inline constexpr int kFlash = 2;
inline constexpr int kMedia = 3;
} // namespace quintex::playing_kind
