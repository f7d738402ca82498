#include "archive/engine/arc_type.h"

#include <array>

namespace quintex::archive {

namespace {

constexpr std::array<std::string_view, kArcTypeCount> kNames = {
    "atNA", "atUnsupported", "atFileOpenErr", "atUnknown", "atAce", "atAceExe", "atArc",
    "atArcExe", "atArj", "atArjExe", "atB64", "atBh", "atBhExe", "atCab", "atCabExe", "atGZip",
    "atHA", "atJar", "atJarExe", "atLha", "atLhaExe", "atLzh", "atLzhExe", "atMsGZ", "atPak",
    "atPakExe", "atRar", "atRarExe", "atTar", "atTarGZip", "atUUE", "atZip", "atZipExe",
    "atZipDS", "atZipMV", "atZoo"};

constexpr std::array<std::string_view, 26> kArchiveExts = {
    ".ACE", ".ARC", ".ARJ", ".BH",  ".CAB", ".ENC", ".GZ",  ".HA",  ".JAR",
    ".LHA", ".LZH", ".MIM", ".PAK", ".PK3", ".PK_", ".RAR", ".TAR", ".TGZ",
    ".UUE", ".UU",  ".WAR", ".XXE", ".Z",   ".ZIP", ".ZOO", ".ZTV"};

bool equalsUpper(std::string_view a, std::string_view upper) {
  if (a.size() != upper.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

} // namespace

std::string_view arcTypeName(TArcType t) {
  return t < kArcTypeCount ? kNames[t] : kNames[atNA];
}

int IsArchiveExt(std::string_view ext) {
  for (std::size_t i = 0; i < kArchiveExts.size(); ++i)
    if (equalsUpper(ext, kArchiveExts[i])) return int(i);
  return -1;
}

} // namespace quintex::archive
