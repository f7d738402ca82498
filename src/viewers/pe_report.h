#pragma once
// A text report of a Windows executable's (PE) headers: file header, optional header,
// section table, data directory, export directory with its functions, imports with their
// functions. Layout followed: Microsoft's "PE Format" (PE/COFF) description; PE32 and PE32+
// are told apart by the optional header's magic (0x10B, 0x20B).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quintex::viewers {

inline constexpr std::string_view kPeLoadFailed = "Failed to load file!";
inline constexpr std::string_view kPeNotPe = "The file is not a PE file!";
// The last line of a report stopped at kMaxReport bytes.
inline constexpr std::string_view kPeReportCut = "Report cut: too large";
inline constexpr std::uint64_t kMaxReport = 64ull << 20;

// Applied to every text taken from the file (section, DLL and function names, already
// decoded to UTF-8) and to the path in the first line; the command-line tool escapes TABs,
// line ends and backslashes with it. Null: the text is used as it is.
using PeTextFilter = std::string (*)(std::string_view utf8);

// The report's lines, without line ends, in UTF-8; names in the file are read as
// Windows-1252. A file that cannot be read (missing, unreadable, empty, not a regular file) gives
// the single line kPeLoadFailed, a file that is not a PE file the single line kPeNotPe.
std::vector<std::string> BuildPeReport(const std::string& path, PeTextFilter filter = nullptr);

// The same for bytes already in memory; `path` is only written into the first line.
std::vector<std::string> BuildPeReport(std::span<const std::uint8_t> image, const std::string& path,
                                       PeTextFilter filter = nullptr);

// True when `report` is one of the two single-line failures rather than a report.
bool isPeReportFailure(const std::vector<std::string>& report);

} // namespace quintex::viewers
