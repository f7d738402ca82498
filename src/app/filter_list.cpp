#include "filter_list.h"

#include "platform/line_file.h"

namespace quintex {

std::optional<std::vector<std::string>> loadFilterList(const std::string& path) {
  return readTextLines(path);
}

std::vector<std::string> filterComboTexts(const std::vector<std::string>& filterList) {
  std::vector<std::string> texts;
  for (std::size_t n = 0; n < linePairCount(filterList); ++n)
    texts.push_back(filterList[2 * n + 1] + "(" + filterList[2 * n] + ")");
  return texts;
}

} // namespace quintex
