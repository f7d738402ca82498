#pragma once
// The output contract of every quintex-tool subcommand: UTF-8, LF line ends, TAB-separated
// values with TAB, CR, LF and backslash escaped, one standard-error line per engine error.
#include <cstdio>
#include <string>
#include <string_view>

namespace quintex::cli {

enum ExitCode : int { kOk = 0, kFailed = 1, kUsage = 2, kUnsupportedInput = 3 };

// `\t`, `\r`, `\n` and `\\` for the four characters that would break a TAB-separated line.
std::string escapeField(std::string_view value);

// error<TAB>code<TAB>text<TAB>file name<TAB>extended text, escaped, on standard error.
void printError(long code, std::string_view text, std::string_view fileName,
                std::string_view extended);

} // namespace quintex::cli
