#pragma once
// The format registry: one entry per archive format. An entry names the format and its archive
// types, makes the directory walk the reader drives, gives its method texts and its volume
// names, makes the format's extractor and says which types the main window extracts with it. A new
// format is its folder under formats/ plus one line in registry.cpp.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "archive/engine/arc_type.h"
#include "archive/engine/detect.h"
#include "archive/engine/member.h"

namespace quintex::archive {

class TArcReader;
class TCustomExtractor;

// One format's directory walk, driven by TArcReader::Activate.
class DirectoryWalker {
public:
  virtual ~DirectoryWalker() = default;
  // Before the first member; false lists nothing.
  virtual bool prepare() = 0;
  // The next member to report (events of the walk fired, filters applied); false at the end
  // of the volume file being read.
  virtual bool next(MemberRecord& member) = 0;
  // After the end of a volume file: the next volume's file name, empty when the directory
  // ends there. The reader opens it (VolumeName follows) and calls next again.
  virtual std::string nextVolume() { return {}; }
};

struct FormatEntry {
  const char* name;
  TArcTypeSet types;
  std::unique_ptr<DirectoryWalker> (*makeWalker)(TArcReader& reader);
  // The listing's text of a method with the flag word (the format's method table).
  std::string (*methodText)(std::uint32_t method, std::uint16_t flags, bool isDirectory);
  // The file that holds volume (disk) `number` of a set; nullptr: one file only.
  std::string (*volumeName)(const std::string& archiveFile, const DetectedArchive& archive,
                            unsigned number);
  std::unique_ptr<TCustomExtractor> (*makeExtractor)(); // nullptr: not extracted
  const char* windowExtractor; // the main window's name for the extractor, nullptr: none
  TArcTypeSet windowTypes;     // the types the main window extracts with it
};

std::span<const FormatEntry* const> formatRegistry();
// The entry whose types hold `type`, nullptr when none does.
const FormatEntry* findFormat(TArcType type);

} // namespace quintex::archive
