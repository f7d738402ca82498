#pragma once
#include <span>

namespace quintex::cli {

// quintex-tool hexdump SRC DST: the hex dump of SRC written to DST ("-": standard output).
int runHexDump(std::span<char*> args);

} // namespace quintex::cli
