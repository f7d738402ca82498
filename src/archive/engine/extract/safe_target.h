#pragma once
// Where an archive member lands. A stored name is split on "/" and "\"; a drive prefix and
// leading separators are dropped; "." parts vanish and ".." takes back the part before it; a
// ".." that would climb above the destination, or an empty, "." or ".." last part, refuses the
// member. On disk every folder on the way is opened relative to the one before with
// O_NOFOLLOW, and the file itself too, so no symbolic link (planted by an earlier member or
// already in the destination) can carry a write outside it.
#include <optional>
#include <string>
#include <vector>

namespace quintex::archive {

struct StoredPath {
  std::vector<std::string> folders; // below the destination
  std::string name;                 // the last component
};

// nullopt when the member must be refused (25245).
std::optional<StoredPath> splitStoredName(const std::string& stored, bool useStoredDirs);

// A destination folder held open; targets are reached from it with openat.
class SafeTarget {
public:
  // `base` is the folder the owner chose; it is opened as given (following a link the user
  // made there is the user's choice), everything below it is not followed.
  SafeTarget() = default;
  ~SafeTarget();
  SafeTarget(const SafeTarget&) = delete;
  SafeTarget& operator=(const SafeTarget&) = delete;

  bool open(const std::string& base);
  void close();

  enum class Kind { Missing, File, Directory, Other };
  // What is at folders/name (a symbolic link counts as Other); Missing when a folder on the way
  // is missing or a link.
  Kind probe(const StoredPath& p, bool* readOnlyOrHidden = nullptr) const;
  // Creates the folders (mode 0777 less umask) and the file anew (mode 0666 less umask), never
  // following a link; an existing file or link in the file's place is replaced. Returns the
  // open file descriptor or -1 with errno set (EISDIR: a folder is in the place).
  int create(const StoredPath& p) const;
  // The same, except that when something is already in the file's place the new file is a
  // hidden temporary beside it, named in `temp`, which commit() renames over the old one and
  // discard() removes: a member that fails leaves the user's file as it was.
  int createReplacing(const StoredPath& p, std::string& temp) const;
  bool commit(const StoredPath& p, const std::string& temp) const;
  void discard(const StoredPath& p, const std::string& temp) const;
  // Creates the folders only (directory members with CreateStoredDirs).
  bool createFolders(const StoredPath& p) const;

private:
  // The folder of p, opened component by component; the descriptor stays owned by the cache
  // (members of one folder follow each other, so the walk is mostly skipped).
  int folderFd(const StoredPath& p, bool create) const;
  void dropCache() const;
  int fd_ = -1;
  mutable std::vector<std::string> cachedPath_;
  mutable int cachedFd_ = -1;
};

} // namespace quintex::archive
