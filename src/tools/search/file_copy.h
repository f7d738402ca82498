#pragma once
// Copying one found file into the destination folder of the copy tool.
//
// The copy keeps the contents, the permission bits and the times (full precision). It is
// written to a temporary file in the destination folder and renamed into place, so a failed
// copy leaves no half file and an overwrite that fails keeps the old file. Without overwriting,
// an entry that appears meanwhile is never replaced; an existing destination that is a link is
// replaced, never written through; the source itself as destination fails untouched.
#include <functional>
#include <string>

namespace quintex::search {

// The text after the last "/" (":" and "\" are ordinary characters of a name here).
std::string fileNameOf(const std::string& path);

// Creates `folder` when it does not exist; only the last level, its parent must exist. True
// when the folder exists afterwards.
bool makeDestFolder(const std::string& folder);

// Copies `source` to `dest`; `overwrite` replaces an existing entry. `betweenBlocks` runs
// between blocks of a large file (window events). True on success.
bool copyFoundFile(const std::string& source, const std::string& dest, bool overwrite,
                   const std::function<void()>& betweenBlocks = {});

} // namespace quintex::search
