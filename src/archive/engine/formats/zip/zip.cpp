#include "archive/engine/formats/zip/zip.h"

#include <cstdio>

#include "archive/engine/formats/zip/unzip.h"

namespace quintex::archive {

namespace {

template <typename T>
std::unique_ptr<TCustomExtractor> make() {
  return std::make_unique<T>();
}

} // namespace

const FormatEntry kZipFormat = {"ZIP", TArcTypeSet{atZip, atZipExe, atZipDS, atZipMV}, &makeZipWalker,
                                &make<TUnZip>, "UnZip1", TArcTypeSet{atZip, atZipExe}};
const FormatEntry kJarFormat = {"JAR", TArcTypeSet{atJar, atJarExe}, &makeZipWalker, &make<TUnJar>, "UnJar1",
                                TArcTypeSet{atJar}};

std::string zipVolumeName(const std::string& archiveFile, const ZipDirectoryInfo& info, unsigned disk) {
  if (info.EndRecordPos >= 0 && disk == info.EndRecord.thisDisk) return archiveFile;
  std::string base = archiveFile;
  std::size_t slash = base.rfind('/'), dot = base.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
  char ext[16];
  std::snprintf(ext, sizeof ext, ".z%02u", disk + 1);
  return base + ext;
}

} // namespace quintex::archive
