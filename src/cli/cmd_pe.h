#pragma once
#include <span>

namespace quintex::cli {

// quintex-tool pe FILE: the PE report of FILE, one line per report line.
int runPeReport(std::span<char*> args);

} // namespace quintex::cli
