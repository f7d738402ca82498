// On-disk layout read here (all little-endian; offsets from the start of each structure):
//   DOS header: "MZ" at 0, 32-bit offset of the NT headers at 0x3C.
//   NT headers: "PE\0\0", then the 20-byte file header (Machine 0, NumberOfSections 2,
//     TimeDateStamp 4, PointerToSymbolTable 8, NumberOfSymbols 12, SizeOfOptionalHeader 16,
//     Characteristics 18), then the optional header: PE32 (magic 0x10B) 224 bytes with the
//     32-bit ImageBase at 28 and the 16-entry data directory at 96; PE32+ (magic 0x20B)
//     240 bytes with a 64-bit ImageBase at 24, no BaseOfData and the directory at 112.
//   Section headers (40 bytes) follow the optional header (SizeOfOptionalHeader bytes).
//   Export directory (40 bytes), import descriptors (20 bytes, ended by a zero FirstThunk),
//   thunks (32-bit in PE32, 64-bit in PE32+, the top bit marking an import by ordinal),
//   hint/name entries (16-bit hint, then the name).
// Source: Microsoft's "PE Format" documentation. Every read goes through ByteView.
#include "viewers/pe_report.h"

#include "platform/codepage.h"
#include "platform/byte_view.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace quintex::viewers {
namespace {

const std::string kDashes(89, '-');

constexpr std::uint16_t kMagicPe32Plus = 0x20B;
constexpr std::uint64_t kPe32HeaderSize = 224;
constexpr std::uint64_t kPe32PlusHeaderSize = 240;
constexpr std::uint64_t kMaxName = 4096;

// Upper-case hex with at least `width` digits; a wider value keeps all of its digits.
std::string hex(std::uint64_t v, int width) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*" PRIX64, width, v);
  return buf;
}
std::string hex4(std::uint64_t v) { return hex(v, 4); }
std::string hex8(std::uint64_t v) { return hex(v, 8); }

struct Section {
  std::string_view name;
  std::uint32_t virtualAddress, virtualSize, rawOffset, rawSize, characteristics;
};

class ReportBuilder {
public:
  ReportBuilder(ByteView view, PeTextFilter filter) : v_(view), filter_(filter) {}

  std::vector<std::string> build(const std::string& path);

private:
  // The file position of an RVA: through the first section (in table order) whose raw data
  // span holds it. The spans are kept as disjoint pieces, each owned by that first section,
  // so a lookup is a binary search however many sections overlap.
  std::optional<std::uint64_t> map(std::uint64_t rva) const {
    auto it = pieces_.upper_bound(rva);
    if (it == pieces_.begin()) return std::nullopt;
    --it;
    if (rva >= it->second.end) return std::nullopt;
    const Section& s = sections_[it->second.section];
    return rva - s.virtualAddress + s.rawOffset;
  }
  void addSpan(std::size_t section);

  std::string text(std::string_view bytes) const {
    std::string utf8 = cp::cp1252ToUtf8(bytes);
    return filter_ ? filter_(utf8) : utf8;
  }
  // The zero-ended name at a file position; empty when the position is outside the file.
  // A name longer than any real one is cut: a crafted file could repeat megabytes of it.
  std::string textAt(std::uint64_t pos) const { return text(v_.cstring(pos, kMaxName)); }
  std::string textAtRva(std::uint64_t rva) const {
    const auto pos = map(rva);
    return pos ? textAt(*pos) : std::string();
  }

  std::uint32_t d32(std::uint64_t off) const { return v_.u32(off).value_or(0); }
  std::uint16_t d16(std::uint64_t off) const { return v_.u16(off).value_or(0); }

  // The report stops at kMaxReport bytes: tables that point at each other can make its size
  // grow with the square of the file's.
  void add(std::string line) {
    reportBytes_ += line.size() + 1;
    if (reportBytes_ > kMaxReport) throw ReportCut{};
    lines_.push_back(std::move(line));
  }
  void heading(const char* lead, const char* title) {
    add(lead);
    add(title);
    add(kDashes);
  }

  void fileHeader(std::uint64_t fh);
  void optionalHeader(std::uint64_t oh, bool plus);
  void sectionTable(std::uint64_t first, std::uint16_t count);
  void dataDirectory(std::uint64_t dir);
  void exports(std::uint64_t dir);
  void exportFunctions(std::uint64_t ed);
  void imports(std::uint64_t dir, bool plus);
  void thunks(std::uint32_t rva, bool plus);

