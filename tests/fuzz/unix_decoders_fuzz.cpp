// The decoders of the Unix formats over arbitrary bytes, every one on every input: UnLzw, the
// gzip container with our inflater, and the uuencode, xxencode and Base64 line decoders on the
// bytes taken as lines.
#include <cstdint>
#include <string_view>

#include "archive/engine/decoders/gunzip.h"
#include "archive/engine/decoders/unlzw.h"
#include "archive/engine/decoders/uu_lines.h"

using namespace quintex::archive;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    MemorySource src(data, size);
    MemorySink out(0);
    try {
      unlzw(src, out);
    } catch (const MemberError&) {}
  }
  {
    MemorySource src(data, size);
    MemorySink out(0);
    gunzip(src, out);
  }
  for (TUUAlgorithm a : {uaUUDecode, uaXXDecode, uaBase64}) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::uint8_t buf[128];
    Base64State st;
    while (!text.empty()) {
      const std::size_t lf = text.find('\n');
      const std::string_view line = uuTrimLineEnd(text.substr(0, lf));
      text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
      if (a == uaBase64) {
        if (line.size() > 160) continue;
        if (decodeBase64(line, buf, st) < 0) st = Base64State{};
      } else {
        decodeCountedLine(a, line, buf);
      }
    }
    finishBase64(buf, st);
  }
  return 0;
}
