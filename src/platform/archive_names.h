#pragma once
// The path names stored inside archives: "/" and "\" both separate folders there (on disk a
// "\" is an ordinary character and is never touched by these).
#include <string>
#include <string_view>

namespace quintex::names {

// Inline, since listings call them for every member.

// The name with every "\" made "/".
inline std::string withSlashes(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// After the last "/" (the whole name without one).
inline std::string_view lastComponent(std::string_view s) {
  const std::size_t p = s.rfind('/');
  return p == std::string_view::npos ? s : s.substr(p + 1);
}

// Up to and with the last "/" (empty without one).
inline std::string_view folderPart(std::string_view s) {
  const std::size_t p = s.rfind('/');
  return p == std::string_view::npos ? std::string_view{} : s.substr(0, p + 1);
}

// Whether the last component holds a ".".
inline bool hasDot(std::string_view s) {
  return lastComponent(s).find('.') != std::string_view::npos;
}

// The last component's extension without its dot, after the last "/" or "\"; empty when the
// component has no dot or ends with it.
inline std::string_view extension(std::string_view s) {
  std::size_t start = s.size();
  while (start > 0 && s[start - 1] != '/' && s[start - 1] != '\\') --start;
  const std::string_view last = s.substr(start);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == last.size()) return {};
  return last.substr(dot + 1);
}

} // namespace quintex::names
