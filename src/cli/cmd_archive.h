#pragma once
// quintex-tool detect and list: the archive engine's type detection and directory reader.
#include <span>

namespace quintex::cli {

int runDetect(std::span<char*> args);
int runList(std::span<char*> args);

} // namespace quintex::cli
