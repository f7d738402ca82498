#include "cmd_archive.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "archive/engine/formats/format.h"
#include "archive/engine/reader.h"
#include "output.h"

namespace quintex::cli {

using namespace quintex::archive;

namespace {

void printEngineError(TZipCommon&, const std::string& fileName, const std::string& extended,
                      const std::string&, int code) {
  printError(code, errorText(code), fileName, extended);
}

bool oneFileArgument(std::span<char*> args, const char* command) {
  if (args.size() == 1) return true;
  std::fprintf(stderr, "usage: quintex-tool %s FILE\n", command);
  return false;
}

// Appends one listing row in the columns of the archive view.
void appendRow(std::string& out, TArcReader& r, std::int64_t offset) {
  const TListingRecord& rec = r.Record;
  const std::string& name = rec.FileName;
  const std::size_t slash = name.rfind('/');
  const std::string_view folder =
      slash == std::string::npos ? std::string_view{} : std::string_view(name).substr(0, slash + 1);
  const std::string_view caption = slash == std::string::npos
                                       ? std::string_view(name)
                                       : std::string_view(name).substr(slash + 1);
  char num[96];
  out += escapeField(caption);
  out += '\t';
  out += escapeField(defaultFileType(name));
  std::snprintf(num, sizeof num, "\t%" PRIu64 "\t%" PRIu64 "\t%u%%\t", rec.PackedSize,
                rec.UnpackedSize, unsigned(rec.Ratio));
  out += num;
  out += escapeField(folder);
  out += '\t';
  out += formatListingDate(rec.FileDate);
  out += '\t';
  out += r.FileAttrToString(rec.ExternalAttr, '_');
  std::snprintf(num, sizeof num, " (%" PRIu32 ")\t%08" PRIX32 "\t%" PRId64 "\t%s\t",
                rec.ExternalAttr, rec.Crc, offset, rec.Encrypted ? "Yes" : "No");
  out += num;
  out += escapeField(rec.FileComment);
  out += '\t';
  out += escapeField(rec.MethodText);
  out += '\n';
}

} // namespace

int runDetect(std::span<char*> args) {
  if (!oneFileArgument(args, "detect")) return kUsage;
  TArcReader reader;
  reader.OnError = printEngineError;
  reader.setArchiveFile(args[0]);
  FileReader readable(16);
  if (reader.ArchiveFile().empty() || !readable.open(reader.ArchiveFile())) {
    std::puts("atNA -1 0");
    return kFailed;
  }
  std::printf("%s %" PRId64 " %u\n", std::string(arcTypeName(reader.ArcType())).c_str(),
              reader.HeaderStart(), unsigned(reader.ZipLayout()));
  return kOk;
}

int runList(std::span<char*> args) {
  if (!oneFileArgument(args, "list")) return kUsage;
  TArcReader reader;
  // The archive view's settings.
  reader.FileSpec = {"*.*"};
  reader.RecurseDirs = true;
  reader.ShowEmptyDirs = false;
  reader.TranslateOemChar = true;
  // Every engine error is printed; one that left nothing listed is the command's failure.
  int errors = 0;
  std::string lastError; // the same error twice in a row is printed once
  auto report = [&errors, &lastError](int code, const std::string& fileName,
                                      const std::string& extended) {
    ++errors;
    const std::string key = std::to_string(code) + '\t' + fileName + '\t' + extended;
    if (key == lastError) return;
    lastError = key;
    printError(code, errorText(code), fileName, extended);
  };
  reader.OnError = [&report](TZipCommon&, const std::string& fileName, const std::string& extended,
                             const std::string&, int code) { report(code, fileName, extended); };
  // A damaged end record is an error of its own; the local headers are walked all the same.
  reader.OnCorruptZipHeader = [&report, &reader](TZipCommon&, std::uint8_t, bool& cancel) {
    report(E_BADHEADER, reader.ArchiveFile(), "");
    cancel = false;
  };

  std::string out;
  int rows = 0;
  out.reserve(1 << 17);
  reader.OnRead = [&out, &rows](TArcReader& r, std::int64_t offset, int) {
    ++rows;
    appendRow(out, r, offset);
    if (out.size() >= (1 << 16)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  };

  reader.setArchiveFile(args[0]);
  if (!reader.ArchiveFile().empty()) {
    const TArcType type = reader.ArcType();
    if (!isValidArcType(type) || !findFormat(type)) {
      printError(E_INVALIDARC, errorText(E_INVALIDARC), reader.ArchiveFile(), arcTypeName(type));
      return kUnsupportedInput;
    }
  }
  const bool ok = reader.Activate();
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return ok && !(errors > 0 && rows == 0) ? kOk : kFailed;
}

} // namespace quintex::cli
