#include "settings.h"

#include "platform/ini_file.h"

namespace quintex {
namespace {

struct Field {
  const char* key;
  std::string AppSettings::*text;    // set for text keys
  std::int32_t AppSettings::*number; // set for integer keys
  std::int32_t fallback;
};

// In the order the settings dialog writes them.
constexpr Field kFields[] = {
    {"IniDir", &AppSettings::iniDir, nullptr, 0},     {"SortBy", nullptr, &AppSettings::sortBy, 0},
    {"ViewMode", nullptr, &AppSettings::viewMode, 0}, {"Layout", nullptr, &AppSettings::layout, 1},
    {"Filter", nullptr, &AppSettings::filter, 0},     {"INMode", nullptr, &AppSettings::inMode, 1},
    {"OUTMode", nullptr, &AppSettings::outMode, 1},
};

} // namespace

AppSettings::AppSettings() {
  for (const auto& f : kFields) {
    if (f.number) this->*f.number = f.fallback;
  }
}

AppSettings loadSettings(const std::string& configPath) {
  const IniFile ini(configPath);
  AppSettings s;
  for (const auto& f : kFields) {
    if (f.number)
      s.*f.number = ini.readInteger(kSettingsSection, f.key, f.fallback);
    else
      s.*f.text = ini.readString(kSettingsSection, f.key, {});
  }
  return s;
}

void saveSettings(const std::string& configPath, const AppSettings& settings) {
  IniFile ini(configPath);
  for (const auto& f : kFields) {
    if (f.number)
      ini.writeInteger(kSettingsSection, f.key, settings.*f.number);
    else
      ini.writeString(kSettingsSection, f.key, settings.*f.text);
  }
  ini.save();
}

} // namespace quintex
