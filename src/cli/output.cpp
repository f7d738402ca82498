#include "output.h"

namespace quintex::cli {

std::string escapeField(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
    case '\t':
      out += "\\t";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\\':
      out += "\\\\";
      break;
    default:
      // Other control characters (ESC sequences in a member's name) must not reach the
      // terminal raw.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        static const char hex[] = "0123456789ABCDEF";
        out += "\\x";
        out += hex[static_cast<unsigned char>(c) >> 4];
        out += hex[c & 0xF];
      } else {
        out.push_back(c);
      }
    }
  }
  return out;
}

void printError(long code, std::string_view text, std::string_view fileName,
                std::string_view extended) {
  std::string line = "error\t" + std::to_string(code) + "\t" + escapeField(text) + "\t" +
                     escapeField(fileName) + "\t" + escapeField(extended) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace quintex::cli
