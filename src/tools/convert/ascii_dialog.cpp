/*
 * Builds the table window and fills it once, during construction, from a file read whole into
 * memory. The constructor lays out the header and the read-only view first and calls FormCreate
 * last, because that writes into Memo1. A failed open or read is reported in a message box and
 * leaves the view empty; the dialog itself can still be shown.
 */
#include "tools/convert/ascii_dialog.h"

#include "platform/codepage.h"
#include "platform/data_dir.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

namespace quintex {

TfrmAscii::TfrmAscii(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmAscii"));
  setWindowTitle(QStringLiteral("ASCII Table"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  QFont font = courierNewFont(10);
  // The pixel size replaces the size the font came with, so the text height does not follow the
  // screen's resolution. Set on the dialog, the font passes down to the header and to Memo1.
  font.setPixelSize(13);
  setFont(font);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  auto* header = new QLabel(QStringLiteral("HexValue   DecValue   Char   Name   Ctrl"), panel);
  header->setObjectName(QStringLiteral("Label1"));
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(4, 2, 4, 2);
  panelLayout->addWidget(header);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(panel);
  layout->addWidget(Memo1, 1);
  resize(520, 480);
  FormCreate();
}

void TfrmAscii::FormCreate() {
  const QString path = dataPath(QStringLiteral("ini/ascii.txt"));
  // Read with the C library so that the message carries the system's own reason.
  const QByteArray native = QFile::encodeName(path);
  std::FILE* f = std::fopen(native.constData(), "rb");
  if (!f) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    dialogs::showMessage(this, QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
    return;
  }
  QByteArray bytes;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, static_cast<qsizetype>(n));
  // fread returns 0 at the end of the file and on an error alike, so ferror has to tell them
  // apart. errno is saved here because fclose may overwrite it.
  const bool failed = std::ferror(f) != 0;
  const int err = errno;
  std::fclose(f);
  if (failed) {
    dialogs::showMessage(this, QStringLiteral("Cannot open file \"%1\". %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(err))));
    return;
  }
  // The shipped table is ASCII; any other file is shown as the small data files are read.
  QString text = QString::fromStdString(
      cp::utf8OrCp1252ToUtf8(std::string_view(bytes.constData(), bytes.size())));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Memo1->setPlainText(text);
}

} // namespace quintex