  struct Piece {
    std::uint64_t end;
    std::size_t section;
  };
  struct ReportCut {};

  ByteView v_;
  PeTextFilter filter_;
  std::vector<Section> sections_;
  std::map<std::uint64_t, Piece> pieces_;          // start -> piece of the first section there
  std::map<std::uint64_t, std::uint64_t> covered_; // start -> end, merged union of the spans
  std::vector<std::string> lines_;
  std::uint64_t reportBytes_ = 0;
};

// Adds the parts of a section's span that no earlier section holds. The union of the spans is
// kept merged, so each insertion visits a covered range once before it merges away.
void ReportBuilder::addSpan(std::size_t index) {
  const Section& s = sections_[index];
  std::uint64_t a = s.virtualAddress;
  const std::uint64_t b = std::uint64_t{s.virtualAddress} + s.rawSize;
  if (a >= b) return;
  auto it = covered_.upper_bound(a);
  if (it != covered_.begin() && std::prev(it)->second >= a) --it;
  std::uint64_t lo = a, hi = b;
  while (it != covered_.end() && it->first <= b) {
    if (a < it->first) pieces_[a] = Piece{it->first, index};
    a = std::max(a, it->second);
    lo = std::min(lo, it->first);
    hi = std::max(hi, it->second);
    it = covered_.erase(it);
  }
  if (a < b) pieces_[a] = Piece{b, index};
  covered_[lo] = hi;
}

std::vector<std::string> ReportBuilder::build(const std::string& path) {
  if (v_.size() == 0) return {std::string(kPeLoadFailed)};
  const auto notPe = [] { return std::vector<std::string>{std::string(kPeNotPe)}; };
  if (v_.cstring(0, 2) != "MZ") return notPe();
  const auto lfanew = v_.u32(0x3C);
  if (!lfanew) return notPe();
  const auto sig = v_.bytes(*lfanew, 4);
  if (sig.size() != 4 || sig[0] != 'P' || sig[1] != 'E' || sig[2] != 0 || sig[3] != 0)
    return notPe();
  const std::uint64_t fh = *lfanew + 4ull;
  const std::uint64_t oh = fh + 20;
  // A header cut short by the end of the file leaves nothing to report either.
  const auto magic = v_.u16(oh);
  if (!magic) return notPe();
  const bool plus = *magic == kMagicPe32Plus;
  if (!v_.contains(oh, plus ? kPe32PlusHeaderSize : kPe32HeaderSize)) return notPe();

  try {
    add("PE FORMAT FILE INFOMATION OF " + (filter_ ? filter_(path) : path));
    add(kDashes);
    fileHeader(fh);
    optionalHeader(oh, plus);
    sectionTable(oh + d16(fh + 16), d16(fh + 2));
    const std::uint64_t dir = oh + (plus ? 112 : 96);
    dataDirectory(dir);
    exports(dir);
    imports(dir + 8, plus);
  } catch (const ReportCut&) {
    lines_.push_back(std::string(kPeReportCut));
  }
  return std::move(lines_);
}

void ReportBuilder::fileHeader(std::uint64_t fh) {
  heading(" ", "FileHeaderInfo");
  add("Machine:             \t" + hex4(d16(fh)));
  add("NumberOfSections:    \t" + hex4(d16(fh + 2)));
  add("TimeDateStamp:       \t" + hex8(d32(fh + 4)));
  add("PointerToSymbolTable:\t" + hex8(d32(fh + 8)));
  add("NumberOfSymbols:     \t" + hex8(d32(fh + 12)));
  add("SizeOfOptionalHeader:\t" + hex4(d16(fh + 16)));
  add("Characteristics:     \t" + hex4(d16(fh + 18)));
}

void ReportBuilder::optionalHeader(std::uint64_t oh, bool plus) {
  heading("  ", "OptionHeaderInfo");
  add("AddressOfEntryPoint:\t" + hex8(d32(oh + 16)));
  add("ImageBase:          \t" + hex8(plus ? v_.u64(oh + 24).value_or(0) : d32(oh + 28)));
  add("BaseOfCode:         \t" + hex8(d32(oh + 20)));
  add("BaseOfData:         \t" + hex8(plus ? 0 : d32(oh + 24)));
  add("SizeOfImage:        \t" + hex8(d32(oh + 56)));
  add("SizeOfHeaders:      \t" + hex8(d32(oh + 60)));
  add("SectionAlignment:   \t" + hex8(d32(oh + 32)));
  add("FileAlignment:      \t" + hex8(d32(oh + 36)));
  add("Subsystem:          \t" + hex8(d16(oh + 68)));
  add("CheckSum:           \t" + hex4(d32(oh + 64)));
  add("DllCharacteristics: \t" + hex4(d16(oh + 70)));
}

