#pragma once
// TUnZip (and TUnJar, which adds nothing): collects the members through the ZIP walk (central
// directory, or the local headers when there is none) and writes them one by one through the
// member step of TUnBase, with the decoder stage the method table gives.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/engine/extract/extractor.h"
#include "archive/engine/formats/zip/zip_walk.h"

namespace quintex::archive {

enum TEncryptionMethod { emNone, emAES2_128, emAES2_192, emAES2_256, emZIP_v2, emUnsupported };

class TUnZip : public TUnBase {
public:
  struct Member {
    MemberRecord record;
    bool strong = false; // flag bit 6 or a 0x0017 block
    bool aes = false;
    std::uint8_t aesStrength = 0;
    std::uint16_t aesVersion = 0, aesMethod = 0;
    TEncryptionMethod encryption = emNone;
    bool sizeUnknown = false; // runs to the decoder's end of stream
    // An error that fails the member before its target is created (another disk's member,
    // data overlapping another member's); 0 for none.
    int refusal = 0;
    std::string refusalText;
  };

protected:
  void extractMembers() override;

private:
  class ZipData;
  void collect(std::vector<Member>& out);
  // Places m.headerPos on its local header; the first member the walk collects decides the
  // correction that holds for the whole archive.
  bool findLocalHeader(MemberRecord& m);
  void extractOne(const Member& m);

  FileReader probe_{64};
  std::int64_t correction_ = 0;
  bool correctionKnown_ = false;
};

class TUnJar : public TUnZip {};

} // namespace quintex::archive
