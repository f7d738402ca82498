#include "history_store.h"

#include <QSettings>
#include <QStandardPaths>

namespace quintex {

QString settingsStorePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         "/quintex/quintex.ini";
}

void loadHistory(HistoryList& history) {
  QSettings store(settingsStorePath(), QSettings::IniFormat);
  store.beginGroup(QStringLiteral("HISTORYFILES"));
  history.load([&](const std::string& name) {
    return store.value(QString::fromStdString(name)).toString().toStdString();
  });
}

bool saveHistory(const HistoryList& history) {
  QSettings store(settingsStorePath(), QSettings::IniFormat);
  store.beginGroup(QStringLiteral("HISTORYFILES"));
  history.save([&](const std::string& name, const std::string& value) {
    store.setValue(QString::fromStdString(name), QString::fromStdString(value));
  });
  store.endGroup();
  store.sync();
  return store.status() == QSettings::NoError;
}

QString loadTextFont() {
  QSettings store(settingsStorePath(), QSettings::IniFormat);
  return store.value(QStringLiteral("TextView/Font")).toString();
}

void saveTextFont(const QString& font) {
  QSettings store(settingsStorePath(), QSettings::IniFormat);
  store.setValue(QStringLiteral("TextView/Font"), font);
}

} // namespace quintex
