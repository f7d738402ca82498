#pragma once
// The recently shown files, newest first, no two equal (compared exactly), at most six.
#include <functional>
#include <string>
#include <vector>

namespace quintex {

class HistoryList {
public:
  static constexpr int kMaxEntries = 6;

  const std::vector<std::string>& entries() const { return entries_; }
  // Moves `path` to the head, adding it when absent, and drops the seventh entry.
  void add(const std::string& path);
  // Reads Item0, Item1, ... through `get` and stops at the first empty value.
  void load(const std::function<std::string(const std::string& name)>& get);
  // Writes every entry as "Item<i>" and the empty text under the remaining names to Item5.
  void save(
      const std::function<void(const std::string& name, const std::string& value)>& put) const;
  void clear() { entries_.clear(); }

private:
  std::vector<std::string> entries_;
};

} // namespace quintex
