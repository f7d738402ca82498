#pragma once
// The ZIP family's one walk over member headers, shared by the directory reader
// (zip_directory.cpp) and the extractor (unzip.cpp): through the central directory (46-byte
// headers followed by name, extra field and comment) when detection found it, else through
// the local headers (30 bytes, name, extra field, data) from the first one. Record layouts:
// zip_records.h (PKWARE APPNOTE 6.3); enciphered headers run the walk's own header cipher
// from the seed keys.
#include <cstdint>
#include <string>

#include "archive/engine/file_reader.h"
#include "archive/engine/formats/zip/zip_crypt.h"
#include "archive/engine/formats/zip/zip_records.h"
#include "archive/engine/member.h"

namespace quintex::archive {

class TZipCommon;

// A member as the walk yields it: the format-free record plus what only ZIP knows.
struct ZipMember {
  MemberRecord record;
  ZipExtra extra;
  bool central = false;        // read from a central header
  std::uint32_t diskStart = 0; // the disk the member starts on (central headers)
  // A local header whose sizes come after the data (flag bit 3, sizes 0): what its data
  // descriptor says when one was found where the data ends, else the size is unknown and the
  // data runs to the decoder's end of stream.
  bool descriptorFound = false;
  bool sizeUnknown = false;
  std::uint64_t descriptorPacked = 0, descriptorUnpacked = 0;
  std::uint32_t descriptorCrc = 0;
};

class ZipWalk {
public:
  // `names` translates stored names and comments (its TranslateOemChar and SeedHeaderKeys
  // apply) and holds the detection's result (the ZIP layout and the offset adjustment).
  ZipWalk(FileReader& file, const TZipCommon& names);

  // Starts at `pos`, reading central headers or local headers.
  void start(std::uint64_t pos, bool central);
  // Reads the member at the current position and moves past it; false at the end.
  bool next(ZipMember& m);
  // Whether the walk ended at a header whose signature was none.
  bool endedAtBadSignature() const { return badSignature_; }
  // Comments are read only when asked (the listing shows them, the extractor does not).
  bool readComments = true;

private:
  bool nextCentral(ZipMember& m);
  bool nextLocal(ZipMember& m);
  // Reads the fixed part of the header at pos_ (n bytes, signature "PK" lo hi or the second
  // layout's), deciphered when its signature says so; false at the end of the headers.
  bool readFixedHeader(std::uint8_t* buf, std::size_t n, std::uint8_t lo, std::uint8_t hi,
                       bool& encrypted, SigKind& kind);
  bool readName(std::uint64_t pos, std::size_t n, bool encrypted);
  bool readExtra(std::uint64_t pos, std::size_t n, bool central, std::uint32_t u, std::uint32_t c,
                 std::uint32_t off, ZipExtra& x);
  std::string memberName(std::uint16_t flags, const ZipExtra& x) const;
  // Finds the data descriptor of a member whose data starts at dataPos; the position behind
  // it, or 0 when none is found.
  std::uint64_t findDescriptor(std::uint64_t dataPos, ZipMember& m);

  FileReader& file_;
  const TZipCommon& names_;
  ZipCipher header_;
  std::uint64_t pos_ = 0;
  bool central_ = false;
  bool done_ = true;
  bool badSignature_ = false;
  std::string name_, extra_, comment_;
};

} // namespace quintex::archive
