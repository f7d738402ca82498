#include "archive/engine/formats/uue/uue.h"

#include "archive/engine/file_reader.h"
#include "archive/engine/formats/unix_common.h"
#include "archive/engine/formats/uue/uudecode.h"
#include "archive/engine/listing.h"
#include "archive/engine/reader.h"
#include "platform/ascii.h"
#include "platform/dos_time.h"

namespace quintex::archive {

namespace {

bool startsNoCase(std::string_view s, std::string_view p) { return ascii::startsWithNoCase(s, p); }

std::size_t findNoCase(std::string_view s, std::string_view p) {
  if (p.size() > s.size()) return std::string_view::npos;
  for (std::size_t i = 0; i + p.size() <= s.size(); ++i)
    if (ascii::startsWithNoCase(s.substr(i), p)) return i;
  return std::string_view::npos;
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The name of a "begin MODE NAME" line.
std::string beginName(std::string_view line) {
  std::string_view rest = line.substr(6); // "begin "
  const std::size_t sp = rest.find(' ');
  if (sp == std::string_view::npos) return {};
  rest.remove_prefix(sp + 1);
  return std::string(rest.substr(0, 255));
}

// The filename parameter of a Content-Disposition line.
std::string dispositionName(std::string_view line) {
  const std::size_t at = findNoCase(line, "filename=");
  if (at == std::string_view::npos) return {};
  std::string_view v = line.substr(at + 9);
  if (!v.empty() && v.front() == '"') {
    v.remove_prefix(1);
    const std::size_t q = v.find('"');
    v = v.substr(0, q);
  } else {
    const std::size_t end = v.find_first_of("; \t");
    v = v.substr(0, end);
  }
  return std::string(v.substr(0, 255));
}

} // namespace

std::vector<EncodedMember> scanEncodedFile(FileReader& file) {
  std::vector<EncodedMember> out;
  std::string head;
  file.appendAt(0, head, kEncodedScanBytes);
  bool base64Seen = false; // a Base64 transfer encoding not yet matched with a name
  std::string pendingName; // a part header's file name not yet matched
  std::uint64_t headerPos = 0;
  bool inHeader = false;
  for (std::size_t i = 0; i < head.size();) {
    std::size_t end = head.find('\n', i);
    const std::size_t next = end == std::string::npos ? head.size() : end + 1;
    if (end == std::string::npos) end = head.size();
    const std::string_view line = uuTrimLineEnd(std::string_view(head).substr(i, end - i));
    if (startsNoCase(line, "begin 6") || startsNoCase(line, "begin 7")) {
      std::string name = beginName(line);
      if (!name.empty()) out.push_back({std::move(name), i, false});
    } else if (trimBlanks(line).empty()) {
      inHeader = false;
      pendingName.clear();
    } else {
      if (!inHeader) headerPos = i;
      inHeader = true;
      if (startsNoCase(line, "Content-Transfer-Encoding:") &&
          ascii::equalsNoCase(trimBlanks(line.substr(26)), "base64")) {
        base64Seen = true;
      } else if (startsNoCase(line, "Content-Disposition:")) {
        pendingName = dispositionName(line);
      }
      if (base64Seen && !pendingName.empty()) {
        out.push_back({std::move(pendingName), headerPos, true});
        pendingName.clear();
        base64Seen = false;
      }
    }
    i = next;
  }
  return out;
}

namespace {

class EncodedDirectory final : public DirectoryWalker {
public:
  explicit EncodedDirectory(TArcReader& r) : r_(r) {}
  bool prepare() override {
    found_ = scanEncodedFile(r_.file());
    own_ = ownFileInfo(r_.ArchiveFile());
    return true;
  }
  bool next(MemberRecord& out) override {
    while (at_ < found_.size()) {
      const EncodedMember& e = found_[at_++];
      MemberRecord m;
      m.name = unixStoredName(r_, e.rawName);
      m.packedSize = m.unpackedSize = m.shownPackedSize = r_.file().size();
      m.dosDateTime = dos::unixToDosDateTime(own_.mtime);
      m.attributes = 32;
      m.internalAttr = 32;
      m.listedOffset = std::int64_t(e.linePos);
      m.headerPos = e.linePos;
      r_.fireReadFile(m.name);
      if (!r_.passesLocalFilter(m.name)) continue;
      out = std::move(m);
      return true;
    }
    return false;
  }

private:
  TArcReader& r_;
  std::vector<EncodedMember> found_;
  std::size_t at_ = 0;
  OwnFileInfo own_;
};

std::unique_ptr<DirectoryWalker> makeWalker(TArcReader& r) {
  return std::make_unique<EncodedDirectory>(r);
}

std::string noMethodText(std::uint32_t, std::uint16_t, bool) { return {}; }

std::unique_ptr<TCustomExtractor> makeUUDecode() { return std::make_unique<TUUDecode>(); }

} // namespace

const FormatEntry kUueFormat = {
    .name = "UUE",
    .types = TArcTypeSet{atUUE},
    .makeWalker = &makeWalker,
    .methodText = &noMethodText,
    .volumeName = nullptr,
    .makeExtractor = &makeUUDecode,
    .windowExtractor = "UUDecode1",
    .windowTypes = TArcTypeSet{atUUE},
};

const FormatEntry kBase64Format = {
    .name = "Base64",
    .types = TArcTypeSet{atB64},
    .makeWalker = &makeWalker,
    .methodText = &noMethodText,
    .volumeName = nullptr,
    .makeExtractor = nullptr,
    .windowExtractor = nullptr,
    .windowTypes = TArcTypeSet{},
};

} // namespace quintex::archive
