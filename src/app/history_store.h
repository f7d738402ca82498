#pragma once
// Where the history lives: the user's settings store, group HISTORYFILES.
#include "history.h"

#include <QString>

namespace quintex {

// $XDG_CONFIG_HOME/quintex/quintex.ini (QSettings, INI format).
QString settingsStorePath();
// An unreadable store yields an empty history.
void loadHistory(HistoryList& history);
// Returns false when the store cannot be written; the caller goes on closing.
bool saveHistory(const HistoryList& history);

// The text view's font chosen last, kept in the same store (group "TextView", key "Font", in
// QFont::toString's form); empty when none was chosen yet.
QString loadTextFont();
void saveTextFont(const QString& font);

} // namespace quintex