void ReportBuilder::sectionTable(std::uint64_t first, std::uint16_t count) {
  heading(" ", "Section Table");
  add("Name    \tVAddress\tVSize   \tROffset \tRSize   \tFlags\t");
  // Only headers that lie wholly in the file count, for the table and for mapping RVAs.
  for (std::uint64_t i = 0, pos = first; i < count && v_.contains(pos, 40); ++i, pos += 40) {
    Section s;
    s.name = v_.cstring(pos, 8);
    s.virtualSize = d32(pos + 8);
    s.virtualAddress = d32(pos + 12);
    s.rawSize = d32(pos + 16);
    s.rawOffset = d32(pos + 20);
    s.characteristics = d32(pos + 36);
    sections_.push_back(s);
    addSpan(sections_.size() - 1);
    add(text(s.name) + "\t\t" + hex8(s.virtualAddress) + "\t" + hex8(s.virtualSize) + "\t" +
        hex8(s.rawOffset) + "\t" + hex8(s.rawSize) + "\t" + hex8(s.characteristics) + "\t");
  }
}

void ReportBuilder::dataDirectory(std::uint64_t dir) {
  heading(" ", "Data Directory");
  add("Name\tExpTable\tImpTable\tResource\tException\tSecurity\tRelotion\tDebug\t\tCopyright\t"
      "Globalptr\tTlsTable\tLoadconfig\tBoundImport\tIAT\t\tDelayImport\tCOM\t\tNoUse\t");
  std::string rvas = "RVA\t", sizes = "Size\t";
  for (int i = 0; i < 16; ++i) {
    rvas += hex8(d32(dir + 8 * i)) + "\t";
    sizes += hex8(d32(dir + 8 * i + 4)) + "\t";
  }
  add(std::move(rvas));
  add(std::move(sizes));
}

void ReportBuilder::exports(std::uint64_t dir) {
  const std::uint32_t rva = d32(dir);
  const auto ed = rva ? map(rva) : std::nullopt;
  if (!ed || !v_.contains(*ed, 40)) {
    heading(" ", "Can't get Export Directory!");
    return;
  }
  heading(" ", "Export Dir Table");
  add("Characteristics:      \t" + hex8(d32(*ed)));
  add("TimeDateStamp:        \t" + hex8(d32(*ed + 4)));
  add("Base:                 \t" + hex8(d32(*ed + 16)));
  add("Name:                 \t" + hex8(d32(*ed + 12)));
  add("NumberOfFunctions:    \t" + hex8(d32(*ed + 20)));
  add("NumberOfNames:        \t" + hex8(d32(*ed + 24)));
  add("AddressOfFunctions:   \t" + hex8(d32(*ed + 28)));
  add("AddressOfNames:       \t" + hex8(d32(*ed + 32)));
  add("AddressOfNameOrdinals:\t" + hex8(d32(*ed + 36)));
  add("DllName:              \t" + textAtRva(d32(*ed + 12)));
  exportFunctions(*ed);
}

void ReportBuilder::exportFunctions(std::uint64_t ed) {
  const auto functions = map(d32(ed + 28));
  if (!functions) return;
  const std::uint32_t base = d32(ed + 16);
  const std::uint32_t count = d32(ed + 20);

  // Slot -> first name-table entry naming it. Ordinal-table entries are 16-bit, so slots
  // past 65535 have no name. Built once, so a table of n names costs n steps, not n per slot.
  constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::uint32_t> firstName;
  const std::uint32_t nameCount = d32(ed + 24);
  const auto names = map(d32(ed + 32));
  const auto ordinals = map(d32(ed + 36));
  if (nameCount && names && ordinals) {
    firstName.assign(std::min<std::uint32_t>(count, 65536), kNone);
    for (std::uint32_t j = 0; j < nameCount; ++j) {
      const auto ord = v_.u16(*ordinals + 2ull * j);
      if (!ord || !v_.contains(*names + 4ull * j, 4)) break;
      if (*ord < firstName.size() && firstName[*ord] == kNone) firstName[*ord] = j;
    }
  }

  heading(" ", "Export Functions Table");
  add("Ordinal \tRVA     \tFunctionName");
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto rva = v_.u32(*functions + 4ull * i);
    if (!rva) break; // the table runs past the end of the file
    if (*rva == 0) {
      add("");
      continue;
    }
    std::string name = "-";
    if (i < firstName.size() && firstName[i] != kNone)
      name = textAtRva(d32(*names + 4ull * firstName[i]));
    add(hex4(static_cast<std::uint32_t>(base + i)) + "    \t" + hex8(*rva) + "\t" + name + "\t");
  }
}

