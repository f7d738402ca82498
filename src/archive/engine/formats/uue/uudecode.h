#pragma once
// TUUDecode: decodes the members of a uuencoded file (or, with Algorithm uaBase64, the Base64
// attachments of a mail) into files named by their "begin" lines. A set whose part ends
// without "end" goes on in the next part file: the archive's name with its numeric extension
// counted on ("data.001" -> "data.002", the width kept), decoding resuming at the first data
// line of that part. A set that ends without "end" and no next part, or a line that is not
// one of the algorithm's lines, fails the member.
#include <string>

#include "archive/engine/decoders/uu_lines.h"
#include "archive/engine/extract/extractor.h"

namespace quintex::archive {

class TUUDecode : public TUnBase {
public:
  // uaUUDecode also takes a set whose first data line is an xxencode line as xxencoded.
  TUUDecode() = default;
  TUUDecode(const TUUDecode&) = delete;
  TUUDecode& operator=(const TUUDecode&) = delete;
  TUUAlgorithm Algorithm = uaUUDecode;
  // The file written last (the decoded archive the main window lists next).
  const std::string& FileName() const { return fileName_; }

  // The next part's file of a set, empty when the name has no numeric extension.
  static std::string nextPartName(const std::string& archiveFile, unsigned part);

protected:
  void extractMembers() override;

private:
  friend class UUData;
  std::string fileName_;
};

} // namespace quintex::archive
