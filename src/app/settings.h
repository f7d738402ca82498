#pragma once
// The start-up settings of ini/config.ini, section "IniParas". Keys and defaults are defined
// once, in the table of settings.cpp, which drives loading, saving and resetting.
#include <cstdint>
#include <string>

namespace quintex {

// A default-constructed value holds the defaults of the table.
struct AppSettings {
  AppSettings();

  std::string iniDir;    // "IniDir": folder the tree moves to at start; empty = root
  std::int32_t sortBy;   // "SortBy": 0 Name, 1 Size, 2 Type, 3 Modify date
  std::int32_t viewMode; // "ViewMode": 0 Details, 1 List, 2 Large Icon, 3 Small Icon
  std::int32_t layout;   // "Layout": 0..4
  std::int32_t filter;   // "Filter": index into the filter list
  std::int32_t inMode;   // "INMode": opening animation 0..4
  std::int32_t outMode;  // "OUTMode": closing animation 0..4
};

inline constexpr const char* kSettingsSection = "IniParas";

// Missing file, section or key: the default; a value that is not an integer: the default.
AppSettings loadSettings(const std::string& configPath);
// Writes every key in the table's order; creates the file when missing. Throws FileWriteError.
void saveSettings(const std::string& configPath, const AppSettings& settings);

} // namespace quintex
