#include "cli/output.h"
#include "tools/pdftext/pdf_text.h"

#include <cstdio>
#include <span>
#include <string>
#include <unistd.h>

namespace quintex::cli {
namespace {

// Copies what the extraction wrote into `fd` (from its start) to standard output.
bool copyToStdout(int fd) {
  if (::lseek(fd, 0, SEEK_SET) < 0) return false;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return std::fflush(stdout) == 0;
    if (n < 0 ||
        std::fwrite(buf, 1, static_cast<std::size_t>(n), stdout) != static_cast<std::size_t>(n))
      return false;
  }
}

} // namespace

// quintex-tool pdftext PDF TXT: the text the dialog extracts; TXT "-" is standard output.
int runPdfText(std::span<char*> args) {
  if (args.size() != 2) {
    std::fputs("usage: quintex-tool pdftext PDF TXT\n", stderr);
    return kUsage;
  }
  const std::string pdf = args[0], txt = args[1];
  tools::PdfTextResult r;
  if (txt == "-") {
    // A stream that fails to inflate is cut back out of the output, which standard output
    // cannot do: the text collects in an unnamed temporary file first.
    std::FILE* tmp = std::tmpfile();
    if (!tmp) {
      std::fputs("Unable to create the output file!\n", stderr);
      return kFailed;
    }
    r = tools::extractPdfTextToFd(pdf, ::fileno(tmp));
    if (r.status == tools::PdfTextStatus::Ok && !copyToStdout(::fileno(tmp)))
      r = {tools::PdfTextStatus::WriteFailed, "-: cannot write to standard output"};
    std::fclose(tmp);
  } else {
    r = tools::extractPdfText(pdf, txt);
  }
  if (r.status == tools::PdfTextStatus::Ok) return kOk;
  std::fprintf(stderr, "%s\n", tools::pdfTextMessage(r).c_str());
  return kFailed;
}

} // namespace quintex::cli
