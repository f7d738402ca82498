#pragma once
// The criteria of one file search and the rules that need no file contents: trimming the
// keywords and types, the type filter by extension, and the match in file names.
#include <array>
#include <string>
#include <string_view>

namespace quintex::search {

struct SearchInfo {
  bool FindInName = true;
  bool FindInBody = false;
  bool CaseSensitive = false;
  int AndOr = 0;                        // 0 AND, 1 OR
  std::array<std::string, 5> Keywords;  // UTF-8, trimmed
  std::array<std::string, 5> FileTypes; // trimmed, A-Z lower-cased
  bool AllTypes = true;
  bool NoKeyword = true;
};

// Builds the criteria from the dialog's texts (UTF-8), trimming and lower-casing as the search
// wants them and deriving AllTypes and NoKeyword.
SearchInfo makeSearchInfo(bool findInName, bool findInBody, bool caseSensitive, int andOr,
                          const std::array<std::string, 5>& keywords,
                          const std::array<std::string, 5>& fileTypes);

// Leading and trailing blanks and control characters removed.
std::string trimmed(std::string_view text);

// The extension of a file name: from its last dot, without the dot, A-Z lower-cased; empty
// when the name has no dot.
std::string extensionOf(std::string_view name);
// Whether a file name passes the type filter of `info`.
bool typeAdmits(const SearchInfo& info, std::string_view name);

// Combines the non-empty keywords 1-5 by AND or OR, asking `found` for each in order and
// stopping once the outcome is known. With no non-empty keyword AND holds and OR does not.
template <class Found>
bool combineKeywords(const SearchInfo& info, Found&& found) {
  for (const std::string& k : info.Keywords) {
    if (k.empty()) continue;
    const bool hit = found(k);
    if (info.AndOr == 0 && !hit) return false;
    if (info.AndOr != 0 && hit) return true;
  }
  return info.AndOr == 0;
}

// The keyword as a substring of the name; without case sensitivity A-Z fold, nothing else.
bool nameContains(std::string_view name, std::string_view keyword, bool caseSensitive);
// The name match of one file name under `info`'s keywords.
bool nameMatches(const SearchInfo& info, std::string_view name);

} // namespace quintex::search
