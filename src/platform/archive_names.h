#pragma once
// The path names stored inside archives: "/" and "\" both separate folders there (on disk a
// "\" is an ordinary character and is never touched by these).
#include <string>
#include <string_view>

namespace quintex::names {

// The name with every "\" made "/".
std::string withSlashes(std::string s);
// After the last "/" (the whole name without one).
std::string_view lastComponent(std::string_view s);
// Up to and with the last "/" (empty without one).
std::string_view folderPart(std::string_view s);
// Whether the last component holds a ".".
bool hasDot(std::string_view s);
// The last component's extension without its dot, after the last "/" or "\"; empty when the
// component has no dot or ends with it.
std::string_view extension(std::string_view s);

} // namespace quintex::names
