#pragma once
// The one walk over a TAR archive's headers, for the listing and the extraction alike. It
// reads a header, passes over what carries no member (a checksum field of 0, an empty name,
// types it does not list), collects the long names and pax values of the records in front of
// a member, and yields the member with the position and size of its data. A header whose
// checksum does not hold ends it.
#include <cstdint>
#include <string>

#include "archive/engine/formats/tar/tar_header.h"
#include "archive/engine/member.h"

namespace quintex::archive {

class FileReader;
class TZipCommon;

struct TarMember {
  MemberRecord record;
  char type = '0';
  std::uint64_t dataPos = 0;
  std::uint64_t dataSize = 0;
  std::string linkName; // UTF-8, for types "1" and "2"
};

class TarWalk {
public:
  TarWalk(FileReader& file, const TZipCommon& owner, std::uint64_t start)
      : file_(file), owner_(owner), pos_(start) {}
  // The next member (files, links and folders); false at the end.
  bool next(TarMember& out);

private:
  bool readData(std::uint64_t pos, std::uint64_t size, std::string& out);

  FileReader& file_;
  const TZipCommon& owner_;
  std::uint64_t pos_;
  PaxValues global_;
};

} // namespace quintex::archive
