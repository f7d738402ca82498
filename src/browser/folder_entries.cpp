#include "folder_entries.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ascii.h"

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
  std::vector<std::pair<ino_t, std::uint32_t>> byInode;
  while (const dirent* d = readdir(dir)) {
    const std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    byInode.emplace_back(d->d_ino, static_cast<std::uint32_t>(out.size()));
    out.emplace_back().name = name;
  }
  // Asking in inode order walks the file system's inode tables in order: on a large folder
  // that halves the time the kernel spends, while the list keeps the enumeration order.
  std::sort(byInode.begin(), byInode.end());
  for (const auto& [inode, index] : byInode) {
    FolderEntry& e = out[index];
    struct statx st;
    // Links are shown as what they point to; a dangling one as a file of size 0.
    if (statx(dirFd, e.name.c_str(), AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_SIZE | STATX_MTIME,
              &st) == 0) {
      e.isDir = S_ISDIR(st.stx_mode);
      e.size = e.isDir ? 0 : st.stx_size;
      e.mtime = st.stx_mtime.tv_sec;
    }
  }
  closedir(dir);
  return out;
}

bool filterAdmits(const std::string& filter, const std::string& name) {
  if (filter.find("*.*") != std::string::npos) return true;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  for (auto& c : ext) c = ascii::toLower(c);
  ext += ',';
  return filter.find(ext) != std::string::npos;
}

int compareFolded(std::string_view a, std::string_view b) { return ascii::compareNoCase(a, b); }

namespace {

// Sorts [first, last) by one column of the entry that `at` gives for each element.
template <class It, class At>
void sortBy(It first, It last, At at, int column, bool ascending) {
  auto run = [&](auto less) {
    if (ascending)
      std::sort(first, last, [&](const auto& a, const auto& b) { return less(at(a), at(b)); });
    else
      std::sort(first, last, [&](const auto& a, const auto& b) { return less(at(b), at(a)); });
  };
  switch (column) {
  case SortByName:
    run([](const FolderEntry& a, const FolderEntry& b) {
      return compareFolded(a.name, b.name) < 0;
    });
    break;
  case SortBySize:
    run([](const FolderEntry& a, const FolderEntry& b) { return a.size < b.size; });
    break;
  case SortByType:
    run([](const FolderEntry& a, const FolderEntry& b) {
      return compareFolded(a.extension(), b.extension()) < 0;
    });
    break;
  case SortByDate:
    run([](const FolderEntry& a, const FolderEntry& b) { return a.mtime < b.mtime; });
    break;
  default:
    break;
  }
}

} // namespace

void sortEntries(std::vector<FolderEntry>& entries, int column, bool ascending) {
  sortBy(
      entries.begin(), entries.end(), [](const FolderEntry& e) -> const FolderEntry& { return e; },
      column, ascending);
}

void sortRows(const std::vector<FolderEntry>& entries, std::vector<std::uint32_t>& rows, int column,
              bool ascending) {
  sortBy(
      rows.begin(), rows.end(), [&](std::uint32_t i) -> const FolderEntry& { return entries[i]; },
      column, ascending);
}

} // namespace quintex
