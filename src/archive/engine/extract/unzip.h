#pragma once
// TUnZip (and TUnJar, which adds nothing): collects the members through the central
// directory (or the local headers when there is none) and writes them one by one through the
// ZIP decoders.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/engine/extract/extractor.h"

namespace quintex::archive {

class TUnZip : public TUnBase {
public:
  struct Member {
    std::string name;  // UTF-8, "/" separated
    std::uint16_t versionMadeBy = 0, flags = 0, method = 0;
    std::uint32_t dosDateTime = 0, crc = 0, externalAttr = 0;
    std::uint64_t packed = 0, unpacked = 0, localPos = 0;
    bool isDir = false;
    bool strong = false;  // flag bit 6 or a 0x0017 block
    bool aes = false;
    std::uint8_t aesStrength = 0;
    std::uint16_t aesVersion = 0, aesMethod = 0;
    TEncryptionMethod encryption = emNone;
  };

protected:
  void extractMembers() override;

private:
  void collectCentral(std::vector<Member>& out);
  void collectLocal(std::vector<Member>& out);
  bool findLocalHeader(Member& m, bool first);
  void extractOne(const Member& m);
  void decode(const Member& m, DecodeJob& job, std::uint16_t method);

  FileReader probe_{64};
  std::int64_t correction_ = 0;
  bool correctionKnown_ = false;
};

class TUnJar : public TUnZip {};

} // namespace quintex::archive
