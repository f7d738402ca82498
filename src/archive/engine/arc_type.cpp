#include "archive/engine/arc_type.h"

#include <array>

#include "platform/ascii.h"

namespace quintex::archive {

namespace {

constexpr std::array<std::string_view, kArcTypeCount> kNames = {
    "atNA",     "atUnsupported", "atFileOpenErr", "atUnknown", "atAce",    "atAceExe",
    "atArc",    "atArcExe",      "atArj",         "atArjExe",  "atB64",    "atBh",
    "atBhExe",  "atCab",         "atCabExe",      "atGZip",    "atHA",     "atJar",
    "atJarExe", "atLha",         "atLhaExe",      "atLzh",     "atLzhExe", "atMsGZ",
    "atPak",    "atPakExe",      "atRar",         "atRarExe",  "atTar",    "atTarGZip",
    "atUUE",    "atZip",         "atZipExe",      "atZipDS",   "atZipMV",  "atZoo"};

constexpr std::array<std::string_view, 26> kArchiveExts = {
    ".ACE", ".ARC", ".ARJ", ".BH",  ".CAB", ".ENC", ".GZ",  ".HA",  ".JAR",
    ".LHA", ".LZH", ".MIM", ".PAK", ".PK3", ".PK_", ".RAR", ".TAR", ".TGZ",
    ".UUE", ".UU",  ".WAR", ".XXE", ".Z",   ".ZIP", ".ZOO", ".ZTV"};

} // namespace

std::string_view arcTypeName(TArcType t) { return t < kArcTypeCount ? kNames[t] : kNames[atNA]; }

int IsArchiveExt(std::string_view ext) {
  for (std::size_t i = 0; i < kArchiveExts.size(); ++i)
    if (ascii::equalsNoCase(ext, kArchiveExts[i])) return int(i);
  return -1;
}

} // namespace quintex::archive
