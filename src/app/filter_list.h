#pragma once
// The file filters of ini/filefilter.txt: line 2N is entry N's pattern (comma-separated
// lower-case wildcard extensions), line 2N+1 its description; an odd last line is ignored.
#include <optional>
#include <string>
#include <vector>

namespace quintex {

// The lines of the filter file, or nullopt when it cannot be read.
std::optional<std::vector<std::string>> loadFilterList(const std::string& path);
// One text per entry: description + "(" + pattern + ")".
std::vector<std::string> filterComboTexts(const std::vector<std::string>& filterList);

} // namespace quintex
