#pragma once
// The file name manager's rules: the parts of a name, the letter-case change and the extension
// replacement, and a rename that never replaces another file.
#include <functional>
#include <string>
#include <string_view>

namespace quintex::tools {

// A name split at its last dot: the extension keeps the dot ("archive.tar.gz": "archive.tar"
// and ".gz"). A dot that starts the name marks a hidden file and opens no extension (".bashrc"
// has none).
struct NameParts {
  std::string main;
  std::string extension;
};
NameParts splitName(std::string_view name);

enum class CaseMode { Capital = 1, Small = 2, FirstCapital = 3 };

// Upper- or lower-casing of a UTF-8 text; the dialog passes the system locale's mapping.
struct CaseMapper {
  std::function<std::string(std::string_view)> upper;
  std::function<std::string(std::string_view)> lower;
};

// The new name of a case change: the main name changed when `mainName` is set, the extension
// when `extension` is set; "1st letter capital" changes the main name only (its first character
// upper-cased, the rest lower-cased).
std::string caseChangedName(std::string_view name, bool mainName, bool extension, CaseMode mode,
                            const CaseMapper& mapper);

// The new name of an extension replacement: the main name, "." and the text.
std::string extensionReplacedName(std::string_view name, std::string_view text);

enum class RenameOutcome { Renamed, Unchanged, Failed };

// Renames folder/oldName to folder/newName without ever replacing an existing file: a new name
// holding "/" (or nothing) fails, an unchanged name succeeds without touching the file, and a
// name that differs only in letter case on a file system that ignores case still changes.
RenameOutcome renameWithoutReplacing(const std::string& folder, const std::string& oldName,
                                     const std::string& newName);

// Whether a name matches a pattern list of the filter combo ("*.htm;*.html"), without regard to
// letter case; "*.*" matches every name, one without a dot too.
bool matchesFilter(std::string_view name, std::string_view patterns);

} // namespace quintex::tools
