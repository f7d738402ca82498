#include "archive/engine/pe_strings.h"

#include <vector>

#include "platform/byte_view.h"

namespace quintex::archive {

namespace {

struct Section {
  std::uint32_t va, vsize, rawSize, rawPtr;
};

class PeImage {
public:
  explicit PeImage(FileReader& f) : f_(f) {}

  bool u16(std::uint64_t pos, std::uint32_t& v) {
    unsigned char b[2];
    if (!f_.readExact(pos, b, 2)) return false;
    v = le16(b);
    return true;
  }
  bool u32(std::uint64_t pos, std::uint32_t& v) {
    unsigned char b[4];
    if (!f_.readExact(pos, b, 4)) return false;
    v = le32(b);
    return true;
  }

  bool parse(std::uint32_t& resRva) {
    std::uint32_t lfanew, sig, nsec, optSize, magic;
    if (!u32(0x3C, lfanew) || !u32(lfanew, sig) || sig != 0x00004550) return false;
    const std::uint64_t coff = std::uint64_t(lfanew) + 4;
    if (!u16(coff + 2, nsec) || !u16(coff + 16, optSize)) return false;
    const std::uint64_t opt = coff + 20;
    if (!u16(opt, magic)) return false;
    std::uint64_t dirs;
    std::uint32_t count;
    if (magic == 0x10B) {
      dirs = opt + 96;
      if (!u32(opt + 92, count)) return false;
    } else if (magic == 0x20B) {
      dirs = opt + 112;
      if (!u32(opt + 108, count)) return false;
    } else {
      return false;
    }
    if (count < 3 || dirs + 24 > opt + optSize) return false;
    if (!u32(dirs + 16, resRva) || resRva == 0) return false;
    const std::uint64_t secTable = opt + optSize;
    for (std::uint32_t i = 0; i < nsec && i < 96; ++i) { // the format allows at most 96
      Section s{};
      std::uint64_t p = secTable + std::uint64_t(i) * 40;
      if (!u32(p + 8, s.vsize) || !u32(p + 12, s.va) || !u32(p + 16, s.rawSize) ||
          !u32(p + 20, s.rawPtr))
        return false;
      sections_.push_back(s);
    }
    return true;
  }

  // File offset of an RVA, with `len` bytes behind it inside the section's raw data.
  std::optional<std::uint64_t> toOffset(std::uint32_t rva, std::uint32_t len) const {
    for (const auto& s : sections_) {
      std::uint64_t span = std::max(s.vsize, s.rawSize);
      if (rva >= s.va && std::uint64_t(rva) - s.va < span) {
        std::uint64_t delta = std::uint64_t(rva) - s.va;
        if (delta + len > s.rawSize) return std::nullopt;
        std::uint64_t off = std::uint64_t(s.rawPtr) + delta;
        if (off + len > f_.size()) return std::nullopt;
        return off;
      }
    }
    return std::nullopt;
  }

  // Entry `id` (or the first entry when id < 0) of the resource directory at dirOffset;
  // returns its OffsetToData word.
  bool findEntry(std::uint64_t dirOffset, long id, std::uint32_t& target) {
    std::uint32_t named, ids;
    if (!u16(dirOffset + 12, named) || !u16(dirOffset + 14, ids)) return false;
    const std::uint32_t total = named + ids;
    for (std::uint32_t i = 0; i < total; ++i) {
      std::uint64_t e = dirOffset + 16 + std::uint64_t(i) * 8;
      std::uint32_t name, data;
      if (!u32(e, name) || !u32(e + 4, data)) return false;
      if (id < 0 || (!(name & 0x80000000u) && name == std::uint32_t(id))) {
        target = data;
        return true;
      }
    }
    return false;
  }

private:
  FileReader& f_;
  std::vector<Section> sections_;
};

} // namespace

bool PeStringBlock::load(FileReader& file, unsigned blockId) {
  for (auto& s : strings_) s.clear();
  PeImage pe(file);
  std::uint32_t resRva;
  if (!pe.parse(resRva)) return false;
  auto root = pe.toOffset(resRva, 16);
  if (!root) return false;
  std::uint32_t typeDir, nameDir, langEntry;
  // Three levels, each a subdirectory except the last (high bit set = subdirectory).
  if (!pe.findEntry(*root, 6, typeDir) || !(typeDir & 0x80000000u)) return false;
  std::uint64_t level2 = *root + (typeDir & 0x7FFFFFFFu);
  if (!pe.findEntry(level2, long(blockId), nameDir) || !(nameDir & 0x80000000u)) return false;
  std::uint64_t level3 = *root + (nameDir & 0x7FFFFFFFu);
  if (!pe.findEntry(level3, -1, langEntry) || (langEntry & 0x80000000u)) return false;
  std::uint32_t dataRva, dataSize;
  std::uint64_t entry = *root + langEntry;
  if (!pe.u32(entry, dataRva) || !pe.u32(entry + 4, dataSize)) return false;
  if (dataSize > 16 * (2 + 2 * 65535u)) return false;
  auto data = pe.toOffset(dataRva, dataSize);
  if (!data) return false;
  std::string raw;
  if (file.appendAt(*data, raw, dataSize) != dataSize) return false;
  const ByteView view({reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()});
  std::size_t p = 0;
  for (int i = 0; i < 16 && view.contains(p, 2); ++i) {
    const std::size_t len = *view.u16(p);
    p += 2;
    if (!view.contains(p, 2 * len)) break;
    std::string s;
    for (std::size_t k = 0; k < len; ++k) {
      const unsigned unit = *view.u16(p + 2 * k);
      s += unit < 0x80 ? char(unit) : '?';
    }
    strings_[i] = std::move(s);
    p += 2 * len;
  }
  return true;
}

std::string PeStringBlock::get(unsigned index, std::size_t maxChars) const {
  if (index >= 16) return {};
  return strings_[index].substr(0, maxChars);
}

} // namespace quintex::archive
