#include "platform/archive_names.h"

namespace quintex::names {

std::string withSlashes(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

std::string_view lastComponent(std::string_view s) {
  const std::size_t p = s.rfind('/');
  return p == std::string_view::npos ? s : s.substr(p + 1);
}

std::string_view folderPart(std::string_view s) {
  const std::size_t p = s.rfind('/');
  return p == std::string_view::npos ? std::string_view{} : s.substr(0, p + 1);
}

bool hasDot(std::string_view s) { return lastComponent(s).find('.') != std::string_view::npos; }

std::string_view extension(std::string_view s) {
  const std::size_t slash = s.find_last_of("/\\");
  const std::string_view last = slash == std::string_view::npos ? s : s.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == last.size()) return {};
  return last.substr(dot + 1);
}

} // namespace quintex::names
