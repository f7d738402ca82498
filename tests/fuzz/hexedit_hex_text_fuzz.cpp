// Clipboard text: any input parses or is refused without harm; what parses had an even number
// of digits and round-trips through the copy form.
#include "viewers/hexedit/hex_text.h"

#include <cctype>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = quintex::hexedit::parseHexText(text);
  if (parsed) {
    std::size_t digits = 0;
    for (unsigned char c : text) digits += std::isxdigit(c) ? 1 : 0;
    if (digits != parsed->size() * 2) std::abort();
    const auto again =
        quintex::hexedit::parseHexText(quintex::hexedit::toHexText(parsed->data(), parsed->size()));
    if (!again || *again != *parsed) std::abort();
  }
  const std::string copied = quintex::hexedit::toHexText(data, size);
  const auto back = quintex::hexedit::parseHexText(copied);
  if (!back || back->size() != size || !std::equal(back->begin(), back->end(), data)) std::abort();
  return 0;
}
