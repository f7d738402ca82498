#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace quintex::test {

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(std::string_view name) const { return (path_ / name).string(); }
  // Writes `bytes` to a file in the folder and returns its full path.
  std::string write(std::string_view name, std::string_view bytes) const;

private:
  std::filesystem::path path_;
};

std::string readFile(const std::string& path);
// Runs a shell command, returns its standard output; exit status in *status when given.
std::string runCommand(const std::string& command, int* status = nullptr);
std::string fixturePath(std::string_view name);
// The quintex-tool of this build.
inline std::string toolPath() { return QUINTEX_TOOL_PATH; }

} // namespace quintex::test
