#include "archive/engine/formats/uue/uudecode.h"

#include <cstdio>
#include <vector>

#include "archive/engine/file_reader.h"
#include "archive/engine/formats/unix_common.h"
#include "archive/engine/formats/uue/uue.h"
#include "platform/ascii.h"
#include "platform/dos_time.h"

namespace quintex::archive {

namespace {

// Lines of a file, read through the reader's buffer.
class LineReader {
public:
  LineReader(FileReader& f, std::uint64_t pos) : f_(&f), pos_(pos) {}
  void reset(FileReader& f, std::uint64_t pos) {
    f_ = &f;
    pos_ = pos;
    buf_.clear();
    at_ = 0;
  }
  // The next line without its end; false at the end of the file.
  bool next(std::string_view& line) {
    for (;;) {
      const std::size_t lf = buf_.find('\n', at_);
      if (lf != std::string::npos) {
        line = uuTrimLineEnd(std::string_view(buf_).substr(at_, lf - at_));
        at_ = lf + 1;
        return true;
      }
      buf_.erase(0, at_);
      at_ = 0;
      const std::size_t got = f_->appendAt(pos_, buf_, 65536);
      pos_ += got;
      if (got == 0) {
        if (buf_.empty()) return false;
        line = uuTrimLineEnd(std::string_view(buf_));
        at_ = buf_.size();
        return true;
      }
    }
  }

private:
  FileReader* f_;
  std::uint64_t pos_;
  std::string buf_;
  std::size_t at_ = 0;
};

bool isEndLine(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line == "end";
}

bool isBlank(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t') return false;
  return true;
}

} // namespace

// The member's text: decodes from the member's line to its end, across part files.
class UUData final : public MemberData {
public:
  UUData(TUUDecode& x, const EncodedMember& e) : x_(x), e_(e) {}

  std::unique_ptr<Source> open(const std::string& target, DecodeParams&) override {
    x_.fileName_ = target;
    return std::make_unique<Marker>(this);
  }
  bool passes(const TDecodeJob&, bool) override { return passed_; }

  // The decoder stage: the Source only carries this object to it.
  static void stage(Source& in, Sink& out, const DecodeParams&) {
    static_cast<Marker&>(in).data->decode(out);
  }

private:
  struct Marker final : Source {
    explicit Marker(UUData* d) : data(d) {}
    std::size_t read(std::uint8_t*, std::size_t) override { return 0; }
    UUData* data;
  };

  void decode(Sink& out) {
    LineReader lines(x_.file(), e_.linePos);
    std::string_view line;
    lines.next(line); // the "begin" line, or the part header's first line
    if (e_.base64) {
      decodeBase64Part(lines, out);
    } else {
      decodeCounted(lines, out);
    }
    out.flush();
  }

  void decodeBase64Part(LineReader& lines, Sink& out) {
    std::string_view line;
    // The rest of the part header, up to its blank line.
    while (lines.next(line) && !isBlank(line)) {}
    Base64State st;
    std::vector<std::uint8_t> buf;
    while (lines.next(line)) {
      if (isBlank(line) || line.substr(0, 2) == "--") break;
      buf.resize(line.size() * 3 / 4 + 3);
      const long n = decodeBase64(line, buf.data(), st);
      if (n < 0) return;
      out.put(buf.data(), std::size_t(n));
      if (x_.GetCancel()) return;
    }
    std::uint8_t tail[3];
    const int n = finishBase64(tail, st);
    if (n < 0) return;
    out.put(tail, std::size_t(n));
    passed_ = true;
  }

  void decodeCounted(LineReader& lines, Sink& out) {
    TUUAlgorithm a = x_.Algorithm == uaXXDecode ? uaXXDecode : uaUUDecode;
    bool first = true;
    std::uint8_t buf[64];
    std::string_view line;
    unsigned part = 1;
    FileReader partFile;
    for (;;) {
      while (lines.next(line)) {
        if (isEndLine(line)) {
          passed_ = true;
          return;
        }
        if (line.empty()) continue;
        if (first) {
          first = false;
          // A set whose first line is no uuencode line but an xxencode one is xxencoded.
          if (a == uaUUDecode && decodeCountedLine(uaUUDecode, line, buf) < 0 &&
              decodeCountedLine(uaXXDecode, line, buf) >= 0)
            a = uaXXDecode;
        }
        const int n = decodeCountedLine(a, line, buf);
        if (n < 0) return;
        out.put(buf, std::size_t(n));
        if (x_.GetCancel()) return;
      }
      // The part ended without "end": the set goes on in its next part file, if there is one.
      const std::string nextName = TUUDecode::nextPartName(x_.ArchiveFile(), ++part);
      if (nextName.empty() || !partFile.open(nextName)) return;
      lines.reset(partFile, 0);
      // Its data starts at its first line of the algorithm carrying bytes (behind a "begin"
      // line when it repeats one).
      bool found = false;
      while (lines.next(line)) {
        if (ascii::startsWithNoCase(line, "begin ")) continue;
        if (decodeCountedLine(a, line, buf) > 0) {
          found = true;
          break;
        }
      }
      if (!found) {
        x_.reportError(E_NOEOL, nextName);
        return;
      }
      out.put(buf, std::size_t(decodeCountedLine(a, line, buf)));
    }
  }

  TUUDecode& x_;
  const EncodedMember& e_;
  bool passed_ = false;
};

std::string TUUDecode::nextPartName(const std::string& archiveFile, unsigned part) {
  const std::size_t slash = archiveFile.rfind('/');
  const std::size_t dot = archiveFile.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  const std::string ext = archiveFile.substr(dot + 1);
  if (ext.empty() || ext.size() > 9) return {};
  for (char c : ext)
    if (c < '0' || c > '9') return {};
  // The part number is counted from the first part's own number.
  const unsigned long firstNumber = std::stoul(ext);
  char digits[24];
  std::snprintf(digits, sizeof digits, "%0*lu", int(ext.size()), firstNumber + part - 1);
  return archiveFile.substr(0, dot + 1) + digits;
}

void TUUDecode::extractMembers() {
  fileName_.clear();
  std::vector<EncodedMember> found = scanEncodedFile(file());
  const OwnFileInfo own = ownFileInfo(ArchiveFile());
  std::vector<std::pair<MemberRecord, EncodedMember>> members;
  for (EncodedMember& e : found) {
    if (e.base64 != (Algorithm == uaBase64)) continue;
    MemberRecord m;
    m.name = unixStoredName(*this, e.rawName);
    m.packedSize = m.unpackedSize = file().size();
    m.dosDateTime = dos::unixToDosDateTime(own.mtime);
    m.checkKind = CheckKind::None;
    m.headerPos = e.linePos;
    if (!passesLocalFilter(m.name)) continue;
    members.emplace_back(std::move(m), std::move(e));
  }
  std::uint64_t total = 0;
  for (auto& [m, e] : members) total += m.unpackedSize;
  startMembers(total, dos::unixToDosDateTime(own.mtime));
  for (auto& [m, e] : members) {
    if (GetCancel()) break;
    UUData data(*this, e);
    DecodeParams params;
    params.packedSize = params.unpackedSize = m.unpackedSize;
    extractMember(m, &UUData::stage, params, data);
  }
}

} // namespace quintex::archive
