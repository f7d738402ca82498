#pragma once
// TAR archives (POSIX ustar with its prefix field, GNU long names and base-256 numbers, pax
// extended headers). Every member's data is stored as it is, padded to 512 bytes.
//   tar_header  the header fields, checksum, numbers and pax records
//   tar_walk    the one walk, for the listing and the extraction
//   tar.cpp     the entry and the directory reader's side
//   untar       TUnTar
#include "archive/engine/formats/format.h"

namespace quintex::archive {

extern const FormatEntry kTarFormat;

} // namespace quintex::archive
