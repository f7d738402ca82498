// quintex-tool extract: the ZIP (and later every) extractor of the archive engine, with the
// settings the extraction dialog would give it and no prompt. One line per member that is not
// a directory: OK, FAILED or SKIPPED, a TAB, the target path.
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "archive/engine/detect.h"
#include "archive/engine/extract/extractor.h"
#include "archive/engine/formats/gzip/ungzip.h"
#include "output.h"

namespace quintex::cli {

using namespace quintex::archive;

namespace {

int usage() {
  std::fputs(
      "usage: quintex-tool extract [--password P]... [--flat] [--skip-existing] "
      "[--date file|sys|max] [--untar] FILE DESTDIR [MASK...]\n",
      stderr);
  return kUsage;
}

void line(const char* status, const std::string& target) {
  std::string out = status;
  out += '\t';
  out += escapeField(target);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
}

} // namespace

int runExtract(std::span<char*> args) {
  std::vector<std::string> passwords;
  bool flat = false, skipExisting = false;
  bool untar = false; // a TAR inside a gzip or compress file: its members, not the TAR
  TDateAttribute date = daFileDate;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string a = args[i];
    if (a == "--password") {
      if (++i == args.size()) return usage();
      passwords.push_back(args[i]);
    } else if (a == "--untar") {
      untar = true;
    } else if (a == "--flat") {
      flat = true;
    } else if (a == "--skip-existing") {
      skipExisting = true;
    } else if (a == "--date") {
      if (++i == args.size()) return usage();
      const std::string d = args[i];
      if (d == "file")
        date = daFileDate;
      else if (d == "sys")
        date = daSysDate;
      else if (d == "max")
        date = daMaxFileDate;
      else
        return usage();
    } else if (a == "--") {
      for (++i; i < args.size(); ++i) positional.push_back(args[i]);
    } else if (a.size() > 1 && a[0] == '-' && positional.empty()) {
      return usage();
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() < 2) return usage();
  const std::string& archive = positional[0];
  std::string dest = positional[1];

  struct stat st {};
  if (::stat(dest.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "%s...not found.\n", dest.c_str());
    return kUsage;
  }

  // The type decides the extractor: the detection runs first so that a file of no extractable
  // type is told apart before anything is set up.
  struct stat ast {};
  if (archive.empty() || ::stat(archive.c_str(), &ast) != 0 || !S_ISREG(ast.st_mode)) {
    printError(E_FILENOTFOUND, errorText(E_FILENOTFOUND), archive, "");
    return kFailed;
  }
  DetectionContext ctx;
  ctx.archiveName = archive;
  ctx.driveQuery = queryDrive;
  ctx.reportError = [&archive](int code, const std::string& ext) {
    printError(code, errorText(code), archive, ext);
  };
  const TArcType type = GetArcType(archive, ctx).ArcType;
  std::unique_ptr<TCustomExtractor> x = makeExtractor(type);
  if (!x) {
    std::fputs("Extract not supported for this filetype\n", stderr);
    return kUnsupportedInput;
  }

  bool anyFailed = false;
  int errors = 0, lines = 0;
  // Whether the member in hand has had an error line (a failed check then needs none).
  bool memberErrorTold = false;
  // A member that began and neither ended nor was skipped was refused on the way (a folder
  // in the target's place, a target that could not be created): it failed.
  std::string begun;
  auto settle = [&] {
    if (begun.empty()) return;
    line("FAILED", begun);
    ++lines;
    anyFailed = true;
    begun.clear();
  };
  x->OnError = [&](TZipCommon&, const std::string& f, const std::string& ext, const std::string&,
                   int code) {
    printError(code, errorText(code), f, ext);
    ++errors;
    memberErrorTold = true;
    // A refused name never reaches OnBegin: its line carries the stored name.
    if (code == E_INVALIDNAME) {
      settle();
      line("FAILED", f);
      ++lines;
      anyFailed = true;
    }
  };
  x->setArchiveFile(archive);
  x->setExtractDir(dest);
  x->UseStoredDirs = !flat;
  x->DateAttribute = date;
  x->ConfirmOverwrites = skipExisting;
  x->OverwriteMode = omOverwrite;
  x->Passwords = passwords;
  for (std::size_t i = 2; i < positional.size(); ++i) x->FileSpec.push_back(positional[i]);
  if (x->FileSpec.empty()) x->FileSpec.push_back("*.*");
  x->OnGetPassword = [](TCustomExtractor&, const std::string&, std::string&, ZipKeys&, ZipKeys&,
                        bool& tryAgain) {
    tryAgain = false; // no prompt
  };
  x->OnBegin = [&](TCustomExtractor&, const std::string& target, int, bool&) {
    settle();
    begun = target;
    memberErrorTold = false;
  };
  x->OnFileExists = [&](TCustomExtractor&, const std::string& target, std::string&,
                        TOverwriteMode& mode) {
    mode = omSkip;
    line("SKIPPED", target);
    ++lines;
    begun.clear();
  };
  x->OnEnd = [&](TCustomExtractor&, const std::string& target, bool pass) {
    begun.clear();
    line(pass ? "OK" : "FAILED", target);
    ++lines;
    if (!pass) {
      anyFailed = true;
      // A member that failed only its check says so as well.
      if (!memberErrorTold) printError(E_CRCERROR, errorText(E_CRCERROR), target, "");
    }
  };
  if (auto* gz = dynamic_cast<TUnGZip*>(x.get()); gz && untar)
    gz->OnNestedTarFile = [](TUnGZip&, const std::string&, bool& doUnTar) { doUnTar = true; };
  x->Extract();
  settle();
  std::fflush(stdout);
  // An engine error that left nothing extracted (an unreadable directory) is a failure too.
  return anyFailed || (errors > 0 && lines == 0) ? kFailed : kOk;
}

} // namespace quintex::cli
