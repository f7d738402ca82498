#include "archive/engine/formats/zip/zip.h"

#include <cstdio>
#include <cstring>

#include "archive/engine/file_reader.h"
#include "archive/engine/formats/zip/unzip.h"
#include "archive/engine/formats/zip/zip_methods.h"

namespace quintex::archive {

namespace {

template <typename T>
std::unique_ptr<TCustomExtractor> make() {
  return std::make_unique<T>();
}

std::string methodText(std::uint32_t method, std::uint16_t flags, bool isDirectory) {
  return zipMethodText(std::uint16_t(method), flags, false, 0, isDirectory);
}

std::string volumeName(const std::string& archiveFile, const DetectedArchive& archive,
                       unsigned disk) {
  return zipVolumeName(archiveFile, archive.zip, disk);
}

} // namespace

const FormatEntry kZipFormat = {
    .name = "ZIP",
    .types = TArcTypeSet{atZip, atZipExe, atZipDS, atZipMV},
    .makeWalker = &makeZipWalker,
    .methodText = &methodText,
    .volumeName = &volumeName,
    .makeExtractor = &make<TUnZip>,
    .windowExtractor = "UnZip1",
    .windowTypes = TArcTypeSet{atZip, atZipExe},
};

const FormatEntry kJarFormat = {
    .name = "JAR",
    .types = TArcTypeSet{atJar, atJarExe},
    .makeWalker = &makeZipWalker,
    .methodText = &methodText,
    .volumeName = &volumeName,
    .makeExtractor = &make<TUnJar>,
    .windowExtractor = "UnJar1",
    .windowTypes = TArcTypeSet{atJar},
};

std::string zipVolumeName(const std::string& archiveFile, const ZipDirectoryInfo& info,
                          unsigned disk) {
  if (info.EndRecordPos >= 0 && disk == info.EndRecord.thisDisk) return archiveFile;
  std::string base = archiveFile;
  std::size_t slash = base.rfind('/'), dot = base.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
  char ext[16];
  std::snprintf(ext, sizeof ext, ".z%02u", disk + 1);
  return base + ext;
}

bool isEmptyZip(const std::string& path) {
  FileReader f(64);
  std::uint8_t rec[kEndRecordSize];
  if (!f.open(path) || !f.readExact(0, rec, sizeof rec)) return false;
  if (std::memcmp(rec, "PK\x05\x06", 4) != 0) return false;
  ZipEndRecord end;
  parseEndRecord(rec, end);
  return end.totalEntries == 0 && end.entriesThisDisk == 0 &&
         f.size() == kEndRecordSize + std::uint64_t(end.commentLength);
}

} // namespace quintex::archive
