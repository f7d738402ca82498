#include "folder_entries.h"

#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quintex {

std::vector<FolderEntry> readFolder(const std::string& folder) {
  std::vector<FolderEntry> out;
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return out;
  DIR* dir = fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return out;
  }
  while (const dirent* d = readdir(dir)) {
    const std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry e;
    e.name = name;
    struct statx st;
    // Links are shown as what they point to; a dangling one as a file of size 0.
    if (statx(dirFd, d->d_name, AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_SIZE | STATX_MTIME,
              &st) == 0) {
      e.isDir = S_ISDIR(st.stx_mode);
      e.size = e.isDir ? 0 : st.stx_size;
      e.mtime = st.stx_mtime.tv_sec;
    }
    out.push_back(std::move(e));
  }
  closedir(dir);
  return out;
}

bool filterAdmits(const std::string& filter, const std::string& name) {
  if (filter.find("*.*") != std::string::npos) return true;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return filter.find(ext + ",") != std::string::npos;
}

} // namespace quintex