void ReportBuilder::imports(std::uint64_t dir, bool plus) {
  const std::uint32_t rva = d32(dir);
  const auto first = rva ? map(rva) : std::nullopt;
  if (!first || !v_.contains(*first, 20)) {
    heading(" ", "Can't get ImportDesc!");
    return;
  }
  heading(" ", "Import Table");
  for (std::uint64_t pos = *first; v_.contains(pos, 20); pos += 20) {
    const std::uint32_t originalFirstThunk = d32(pos), timeStamp = d32(pos + 4),
                        forwarderChain = d32(pos + 8), name = d32(pos + 12),
                        firstThunk = d32(pos + 16);
    if (firstThunk == 0) break;
    add("DllName     \tFirstThunk\tTimeStamp\tForwardChin\tName    \tFirstThunk");
    add(textAtRva(name) + "\t" + hex8(originalFirstThunk) + "\t" + hex8(timeStamp) + "\t" +
        hex8(forwarderChain) + "\t" + hex8(name) + "\t" + hex8(firstThunk) + "\t");
    add(" ");
    thunks(originalFirstThunk ? originalFirstThunk : firstThunk, plus);
    add(" ");
  }
}

void ReportBuilder::thunks(std::uint32_t rva, bool plus) {
  const auto first = map(rva);
  if (!first) return;
  add("\tThunkRVA\tThunkValue\tHint\tFunctionName\t");
  const unsigned width = plus ? 8 : 4;
  for (std::uint64_t pos = *first;; pos += width, rva += width) {
    std::optional<std::uint64_t> value;
    if (plus)
      value = v_.u64(pos);
    else if (const auto v32 = v_.u32(pos))
      value = *v32;
    if (!value || *value == 0) break;
    const std::uint64_t v = *value;
    std::string hint = "-", function;
    // PE32+ marks an ordinal import by bit 63; in PE32 only a value whose upper half is
    // exactly 0x8000 counts as one.
    if (plus ? (v >> 63) != 0 : (v >> 16) == 0x8000) {
      function = "Ord:" + hex8(v & 0xFFFF);
    } else if (const auto entry = map(v); entry && v_.contains(*entry, 2)) {
      hint = hex4(d16(*entry));
      function = textAt(*entry + 2);
    } else {
      function = "MemAddr:" + hex8(v);
    }
    std::string line = "\t";
    line += hex8(rva);
    line += '\t';
    line += hex8(v);
    line += '\t';
    line += hint;
    line += '\t';
    line += function;
    line += '\t';
    add(std::move(line));
  }
}

// The file's bytes, read (not mapped: a file shortened by another program while mapped would
// kill the process on the next access). Only a regular file is read; the open does not wait
// for a pipe's writer.
std::optional<std::vector<std::uint8_t>> readWhole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> out;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n =
          ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    // A file that shrank meanwhile is reported on what could be read.
    bytes.resize(got);
    if (got > 0) out = std::move(bytes);
  }
  ::close(fd);
  return out;
}

} // namespace

std::vector<std::string> BuildPeReport(std::span<const std::uint8_t> image, const std::string& path,
                                       PeTextFilter filter) {
  return ReportBuilder(ByteView(image), filter).build(path);
}

std::vector<std::string> BuildPeReport(const std::string& path, PeTextFilter filter) {
  const auto bytes = readWhole(path);
  if (!bytes) return {std::string(kPeLoadFailed)};
  return BuildPeReport(std::span<const std::uint8_t>(*bytes), path, filter);
}

bool isPeReportFailure(const std::vector<std::string>& report) {
  return report.size() == 1 && (report[0] == kPeLoadFailed || report[0] == kPeNotPe);
}

} // namespace quintex::viewers
