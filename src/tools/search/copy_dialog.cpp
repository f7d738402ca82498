/*
 * Copies the found files one after another on the window's own thread, from inside Button1's click
 * handler. To keep the window alive, the handler processes events before each file and, through a
 * callback, between blocks of a large one, so further clicks arrive nested inside the running
 * copy. stop_ and copying_ carry state between the nested and the outer call: the first asks the
 * loop to end, the second keeps another copy from starting. The disk work is left to the functions
 * of file_copy.h, whose result is logged and counted here.
 */
#include "copy_dialog.h"

#include "browser/search_results_model.h"
#include "platform/dialogs.h"
#include "tools/search/file_copy.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quintex {
namespace {

template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

const QString kRule = QString(78, '-');

QString fromDisk(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

} // namespace

TfrmCopy::TfrmCopy(SearchResultsModel* results, QWidget* parent)
    : QDialog(parent), results_(results) {
  setObjectName(QStringLiteral("TfrmCopy"));
  setWindowTitle(QStringLiteral("Copy found files to  new folder"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(false);

  Label1 = named(new QLabel(QStringLiteral("Please select destination directory:")), "Label1");
  DestPath = named(new QLineEdit(QDir::homePath() + "/New Folder1/"), "DestPath");
  Button3 = named(new QPushButton(QStringLiteral("...")), "Button3");
  // Push buttons in a dialog are auto-default; this one is not, so that Enter in DestPath does not
  // open the folder picker.
  Button3->setAutoDefault(false);
  auto* dest = new QHBoxLayout;
  dest->addWidget(DestPath, 1);
  dest->addWidget(Button3);

  r = named(new QGroupBox(QStringLiteral("When the dest file already Exists")), "r");
  rItems = new QButtonGroup(r);
  auto* rLayout = new QHBoxLayout(r);
  // Ids follow the order of the list, and Button1Click takes id 1 as overwriting, so reordering
  // the items would swap the meaning of the choice.
  int id = 0;
  for (const char* item : {"Skip", "OverWrite"}) {
    auto* b = new QRadioButton(QString::fromLatin1(item));
    rItems->addButton(b, id++);
    rLayout->addWidget(b);
  }
  rItems->button(0)->setChecked(true);

  Button1 = named(new QPushButton(QStringLiteral("&Start Copy")), "Button1");
  Label2 = named(new QLabel(QStringLiteral("  Log Memo:")), "Label2");
  Label2->setAlignment(Qt::AlignCenter);
  auto* Panel1 = named(new QFrame, "Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  auto* panelLayout = new QHBoxLayout(Panel1);
  panelLayout->setContentsMargins(2, 2, 2, 2);
  panelLayout->addWidget(Label2);
  Memo1 = named(new QPlainTextEdit, "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addLayout(dest);
  layout->addWidget(r);
  layout->addWidget(Button1, 0, Qt::AlignRight);
  layout->addWidget(Panel1);
  layout->addWidget(Memo1, 1);
  resize(560, 420);

  connect(Button1, &QPushButton::clicked, this, &TfrmCopy::Button1Click);
  connect(Button3, &QPushButton::clicked, this, &TfrmCopy::Button3Click);
}

void TfrmCopy::log(const QString& line) { Memo1->appendPlainText(line); }

void TfrmCopy::Button1Click() {
  // The caption decides what a click means, so a path that ends the copy has to put "Start Copy"
  // back.
  if (Button1->text() == QStringLiteral("Stop")) {
    Button1->setText(QStringLiteral("Start Copy"));
    stop_ = true;
    // The copy ends before its next file; until it has returned no second one starts.
    Button1->setEnabled(false);
    return;
  }
  if (copying_) return;
  Button1->setText(QStringLiteral("Stop"));
  stop_ = false;
  Memo1->clear();
  // The list may be cleared or refilled by a search while the copy runs: it copies the paths
  // it was given at its start.
  const std::vector<std::string> sources = results_->paths();
  QString folder = DestPath->text();
  if (!folder.endsWith('/')) folder += '/';
  const std::string destFolder = QFile::encodeName(folder).toStdString();
  if (!search::makeDestFolder(destFolder)) {
    log(QStringLiteral("Create directory Failed."));
    Button1->setText(QStringLiteral("Start Copy"));
    stop_ = true;
    return;
  }
  // Read once, so changing the option while the copy runs does not affect it.
  const bool overwrite = rItems->checkedId() == 1;
  log(QStringLiteral("Now begin to copy..."));
  log(kRule);

  copying_ = true;
  int copied = 0, failed = 0;
  auto pump = [] { QCoreApplication::processEvents(); };
  for (const std::string& source : sources) {
    if (stop_) break;
    pump();
    // Asked again because a click on Stop may be handled inside pump(); the check above catches
    // one handled while the previous file was being copied.
    if (stop_) break;
    // The source's folder is dropped: /a/x.txt and /b/x.txt share one target, where the second
    // fails under Skip and replaces the first under OverWrite.
    const std::string target = destFolder + search::fileNameOf(source);
    log(fromDisk(source) + "   Copying...");
    bool ok = false;
    // An exception counts as a failed file, so the loop goes on and copying_ and the button are
    // still reset below.
    try {
      ok = search::copyFoundFile(source, target, overwrite, pump);
    } catch (...) {
      ok = false;
    }
    log("->" + fromDisk(target));
    log(ok ? QStringLiteral("OK") : QStringLiteral("FAILED"));
    log(QStringLiteral(" "));
    ++(ok ? copied : failed);
  }
  // Reset before the signal, so that a slot of copyEnded already sees copying() as false.
  copying_ = false;
  log(kRule);
  log(QStringLiteral("Copy end.  Total %1 files copyed; %2 files failed.").arg(copied).arg(failed));
  Button1->setText(QStringLiteral("Start Copy"));
  Button1->setEnabled(true);
  emit copyEnded();
}

void TfrmCopy::Button3Click() {
  const auto chosen =
      dialogs::pickFolder(this, QStringLiteral("Select Path to search"), QDir::homePath());
  if (!chosen) return;
  DestPath->setText(chosen->endsWith('/') ? *chosen : *chosen + '/');
}

} // namespace quintex
