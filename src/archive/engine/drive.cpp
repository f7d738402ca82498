#include "archive/engine/drive.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace quintex::archive {

namespace {

bool readFlag(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "re");
  if (!f) return false;
  int c = std::fgetc(f);
  std::fclose(f);
  return c == '1';
}

// by-label names escape blanks and other bytes as \xHH.
std::string unescapeLabel(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
      out += char(std::stoi(s.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

} // namespace

DriveInfo queryDrive(const std::string& path) {
  DriveInfo info;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return info;
  info.ok = true;
  const std::string dev = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  const std::string sys = "/sys/dev/block/" + dev;
  std::error_code ec;
  if (!std::filesystem::exists(sys, ec)) return info; // no block device: a fixed drive
  // A partition has no flag of its own; its disk (the parent folder) has.
  info.removable = readFlag(sys + "/removable") || readFlag(sys + "/../removable");
  if (!info.removable) return info;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/disk/by-label", ec)) {
    struct stat target {};
    if (::stat(entry.path().c_str(), &target) == 0 && S_ISBLK(target.st_mode) &&
        target.st_rdev == st.st_dev) {
      info.label = unescapeLabel(entry.path().filename().string());
      break;
    }
  }
  return info;
}

} // namespace quintex::archive
