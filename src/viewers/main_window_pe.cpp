// The PE file report in the text view, and the hex dump of the shown file (Tools menu).
#include "app/main_window.h"

#include "platform/dialogs.h"
#include "viewers/hex_dump.h"
#include "viewers/pe_report.h"
#include "viewers/viewer_kind.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <stdexcept>

namespace quintex {

void TForm1::ShowPeReport() {
  richeditPlain->clear();
  richedit->setCurrentWidget(richeditPlain);
  pcontent->setCurrentWidget(richedit);
  // The report's columns need whole lines: wrapping goes off, for later text views too.
  if (menuItem("Wrap1")->isChecked()) {
    menuItem("Wrap1")->setChecked(false);
    Wrap1Click();
  }
  ++textLoadGeneration_;
  pendingText_.clear();
  richeditPlain->setReadOnly(false);
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  std::vector<std::string> lines;
  try {
    lines = viewers::BuildPeReport(QFile::encodeName(CurrentFile).toStdString());
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  QString text;
  for (const std::string& line : lines) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  }
  richeditPlain->setPlainText(text);
  ShowFileStatus(CurrentFile);
  for (const char* name : {"Find1", "FindAgain1", "Copy1", "SelectAll1", "Wrap1", "Font1"})
    menuItem(QString::fromLatin1(name))->setEnabled(true);
  ViewerKind = viewer_kind::kPeReport;
  richeditPlain->document()->setModified(false);
  richeditPlain->moveCursor(QTextCursor::Start);
  updateEditActions();
}

void TForm1::SaveafileasHEXmode1Click() {
  if (CurrentFile.isEmpty()) {
    dialogs::showMessage(this, QStringLiteral("No file is opened."));
    return;
  }
  // The dialog opens in the shown file's folder and keeps the name chosen last.
  const QString initial = QFileInfo(CurrentFile).path() + "/" + QFileInfo(LastHexDumpName).fileName();
  const QString target = dialogs::saveFileName(this, QStringLiteral("Save as In hex mode"), initial,
                                               QStringLiteral("All(*.txt)"), QStringLiteral("txt"));
  if (target.isEmpty()) return;
  LastHexDumpName = target;
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  const viewers::HexDumpResult result = viewers::WriteHexDump(
      QFile::encodeName(CurrentFile).toStdString(), QFile::encodeName(target).toStdString());
  QApplication::restoreOverrideCursor();
  switch (result.status) {
    case viewers::HexDumpStatus::Ok:
      dialogs::showMessage(this, QStringLiteral("Successful saved."));
      break;
    case viewers::HexDumpStatus::SourceNotOpened:
      dialogs::showMessage(this, QStringLiteral("Failed to open this file!"));
      break;
    default:
      throw std::runtime_error(result.message);
  }
}

} // namespace quintex
