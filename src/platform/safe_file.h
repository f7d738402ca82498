#pragma once
// Writing files on the user's behalf without ever leaving a half-written file behind.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quintex {

// A write that failed; what() names the file and the system's reason.
class FileWriteError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Writes `data` to `path` through a temporary file in the same folder that is then renamed
// over the old file. A symbolic link is resolved first so the link survives and its target
// gets the new content; the new file keeps the old one's permission bits. When the folder is
// not writable (but the file is) the file is rewritten in place. Throws FileWriteError.
void writeFileSafely(const std::string& path, std::string_view data);

// The file a path finally names, following symbolic links (dangling ones too: their target is
// what a write creates).
std::string resolveLinks(std::string path);
// The folder part of a path: "." without a "/", "/" for a file in the root.
std::string folderOf(const std::string& path);

// Reads a whole small file; nullopt when it cannot be opened or read.
std::optional<std::string> readSmallFile(const std::string& path);

} // namespace quintex
