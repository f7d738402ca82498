#pragma once
// Plain text out of a PDF file without reading its object structure: every stream body found
// between "stream" and "endstream" is inflated as zlib data, and a character-level scanner
// takes the string operands of the text objects (BT ... ET) out of the inflated bytes, turning
// TD moves and large kerning gaps into line breaks, tabs and blanks.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace quintex::tools {

// The scanner of one stream's inflated bytes. Output bytes 0x80-0xFE are written as the UTF-8
// of their Windows-1252 characters; line breaks are CR LF.
class PdfTextScanner {
public:
  PdfTextScanner() { reset(); }
  void reset();
  void feed(std::span<const std::uint8_t> bytes, std::string& out);

private:
  bool seen(char x, char y) const;
  // The unsigned decimal number that ends at history position p (read back over trailing
  // blanks, then digits and dots, never taking H[0]); -1 when there is none.
  double numberBefore(int p) const;
  void put(std::uint8_t byte, std::string& out) const;

  // H[i] of the history, H[0] the oldest of the 15 most recent bytes, H[14] the newest.
  std::uint8_t h(int i) const { return ring_[(next_ + 1 + i) & 15]; }

  std::uint8_t ring_[16]; // the history as a ring; the slot at next_ takes the next byte
  unsigned next_ = 0;
  bool inText_ = false;
  bool inString_ = false;
  bool escape_ = false;
};

// Where the scanned text goes. A stream whose inflate fails after some of its text was written
// is cut back to the mark taken when it began.
class PdfTextSink {
public:
  virtual ~PdfTextSink() = default;
  virtual void write(std::string_view text) = 0;
  virtual std::uint64_t mark() const = 0;
  virtual void rewind(std::uint64_t mark) = 0;
};

// Called now and then with the bytes of the PDF passed over so far; false cancels.
using PdfProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// The stream loop over a whole PDF held in memory. Returns false when cancelled.
bool scanPdfStreams(std::span<const std::uint8_t> pdf, PdfTextSink& sink,
                    const PdfProgress& progress = {});

enum class PdfTextStatus {
  Ok,
  OutputNotCreated, // "Unable to create the output file!"
  InputNotOpened,   // "Unable to open the input file!"
  SameFile,         // "The output file must not be the input file!"
  WriteFailed,      // the output could not be written or put in place; `detail` says why
  Cancelled,        // nothing written
};

struct PdfTextResult {
  PdfTextStatus status = PdfTextStatus::Ok;
  std::string detail;
};

// The message a status shows; empty for Ok and Cancelled.
std::string pdfTextMessage(const PdfTextResult& result);

// Extracts the text of `pdfPath` into `txtPath`. The text goes to a temporary file beside the
// output that replaces it only at the end, so a failure or cancel leaves any old file as it was.
PdfTextResult extractPdfText(const std::string& pdfPath, const std::string& txtPath,
                             const PdfProgress& progress = {});

// The same into an open file descriptor that supports seeking and truncation (the command line
// passes a temporary file and copies it to standard output).
PdfTextResult extractPdfTextToFd(const std::string& pdfPath, int fd,
                                 const PdfProgress& progress = {});

} // namespace quintex::tools
