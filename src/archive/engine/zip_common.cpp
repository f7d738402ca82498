#include "archive/engine/zip_common.h"

#include <cstdio>
#include <sys/stat.h>

#include "platform/codepage.h"

namespace quintex::archive {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string slashes(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

std::string_view lastComponent(std::string_view s) {
  std::size_t p = s.rfind('/');
  return p == std::string_view::npos ? s : s.substr(p + 1);
}

std::string_view folderPart(std::string_view s) {
  std::size_t p = s.rfind('/');
  return p == std::string_view::npos ? std::string_view{} : s.substr(0, p + 1);
}

bool hasDot(std::string_view s) { return lastComponent(s).find('.') != std::string_view::npos; }

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

TZipCommon::TZipCommon() = default;
TZipCommon::~TZipCommon() = default;

void TZipCommon::setArchiveFile(const std::string& path) {
  state_ = ArchiveState{};
  volumeNumber_ = 0;
  detectionBytes_ = 0;
  if (path.empty() || !isRegularFile(path)) {
    archiveFile_.clear();
    return;
  }
  archiveFile_ = path;
  FileReader file(4096);  // small: detection reads little, and its reads are counted
  if (!file.open(path)) return;
  GetArcType(file);
  detectionBytes_ = file.bytesFetched();

  const TArcType t = state_.ArcType;
  if (!isValidArcType(t)) return;
  const bool arj = t == atArj || t == atArjExe;
  if (arj || t == atAce || t == atAceExe || t == atJar || t == atJarExe || t == atRar || t == atRarExe) {
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    int number = arj ? 1 : 0;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
      std::size_t end = path.size(), begin = end;
      while (begin > dot + 1 && path[begin - 1] >= '0' && path[begin - 1] <= '9') --begin;
      if (begin < end && end - begin <= 9) number = std::stoi(path.substr(begin));
    }
    volumeNumber_ = number;
  }
}

TArcType TZipCommon::GetArcType(FileReader& file) {
  DetectionContext ctx;
  ctx.archiveName = archiveFile_;
  ctx.driveQuery = DriveCheck;
  ctx.seedHeaderKeys = SeedHeaderKeys;
  ctx.reportError = [this](int code, const std::string& ext) { reportError(code, archiveFile_, ext); };
  return detectArchive(file, ctx, state_);
}

std::string TZipCommon::GetFileType(const std::string& name) const {
  if (TypeNameFunction) {
    std::string t = TypeNameFunction(name);
    if (!t.empty()) return t;
  }
  return defaultFileType(name);
}

std::string TZipCommon::FileAttrToString(std::uint32_t attr, char fill) const {
  const TArcType t = state_.ArcType;
  if (!isValidArcType(t)) return {};
  const bool unixHost = Record.HostSystem == 3 && (t == atAce || t == atAceExe || t == atRar || t == atRarExe);
  return attrToString(attr, fill, unixHost);
}

void TZipCommon::reportError(int code, const std::string& fileName, const std::string& extended) {
  if (cancel_) code = E_USERCANCEL;
  if (OnError) OnError(*this, fileName, extended, VolumeName, code);
}

void TZipCommon::raiseError(int code, const std::string& fileName, const std::string& extended) {
  reportError(code, fileName, extended);
  // Also after a cancel: the operation must not go on past an aborting error.
  throw EArchiveError(cancel_ ? int(E_USERCANCEL) : code);
}

bool TZipCommon::specEntryMatches(std::string& entry, const std::string& name) {
  if (entry.empty()) return false;
  const std::string e = slashes(entry);
  if (equalsNoCase(e, name)) return true;
  auto attempt = [&](const std::string& mask, const std::string& n) {
    if (RecurseDirs) {
      const bool maskHasFolder = mask.find('/') != std::string::npos;
      return maskMatches(mask, maskHasFolder ? std::string_view(n) : lastComponent(n));
    }
    return equalsNoCase(folderPart(mask), folderPart(n)) && maskMatches(mask, n);
  };
  if (attempt(e, name)) return true;
  std::string dottedName = hasDot(name) ? name : name + ".";
  if (!hasDot(e)) entry += '.';  // kept: the list holds the changed entry from now on
  return attempt(slashes(entry), dottedName);
}

bool TZipCommon::passesFilter(const std::string& name) {
  for (auto& entry : ExcludeSpec) {
    if (specEntryMatches(entry, name)) {
      if (OnExcludeFile) OnExcludeFile(*this, name);
      return false;
    }
  }
  for (auto& entry : FileSpec)
    if (specEntryMatches(entry, name)) return true;
  return false;
}

bool TZipCommon::passesLocalFilter(const std::string& name) {
  auto matches = [&](const std::string& entry) {
    if (entry.empty()) return false;
    const std::string e = slashes(entry);
    const bool addDot = e.find('.') != std::string::npos && name.find('.') == std::string::npos;
    return maskMatches(e, addDot ? name + "." : name);
  };
  bool passed = false;
  for (const auto& entry : FileSpec)
    if (matches(entry)) {
      passed = true;
      break;
    }
  if (!passed) return false;
  for (const auto& entry : ExcludeSpec)
    if (matches(entry)) {
      if (OnExcludeFile) OnExcludeFile(*this, name);
      return false;
    }
  return true;
}

std::string TZipCommon::translateText(std::string_view raw) const {
  return TranslateOemChar ? cp::cp437ToUtf8(raw) : cp::cp1252ToUtf8(raw);
}

std::string TZipCommon::translateName(std::string_view raw) const {
  return slashes(translateText(raw));
}

std::string TZipCommon::volumeFileName(unsigned disk) const {
  if (state_.EndRecordPos >= 0 && disk == state_.EndRecord.thisDisk) return archiveFile_;
  std::string base = archiveFile_;
  std::size_t slash = base.rfind('/'), dot = base.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
  char ext[16];
  std::snprintf(ext, sizeof ext, ".z%02u", disk + 1);
  return base + ext;
}

} // namespace quintex::archive
