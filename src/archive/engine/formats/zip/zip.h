#pragma once
// The ZIP family (ZIP, self-extracting ZIP, spanned and multi-volume sets, JAR): everything the
// engine knows of it lives in this folder.
//   zip_records   the records and extra blocks (PKWARE APPNOTE 6.3)
//   zip_crypt     the traditional PKWARE cipher; zip_aes: WinZip AES through libcrypto
//   zip_walk      the one walk over member headers, for the listing and the extraction
//   zip_directory the directory reader's side of the walk
//   unzip         TUnZip / TUnJar, the extractors
//   zip_methods   the method table: method -> decoder stage and text
// The directory search that finds the central directory belongs to the type detection
// (detect.cpp), whose order decides the types.
#include <memory>
#include <string>

#include "archive/engine/formats/format.h"
#include "archive/engine/formats/zip/zip_records.h"

namespace quintex::archive {

// The format's entries for the registry: ZIP (with its self-extracting, spanned and
// multi-volume types) and JAR.
extern const FormatEntry kZipFormat;
extern const FormatEntry kJarFormat;

std::unique_ptr<DirectoryWalker> makeZipWalker(TArcReader& reader);

// Whether the file is a ZIP archive without members: its end record alone, with no entries,
// followed by nothing but its comment (type detection finds no header in it).
bool isEmptyZip(const std::string& path);

// File of the volume that holds `disk` of a multi-volume set: the archive itself for the disk
// of the end record, else the archive name with the extension ".zNN" (NN = disk + 1).
std::string zipVolumeName(const std::string& archiveFile, const ZipDirectoryInfo& info,
                          unsigned disk);

} // namespace quintex::archive
