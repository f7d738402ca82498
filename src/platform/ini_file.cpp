#include "ini_file.h"

#include "line_file.h"
#include "safe_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace quintex {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

} // namespace

std::optional<std::int32_t> parseInt32(const std::string& text) {
  const std::string t = trim(text);
  if (t.empty()) return std::nullopt;
  const char* begin = t.data();
  const char* end = t.data() + t.size();
  if (*begin == '+') ++begin;
  std::int32_t v = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, v);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  const auto text = readTextLines(path_);
  if (!text) return;
  std::string section;
  for (const auto& raw : *text) {
    Line line{raw, section, {}, false};
    const std::string t = trim(raw);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      section = lower(trim(std::string_view(t).substr(1, t.size() - 2)));
      line.section = section;
      line.header = true;
    } else if (!t.empty() && t.front() != ';' && t.find('=') != std::string::npos) {
      line.key = lower(trim(std::string_view(t).substr(0, t.find('='))));
    }
    lines_.push_back(std::move(line));
  }
}

std::vector<IniFile::Line>::const_iterator IniFile::find(const std::string& section,
                                                         const std::string& key) const {
  const std::string s = lower(section), k = lower(key);
  return std::find_if(lines_.begin(), lines_.end(),
                      [&](const Line& l) { return !l.header && l.section == s && l.key == k; });
}

std::vector<IniFile::Line>::iterator IniFile::find(const std::string& section,
                                                   const std::string& key) {
  const auto it = std::as_const(*this).find(section, key);
  return lines_.begin() + (it - lines_.cbegin());
}

std::optional<std::string> IniFile::value(const std::string& section,
                                          const std::string& key) const {
  const auto it = find(section, key);
  if (it == lines_.end() || key.empty()) return std::nullopt;
  std::string v = trim(std::string_view(it->text).substr(it->text.find('=') + 1));
  // Windows drops one pair of quotes around a value.
  if (v.size() >= 2 &&
      ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
    v = v.substr(1, v.size() - 2);
  return v;
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
  return value(section, key).value_or(fallback);
}

std::int32_t IniFile::readInteger(const std::string& section, const std::string& key,
                                  std::int32_t fallback) const {
  const auto v = value(section, key);
  if (!v) return fallback;
  return parseInt32(*v).value_or(fallback);
}

void IniFile::writeString(const std::string& section, const std::string& key,
                          const std::string& value) {
  const auto it = find(section, key);
  if (it != lines_.end()) {
    // The key keeps the spelling it has in the file.
    it->text = trim(std::string_view(it->text).substr(0, it->text.find('='))) + "=" + value;
    return;
  }
  const std::string text = key + "=" + value;
  const std::string s = lower(section);
  // After the last line of the section, or a new section at the end.
  auto insertAt = lines_.end();
  bool found = false;
  for (auto i = lines_.begin(); i != lines_.end(); ++i) {
    if (i->section == s) {
      found = true;
      if (i->header || !trim(i->text).empty()) insertAt = i + 1;
    }
  }
  if (!found) {
    lines_.push_back({"[" + section + "]", s, {}, true});
    insertAt = lines_.end();
  }
  lines_.insert(insertAt, Line{text, s, lower(key), false});
}

void IniFile::writeInteger(const std::string& section, const std::string& key, std::int32_t value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::save() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const auto& l : lines_) out.push_back(l.text);
  writeTextLines(path_, out);
}

} // namespace quintex
