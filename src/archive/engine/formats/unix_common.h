#pragma once
// What the single-file Unix formats (gzip, compress, TAR, uuencoded and MIME files) share:
// names read as UTF-8 when they are valid UTF-8, and the archive file's own date and
// attributes, which their listings show for members that carry none.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace quintex::archive {

class TZipCommon;

// A stored name: UTF-8 as it is when valid (folders on "/" and "\"), else the component's own
// translation (code page 437 or Windows-1252).
std::string unixStoredName(const TZipCommon& c, std::string_view raw);

struct OwnFileInfo {
  std::time_t mtime = 0;
  std::uint32_t attributes = 0; // Windows form: 1 read-only, 32 archive
  std::uint64_t size = 0;
};
// The archive file's own date and attributes; zeros when it cannot be examined.
OwnFileInfo ownFileInfo(const std::string& path);

// The name without its last extension ("data.tar.gz" -> "data.tar"), folders dropped.
std::string withoutLastExtension(std::string_view path);

} // namespace quintex::archive
