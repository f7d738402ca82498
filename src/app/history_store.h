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

} // namespace quintex
