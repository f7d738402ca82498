// quintex-tool text [--utf8] FILE: the text the text view shows for FILE.
#include "cli/commands.h"
#include "cli/output.h"
#include "platform/safe_file.h"
#include "viewers/text_file.h"

#include <cstdio>
#include <string>

namespace quintex::cli {

int runText(std::span<char*> args) {
  bool utf8 = false;
  const char* file = nullptr;
  int files = 0;
  for (char* a : args) {
    if (std::string_view(a) == "--utf8") {
      utf8 = true;
    } else {
      file = a;
      ++files;
    }
  }
  if (files != 1) {
    std::fputs("usage: quintex-tool text [--utf8] FILE\n", stderr);
    return kUsage;
  }
  if (isSpecialFile(file)) {
    std::fprintf(stderr, "%s\n", notRegularFileMessage(file).c_str());
    return kFailed;
  }
  const auto content = utf8 ? readUtf8Lines(file, kNoLimit) : readTextFile(file, kNoLimit);
  if (!content) {
    std::fputs("Failed to open this file!\n", stderr);
    return kFailed;
  }
  const std::string out = utf16ToUtf8(content->text);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return kOk;
}

} // namespace quintex::cli
