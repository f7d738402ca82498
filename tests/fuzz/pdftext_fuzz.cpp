// The PDF text extraction's stream loop and scanner over arbitrary bytes: the loop over the
// whole input (its inflate, rewinds and positions), and the scanner over the input itself as if
// it were an inflated content stream.
#include "tools/pdftext/pdf_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class MemorySink : public quintex::tools::PdfTextSink {
public:
  void write(std::string_view text) override { out_.append(text); }
  std::uint64_t mark() const override { return out_.size(); }
  void rewind(std::uint64_t mark) override {
    if (mark > out_.size()) std::abort(); // a rewind may only go back
    out_.resize(mark);
  }

private:
  std::string out_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemorySink sink;
  // The progress comes once per stream and once per full block of inflated bytes: a cancel
  // after a few keeps a run short when a mutated stream inflates to megabytes, and
  // exercises the cancel path too.
  int calls = 0;
  quintex::tools::scanPdfStreams(std::span(data, size), sink,
                                 [&](std::uint64_t, std::uint64_t) { return ++calls <= 4; });
  quintex::tools::PdfTextScanner scanner;
  std::string out;
  scanner.feed(std::span(data, size), out);
  return 0;
}
