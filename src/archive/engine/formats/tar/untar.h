#pragma once
// TUnTar: copies each member's data to its file. A member passes unless its file cannot be
// created or written, or the archive ends inside its data. Link members become plain files
// holding the link's name.
#include "archive/engine/extract/extractor.h"

namespace quintex::archive {

class TUnTar : public TUnBase {
protected:
  void extractMembers() override;
};

} // namespace quintex::archive
