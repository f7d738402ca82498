#pragma once
// A Windows-style INI file: "[Section]" headers and "Key=Value" lines, section and key names
// compared without regard to case, values trimmed. Lines it does not understand (comments,
// blank lines) are kept as they are when the file is written back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quintex {

class IniFile {
public:
  // Reads the file if it exists; a missing or unreadable file is an empty one.
  explicit IniFile(std::string path);

  const std::string& path() const { return path_; }
  std::optional<std::string> value(const std::string& section, const std::string& key) const;
  std::string readString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  // A value that is not a decimal 32-bit integer reads as the fallback.
  std::int32_t readInteger(const std::string& section, const std::string& key,
                           std::int32_t fallback) const;

  void writeString(const std::string& section, const std::string& key, const std::string& value);
  void writeInteger(const std::string& section, const std::string& key, std::int32_t value);
  // Writes the file (created when missing). Throws FileWriteError.
  void save() const;

private:
  struct Line {
    std::string text;    // as read, or as last written
    std::string section; // lower-cased section the line belongs to
    std::string key;     // lower-cased key; empty for headers and other lines
    bool header = false;
  };
  std::string path_;
  std::vector<Line> lines_;
  std::vector<Line>::iterator find(const std::string& section, const std::string& key);
  std::vector<Line>::const_iterator find(const std::string& section, const std::string& key) const;
};

std::optional<std::int32_t> parseInt32(const std::string& text);

} // namespace quintex
