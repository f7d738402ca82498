#include "line_file.h"

#include "codepage.h"
#include "safe_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace quintex {

std::vector<std::string> splitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::optional<std::vector<std::string>> readTextLines(const std::string& path) {
  auto bytes = readSmallFile(path);
  if (!bytes) return std::nullopt;
  return splitTextLines(cp::utf8OrCp1252ToUtf8(*bytes));
}

void writeTextLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  writeFileSafely(path, text);
}

std::vector<std::string> readDataFileLines(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return {};
  auto lines = readTextLines(path);
  if (!lines) {
    const int err = errno;
    throw std::runtime_error("Cannot open file \"" + path + "\". " + std::strerror(err));
  }
  return std::move(*lines);
}

void writeDataFileLines(const std::string& path, const std::vector<std::string>& lines) {
  const auto folder = std::filesystem::path(path).parent_path();
  std::error_code ignored; // a folder that cannot be made shows up as the write's own error
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
  writeTextLines(path, lines);
}

} // namespace quintex
