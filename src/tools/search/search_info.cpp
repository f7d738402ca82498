/*
 * Turns the dialog's raw texts into search criteria and answers the questions that need only a
 * file name. makeSearchInfo normalises keywords and types once, and typeAdmits and nameMatches
 * then read that record without changing it. nameMatches leaves the AND/OR logic to
 * combineKeywords and supplies only the test for a single keyword.
 */
#include "search_info.h"

#include "platform/ascii.h"

#include <algorithm>

namespace quintex::search {

std::string trimmed(std::string_view text) {
  auto blank = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    // Compared as unsigned because the bytes of non-ASCII UTF-8 characters are 0x80 and up; as
    // negative chars they would count as blank and be cut off.
    return b <= 0x20 || b == 0x7F;
  };
  std::size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

SearchInfo makeSearchInfo(bool findInName, bool findInBody, bool caseSensitive, int andOr,
                          const std::array<std::string, 5>& keywords,
                          const std::array<std::string, 5>& fileTypes) {
  SearchInfo info;
  info.FindInName = findInName;
  info.FindInBody = findInBody;
  info.CaseSensitive = caseSensitive;
  info.AndOr = andOr;
  for (std::size_t i = 0; i < 5; ++i) {
    info.Keywords[i] = trimmed(keywords[i]);
    info.FileTypes[i] = ascii::lower(trimmed(fileTypes[i]));
  }
  info.AllTypes = std::all_of(info.FileTypes.begin(), info.FileTypes.end(),
                              [](const std::string& t) { return t.empty(); });
  info.NoKeyword = std::all_of(info.Keywords.begin(), info.Keywords.end(),
                               [](const std::string& k) { return k.empty(); });
  return info;
}

std::string extensionOf(std::string_view name) {
  const auto dot = name.rfind('.');
  // "a.tar.GZ" gives "gz"; a name ending in a dot gives an empty string, just like a name with no
  // dot.
  return dot == std::string_view::npos ? std::string() : ascii::lower(name.substr(dot + 1));
}

bool typeAdmits(const SearchInfo& info, std::string_view name) {
  if (info.AllTypes) return true;
  const std::string ext = extensionOf(name);
  // Once at least one type is set, a name without an extension cannot pass.
  if (ext.empty()) return false;
  return std::any_of(info.FileTypes.begin(), info.FileTypes.end(),
                     [&](const std::string& t) { return !t.empty() && t == ext; });
}

bool nameContains(std::string_view name, std::string_view keyword, bool caseSensitive) {
  if (caseSensitive) return name.find(keyword) != std::string_view::npos;
  return ascii::lower(name).find(ascii::lower(keyword)) != std::string::npos;
}

bool nameMatches(const SearchInfo& info, std::string_view name) {
  return combineKeywords(
      info, [&](const std::string& k) { return nameContains(name, k, info.CaseSensitive); });
}

} // namespace quintex::search
