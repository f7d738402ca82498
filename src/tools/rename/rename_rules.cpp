#include "tools/rename/rename_rules.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fnmatch.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace quintex::tools {
namespace {

// The length of the first UTF-8 character of `s`.
std::size_t firstCharLength(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = static_cast<unsigned char>(s[0]);
  std::size_t n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  return std::min(n, s.size());
}

std::string transform(std::string_view part, CaseMode mode, const CaseMapper& m) {
  switch (mode) {
  case CaseMode::Capital:
    return m.upper(part);
  case CaseMode::Small:
    return m.lower(part);
  case CaseMode::FirstCapital: {
    const std::size_t first = firstCharLength(part);
    return m.upper(part.substr(0, first)) + m.lower(part.substr(first));
  }
  }
  return std::string(part);
}

bool sameInode(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// rename(2) that fails with EEXIST instead of replacing the target.
int renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  // A file system without the flag: a hard link cannot replace anything either.
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  if (::unlink(from.c_str()) != 0) {
    const int err = errno;
    ::unlink(to.c_str());
    errno = err;
    return -1;
  }
  return 0;
}

} // namespace

NameParts splitName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {std::string(name), {}};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot))};
}

std::string caseChangedName(std::string_view name, bool mainName, bool extension, CaseMode mode,
                            const CaseMapper& mapper) {
  NameParts p = splitName(name);
  if (mainName) p.main = transform(p.main, mode, mapper);
  if (extension && mode != CaseMode::FirstCapital)
    p.extension = transform(p.extension, mode, mapper);
  return p.main + p.extension;
}

std::string extensionReplacedName(std::string_view name, std::string_view text) {
  return splitName(name).main + "." + std::string(text);
}

RenameOutcome renameWithoutReplacing(const std::string& folder, const std::string& oldName,
                                     const std::string& newName) {
  if (newName == oldName) return RenameOutcome::Unchanged;
  if (newName.empty() || newName == "." || newName == ".." ||
      newName.find('/') != std::string::npos || newName.find('\0') != std::string::npos)
    return RenameOutcome::Failed;
  const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  const std::string from = dir + oldName, to = dir + newName;
  if (renameNoReplace(from, to) == 0) return RenameOutcome::Renamed;
  if (errno != EEXIST || !sameInode(from, to)) return RenameOutcome::Failed;
  // The target is the file itself: a name that differs in letter case on a file system that
  // ignores case. Go through a free temporary name so that the stored case changes.
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 16; ++attempt) {
    char tmp[32];
    std::snprintf(tmp, sizeof tmp, ".quintex-rename-%08x", static_cast<unsigned>(random()));
    const std::string middle = dir + tmp;
    if (renameNoReplace(from, middle) != 0) {
      if (errno == EEXIST) continue;
      return RenameOutcome::Failed;
    }
    if (renameNoReplace(middle, to) == 0) return RenameOutcome::Renamed;
    // Another file holds the name after all (a second hard link): put the file back.
    renameNoReplace(middle, from);
    return RenameOutcome::Failed;
  }
  return RenameOutcome::Failed;
}

bool matchesFilter(std::string_view name, std::string_view patterns) {
  const std::string n(name);
  std::size_t start = 0;
  while (start <= patterns.size()) {
    std::size_t end = patterns.find(';', start);
    if (end == std::string_view::npos) end = patterns.size();
    const std::string pattern(patterns.substr(start, end - start));
    if (pattern == "*.*" || pattern == "*") return true;
    if (!pattern.empty() && ::fnmatch(pattern.c_str(), n.c_str(), FNM_CASEFOLD) == 0) return true;
    start = end + 1;
  }
  return false;
}

} // namespace quintex::tools
