#include "archive/engine/formats/unix_common.h"

#include <sys/stat.h>

#include "archive/engine/zip_common.h"
#include "platform/archive_names.h"
#include "platform/codepage.h"

namespace quintex::archive {

std::string unixStoredName(const TZipCommon& c, std::string_view raw) {
  if (cp::isValidUtf8(raw)) return names::withSlashes(std::string(raw));
  return c.translateName(raw);
}

OwnFileInfo ownFileInfo(const std::string& path) {
  OwnFileInfo info;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return info;
  info.mtime = st.st_mtime;
  info.size = std::uint64_t(st.st_size);
  if (S_ISREG(st.st_mode)) info.attributes |= 32;
  if (!(st.st_mode & S_IWUSR)) info.attributes |= 1;
  const std::size_t slash = path.rfind('/');
  if (path.compare(slash == std::string::npos ? 0 : slash + 1, 1, ".") == 0) info.attributes |= 2;
  return info;
}

std::string withoutLastExtension(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

} // namespace quintex::archive
