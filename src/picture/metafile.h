#pragma once
// Windows metafiles as SVG text: WMF through libwmf's SVG device, EMF through libemf2svg. The
// two are told apart by content: an EMF starts with its header record (type 1) carrying the
// " EMF" signature at offset 40; a WMF starts with the placeable key 9AC6CDD7h or with a
// standard header (type 1 or 2, header size 9 words).
#include <cstdint>
#include <span>
#include <string>

namespace quintex::picture {

enum class MetafileType { None, Wmf, Emf };
MetafileType DetectMetafile(std::span<const std::uint8_t> file);

struct MetafileSvg {
  std::string svg;
  // The picture's size in pixels at 96 dots per inch, from the file's header.
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Throws PictureError "Metafile is not valid".
MetafileSvg MetafileToSvg(std::span<const std::uint8_t> file);

} // namespace quintex::picture
