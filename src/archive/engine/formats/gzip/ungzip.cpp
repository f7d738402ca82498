#include "archive/engine/formats/gzip/ungzip.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/engine/decoders/unlzw.h"
#include "archive/engine/formats/gzip/gzip.h"
#include "archive/engine/formats/tar/tar_header.h"
#include "archive/engine/formats/tar/untar.h"
#include "archive/engine/formats/unix_common.h"
#include "platform/ascii.h"
#include "platform/archive_names.h"
#include "platform/dos_time.h"

namespace quintex::archive {

namespace {

// The member's bytes and, after decoding, whether every gzip member passed its trailer.
class GzipSource final : public Source {
public:
  GzipSource(FileReader& file, std::uint64_t size, std::function<bool()> cancelled, bool lzw)
      : slice(file, 0, size, nullptr, std::move(cancelled)), lzw(lzw) {}
  std::size_t read(std::uint8_t* buf, std::size_t n) override { return slice.read(buf, n); }
  bool cancelled() const override { return slice.cancelled(); }

  SliceSource slice;
  bool lzw;
  bool passed = false;
};

void decodeGzipSource(Source& in, Sink& out, const DecodeParams&) {
  auto& g = static_cast<GzipSource&>(in);
  if (g.lzw) {
    g.passed = unlzw(g.slice, out) == 0;
  } else {
    const GunzipResult r = gunzip(g.slice, out);
    g.passed = r.ok;
    if (r.error != 0) throw MemberError{r.error};
  }
  out.flush();
}

class GzipData final : public MemberData {
public:
  GzipData(TUnGZip& x, FileReader& file, const GzipFileInfo& info, bool lzw)
      : x_(x), file_(file), info_(info), lzw_(lzw) {}
  std::unique_ptr<Source> open(const std::string& target, DecodeParams&) override {
    if (info_.gzip) {
      int error = 0;
      if (info_.header.flags & kGzFlagMultiPart)
        error = E_MULTIPARTGZIP;
      else if (info_.header.flags & kGzFlagEncrypted)
        error = E_PASSWORD;
      else if (info_.header.method != 8)
        error = E_UNSUPPORTEDMETHOD;
      if (error != 0) {
        x_.reportError(error, target);
        return nullptr;
      }
    }
    auto s = std::make_unique<GzipSource>(
        file_, file_.size(), [this] { return x_.GetCancel(); }, lzw_);
    source_ = s.get();
    return s;
  }
  bool passes(const TDecodeJob&, bool) override { return source_ && source_->passed; }

private:
  TUnGZip& x_;
  FileReader& file_;
  const GzipFileInfo& info_;
  bool lzw_;
  GzipSource* source_ = nullptr;
};

// Collects the start of the output and stops the decoder once it has enough.
class ProbeSink final : public Sink {
public:
  struct Full {};
  explicit ProbeSink(std::size_t want) : want_(want) {}
  std::size_t consume(const std::uint8_t* p, std::size_t n) override {
    bytes.append(reinterpret_cast<const char*>(p), std::min(n, want_ - bytes.size()));
    if (bytes.size() >= want_) throw Full{};
    return n;
  }
  std::string bytes;

private:
  std::size_t want_;
};

// Whether the output starts with a TAR header and goes on past it.
bool startsWithTar(FileReader& file, bool lzw) {
  SliceSource src(file, 0, file.size(), nullptr);
  ProbeSink probe(513);
  try {
    if (lzw)
      unlzw(src, probe);
    else
      gunzip(src, probe);
    probe.flush();
  } catch (const ProbeSink::Full&) {
  } catch (const MemberError&) {}
  return probe.bytes.size() > 512 &&
         tarChecksumHolds(reinterpret_cast<const std::uint8_t*>(probe.bytes.data()));
}

std::string tempRoot(const std::string& configured) {
  struct stat st {};
  if (!configured.empty() && ::stat(configured.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return configured;
  const char* t = std::getenv("TMPDIR");
  if (t && *t && ::stat(t, &st) == 0 && S_ISDIR(st.st_mode)) return t;
  return "/tmp";
}

// Writes the whole output into a new file; true when every member passed.
bool decodeTo(int fd, FileReader& file, bool lzw) {
  struct FdSink final : Sink {
    int fd;
    explicit FdSink(int f) : fd(f) {}
    std::size_t consume(const std::uint8_t* p, std::size_t n) override {
      std::size_t done = 0;
      while (done < n) {
        const ssize_t w = ::write(fd, p + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) throw MemberError{E_WRITE};
        done += std::size_t(w);
      }
      return n;
    }
  } sink(fd);
  SliceSource src(file, 0, file.size(), nullptr);
  try {
    bool ok;
    if (lzw) {
      ok = unlzw(src, sink) == 0;
    } else {
      ok = gunzip(src, sink).ok;
    }
    sink.flush();
    return ok;
  } catch (const MemberError&) {
    return false;
  }
}

} // namespace

std::string TUnGZip::outputName(const std::string& archiveFile, const std::string& name,
                                bool stored) {
  std::string out = stored ? name : withoutLastExtension(archiveFile);
  const std::string_view ext = names::extension(out);
  if (ascii::equalsNoCase(ext, "tgz")) {
    out.resize(out.size() - 3);
    out += "tar";
  } else if (stored && !ext.empty() && ascii::equalsNoCase(ext, names::extension(archiveFile))) {
    out.resize(out.size() - ext.size() - 1);
  }
  return out;
}

void TUnGZip::extractMembers() {
  GzipFileInfo info;
  if (!readGzipFileInfo(file(), info)) return;
  MemberRecord m = gzipMember(*this, info);
  const bool stored = info.gzip && (info.header.flags & kGzFlagName) && info.headerRead;
  // The filter sees the name the listing shows (a selection names that row).
  if (!passesLocalFilter(m.name)) return;
  m.name = outputName(ArchiveFile(), m.name, stored);
  // The file's date: the stored time, or the archive's own when none is stored.
  std::time_t when = info.gzip ? std::time_t(info.header.mtime) : 0;
  if (when == 0) when = ownFileInfo(ArchiveFile()).mtime;
  m.dosDateTime = dos::unixToDosDateTime(when);
  m.checkKind = CheckKind::None;
  m.unixMode = 0;

  const bool lzw = info.magic[0] == 0x1F && info.magic[1] == 0x9D;
  const bool decodable = info.gzip || lzw;
  startMembers(m.unpackedSize, m.dosDateTime);

  if (decodable && startsWithTar(file(), lzw)) {
    bool doUnTar = false;
    const std::string target = ExtractDir() + m.name;
    if (OnNestedTarFile)
      OnNestedTarFile(*this, target, doUnTar);
    else
      reportError(E_REQUIREDEVENT, target, "OnNestedTarFile");
    if (doUnTar && untarNested(m.name, lzw)) return;
  }

  DecodeParams params;
  params.packedSize = m.packedSize;
  params.unpackedSize = m.unpackedSize;
  GzipData data(*this, file(), info, lzw);
  extractMember(m, decodable ? &decodeGzipSource : nullptr, params, data);
}

bool TUnGZip::untarNested(const std::string& tarName, bool lzw) {
  std::string dir = tempRoot(TempDir);
  if (dir.back() != '/') dir += '/';
  std::string tmpl = dir + "quintex-untar-XXXXXX";
  if (!::mkdtemp(tmpl.data())) {
    reportError(E_FOPEN, tmpl);
    return false;
  }
  const std::string folder = tmpl + "/";
  std::string leaf(names::lastComponent(tarName));
  if (leaf.empty() || leaf == "." || leaf == "..") leaf = "nested.tar";
  const std::string tarPath = folder + leaf;
  const int fd =
      ::open(tarPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && decodeTo(fd, file(), lzw);
  if (fd >= 0) ::close(fd);
  if (ok) {
    TUnTar tar;
    tar.setArchiveFile(tarPath);
    tar.setExtractDir(ExtractDir());
    tar.UseStoredDirs = UseStoredDirs;
    tar.DateAttribute = DateAttribute;
    tar.ConfirmOverwrites = ConfirmOverwrites;
    tar.OverwriteMode = OverwriteMode;
    tar.RestoreFileAttr = RestoreFileAttr;
    tar.CreateStoredDirs = CreateStoredDirs;
    tar.FileSpec = {"*.*"};
    tar.ExcludeSpec = ExcludeSpec;
    tar.RecurseDirs = RecurseDirs;
    tar.TranslateOemChar = TranslateOemChar;
    tar.ProcessMessages = ProcessMessages;
    tar.OnError = [this](TZipCommon&, const std::string& f, const std::string& ext,
                         const std::string& vol, int code) {
      if (OnError) OnError(*this, f, ext, vol, code);
    };
    tar.OnBegin = [this](TCustomExtractor&, const std::string& f, int n, bool& extract) {
      if (OnBegin) OnBegin(*this, f, n, extract);
    };
    tar.OnEnd = [this](TCustomExtractor&, const std::string& f, bool pass) { fireEnd(f, pass); };
    if (OnFileExists)
      tar.OnFileExists = [this](TCustomExtractor&, const std::string& f, std::string& nn,
                                TOverwriteMode& mode) { OnFileExists(*this, f, nn, mode); };
    tar.OnProgress = [this, &tar](TCustomExtractor&, int a, int b) {
      if (OnProgress) OnProgress(*this, a, b);
      if (GetCancel()) tar.SetCancel(true);
    };
    written_ += tar.Extract();
  } else {
    reportError(E_WRITE, tarPath);
  }
  if (GzTarDeleteOptions == doFinal) {
    ::unlink(tarPath.c_str());
    ::rmdir(tmpl.c_str());
  }
  return ok;
}

} // namespace quintex::archive
