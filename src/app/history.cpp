#include "history.h"

#include <algorithm>

namespace quintex {

void HistoryList::add(const std::string& path) {
  const auto it = std::find(entries_.begin(), entries_.end(), path);
  if (it != entries_.end()) entries_.erase(it);
  entries_.insert(entries_.begin(), path);
  if (entries_.size() > static_cast<std::size_t>(kMaxEntries)) entries_.resize(kMaxEntries);
}

void HistoryList::load(const std::function<std::string(const std::string&)>& get) {
  entries_.clear();
  for (int i = 0; i < kMaxEntries; ++i) {
    std::string value = get("Item" + std::to_string(i));
    if (value.empty()) break;
    entries_.push_back(std::move(value));
  }
}

void HistoryList::save(
    const std::function<void(const std::string&, const std::string&)>& put) const {
  for (int i = 0; i < kMaxEntries; ++i) {
    const auto n = static_cast<std::size_t>(i);
    put("Item" + std::to_string(i), n < entries_.size() ? entries_[n] : std::string());
  }
}

} // namespace quintex
