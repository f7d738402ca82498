#pragma once
#include <QString>
#include <QStringList>

namespace quintex {
// The file named on the command line: every argument after the program's own, joined with
// single blanks, double quotes removed, made absolute against `workingFolder`. A path with
// blanks therefore needs no quotes. Empty when there is no argument.
QString commandLinePath(const QStringList& arguments, const QString& workingFolder);
} // namespace quintex
