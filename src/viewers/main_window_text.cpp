// The text view: plain text, rich text, find, wrap, font, the caret's row and column, the
// UTF-8 toggle, and the Edit and Save commands routed by the viewer in front.
#include "app/main_window.h"

#include "app/status_panels.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/safe_file.h"
#include "viewers/rtf_reader.h"
#include "viewers/viewer_kind.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <stdexcept>

namespace quintex {
namespace {

// Runs the viewer for plain and rich text files. ShowAsText and ShowRichText load CurrentFile into
// one of two editors stacked in richedit, then set ViewerKind, which the Edit and Save handlers
// test before they act. ShowAsText also records the encoding, the line end and whether the whole
// file was read, and saving depends on these three. Cursor, selection, undo and focus signals lead
// to richeditSelectionChange for the row and column and to updateEditActions for the menu states.
// connectTextView has to run first, because it creates the Find dialog and the Delete action that
// the others look up.
std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString toQString(const std::u16string& s) {
  // The size is passed explicitly, so a NUL character inside the text does not end it early. toU16
  // does the same in the other direction.
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

std::u16string toU16(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

// The displayed line (wrapped lines counted) and column of a position in a plain text view.
std::pair<int, int> displayedRowCol(QPlainTextEdit* edit, int position) {
  // Both results count from 0. Without wrapping the row is simply the block number. With wrapping,
  // the lines of all earlier blocks are added up, so the cost grows with the caret's distance from
  // the start of the text.
  QTextDocument* doc = edit->document();
  const QTextBlock block = doc->findBlock(position);
  int row = 0;
  const bool wrapping = edit->lineWrapMode() != QPlainTextEdit::NoWrap;
  if (!wrapping) {
    row = block.blockNumber();
  } else {
    // Blocks before this one are laid out (at the view's width) to count their lines.
    for (QTextBlock b = doc->begin(); b.isValid() && b != block; b = b.next()) {
      doc->documentLayout()->blockBoundingRect(b);
      // A block whose layout has no lines still takes up one row, so it counts as 1 rather than 0.
      row += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
    }
  }
  // Called for its side effect: the caret's own block must be laid out before its lines are asked
  // for below. The returned rectangle is not needed.
  doc->documentLayout()->blockBoundingRect(block);
  const int inBlock = position - block.position();
  int lineStart = block.position();
  if (wrapping && block.layout() && block.layout()->lineCount() > 0) {
    // Example: one earlier block wraps to 3 lines, and the caret is at offset 45 of the next
    // block, whose second line starts at offset 40. The row is 3 + 1 = 4 and the column 45 - 40 =
    // 5. If no valid line is found, the column is counted from the start of the block.
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    if (line.isValid()) {
      row += line.lineNumber();
      lineStart = block.position() + line.textStart();
    }
  }
  return {row, position - lineStart};
}

} // namespace

void TForm1::connectTextView() {
  // This is just the font the chooser offers the first time; the two editors start with the
  // Courier New set below.
  LastChosenFont = msSansSerifFont(8);
  richeditPlain->setFont(courierNewFont(10));
  richeditRich->setFont(courierNewFont(10));

  FindDialog1 = new QDialog(this);
  FindDialog1->setObjectName(QStringLiteral("FindDialog1"));
  FindDialog1->setWindowTitle(QStringLiteral("Find"));
  auto* edit = new QLineEdit(FindDialog1);
  // Find1Click looks the field up by this object name, so the two strings must stay the same.
  edit->setObjectName(QStringLiteral("FindEdit"));
  auto* buttons = new QDialogButtonBox(FindDialog1);
  QPushButton* next = buttons->addButton(QStringLiteral("Find &Next"), QDialogButtonBox::AcceptRole);
  next->setObjectName(QStringLiteral("FindNext"));
  next->setDefault(true);
  buttons->addButton(QDialogButtonBox::Cancel);
  auto* row = new QHBoxLayout(FindDialog1);
  row->addWidget(new QLabel(QStringLiteral("Fi&nd what:"), FindDialog1));
  row->addWidget(edit, 1);
  row->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, FindDialog1, &QDialog::reject);
  // The text is copied into FindText before the search, so that FindAgain1Click can repeat it
  // without the dialog. FindDialog1Find hides the dialog itself.
  connect(next, &QPushButton::clicked, this, [this, edit] {
    FindText = edit->text();
    guard([this] { FindDialog1Find(); });
  });

  // Binds a menu item, found by its object name, to a member function run inside guard. The member
  // pointer is captured by value because the lambda outlives this call.
  auto on = [this](const char* name, void (TForm1::*f)()) {
    connect(menuItem(QString::fromLatin1(name)), &QAction::triggered, this,
            [this, f] { guard([this, f] { (this->*f)(); }); });
  };
  on("Find1", &TForm1::Find1Click);
  on("FindAgain1", &TForm1::FindAgain1Click);
  on("SelectAll1", &TForm1::SelectAll1Click);
  on("Wrap1", &TForm1::Wrap1Click);
  on("Font1", &TForm1::Font1Click);
  on("UTF81", &TForm1::utf8Click);
  on("Save1", &TForm1::SaveClick);
  on("SaveAs1", &TForm1::SaveAsClick);
  connect(utf8, &QToolButton::clicked, this, [this] { guard([this] { utf8Click(); }); });
  // The hex viewer's commands join these when it is in front.
  connect(menuItem("Undo1"), &QAction::triggered, this, [this] {
    if (ViewerKind == viewer_kind::kText) richeditPlain->undo();
  });
  connect(menuItem("Cut1"), &QAction::triggered, this, [this] {
    if (ViewerKind == viewer_kind::kText) richeditPlain->cut();
  });
  connect(menuItem("Copy1"), &QAction::triggered, this, [this] {
    if (ViewerKind == viewer_kind::kText || ViewerKind == viewer_kind::kPeReport) richeditPlain->copy();
  });
  connect(menuItem("Paste1"), &QAction::triggered, this, [this] {
    if (ViewerKind == viewer_kind::kText) richeditPlain->paste();
  });

  // "&Delete" of the text view: the Delete key anywhere in the window erases its selection.
  auto* del = new QAction(QStringLiteral("&Delete"), this);
  del->setObjectName(QStringLiteral("DeleteText"));
  del->setShortcut(QKeySequence::Delete);
  // A disabled action does not take its shortcut. With nothing selected, the Delete key therefore
  // reaches the focused editor as an ordinary key and erases the next character.
  del->setEnabled(false);
  // The action sits in no menu here, so it must be added to the window for its shortcut to work.
  addAction(del);
  connect(del, &QAction::triggered, this, [this] {
    // Edits made through a QTextCursor ignore the widget's read-only flag, so it is tested here.
    if (!richeditPlain->isReadOnly()) richeditPlain->textCursor().removeSelectedText();
  });

  connect(richeditPlain, &QPlainTextEdit::cursorPositionChanged, this, [this] { richeditSelectionChange(); });
  connect(richeditPlain, &QPlainTextEdit::selectionChanged, this, [this] { richeditSelectionChange(); });
  connect(richeditRich, &QTextEdit::cursorPositionChanged, this, [this] { richeditSelectionChange(); });
  for (auto signal : {&QPlainTextEdit::selectionChanged, &QPlainTextEdit::textChanged})
    connect(richeditPlain, signal, this, [this] { updateEditActions(); });
  connect(richeditPlain, &QPlainTextEdit::undoAvailable, this, [this] { updateEditActions(); });
  connect(richeditPlain, &QPlainTextEdit::modificationChanged, this, [this] { updateEditActions(); });
  // Paste and Save as depend on the plain editor having the focus, so their states must follow
  // each focus change.
  connect(qApp, &QApplication::focusChanged, this, [this] { updateEditActions(); });
  updateEditActions();
}

void TForm1::ShowAsText() {
  richeditPlain->clear();
  richedit->setCurrentWidget(richeditPlain);
  pcontent->setCurrentWidget(richedit);
  richeditPlain->setLineWrapMode(menuItem("Wrap1")->isChecked() ? QPlainTextEdit::WidgetWidth
                                                                 : QPlainTextEdit::NoWrap);
  std::optional<TextContent> content;
  bool failed = false;
  try {
    // Qt keeps override cursors on a stack, so both the normal path and the catch block have to
    // take this one off again.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    if (Utf8Decoding) {
      content = readUtf8Lines(nativePath(CurrentFile), TextViewLimit);
      // Here a missing result is an error and leads to the message below. In the other branch it
      // counts as an empty text, which gets the default encoding and line end and stays read-only.
      failed = !content;
    } else {
      // An unreadable file is an empty text.
      content = readTextFile(nativePath(CurrentFile), TextViewLimit);
    }
    QApplication::restoreOverrideCursor();
    if (content) richeditPlain->setPlainText(toQString(content->text));
    if (!failed) ShowFileStatus(CurrentFile);
  } catch (...) {
    QApplication::restoreOverrideCursor();
    failed = true;
  }
  if (failed) {
    ShowStatusMessage(QStringLiteral("Failed to open this file!"));
    return;
  }
  TextFileEncoding = content ? content->encoding : TextEncoding::Cp1252;
  TextFileLineEnd = content ? content->lineEnd : LineEnd::Lf;
  // Saving a text that is not the whole file would cut the file: it is shown read-only.
  TextIsWholeFile = content && content->whole;
  richeditPlain->setReadOnly(!TextIsWholeFile);
  // The shift by 20 divides by 1,048,576: a limit of 4,194,304 is shown as 4 MB.
  if (content && content->truncatedAtLimit)
    SetStatusPanel(3, QStringLiteral("First %1 MB shown").arg(TextViewLimit >> 20));
  for (const char* name : {"Find1", "FindAgain1", "UTF81", "Copy1", "SelectAll1", "Wrap1", "Font1"})
    menuItem(QString::fromLatin1(name))->setEnabled(true);
  utf8->setEnabled(true);
  ViewerKind = viewer_kind::kText;
  // Loading is not an edit. Save is enabled by the document's modified flag, so the flag must
  // start out cleared.
  richeditPlain->document()->setModified(false);
  richeditPlain->moveCursor(QTextCursor::Start);
  updateEditActions();
  // Called directly because moving a caret that is already at the start emits no signal, and the
  // row and column panels would keep their old values.
  richeditSelectionChange();
}

void TForm1::ShowRichText() {
  QFile file(CurrentFile);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2")
                                 .arg(CurrentFile, file.errorString())
                                 .toStdString());
  const QByteArray data = file.readAll();
  // Reading and parsing finish before any widget is touched, so an exception up to here leaves the
  // current view as it was.
  const RtfDocument doc = parseRtf(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));

  richedit->setCurrentWidget(richeditRich);
  pcontent->setCurrentWidget(richedit);
  richeditRich->clear();
  QTextCursor cursor(richeditRich->document());
  const QFont base = richeditRich->font();
  for (std::size_t p = 0; p < doc.paragraphs.size(); ++p) {
    // A cleared document already holds one empty block, so a block is inserted only from the
    // second paragraph on: three paragraphs need two insertions.
    if (p) cursor.insertBlock();
    for (const RtfRun& run : doc.paragraphs[p].runs) {
      QTextCharFormat f;
      f.setFontFamilies(base.families());
      f.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
      f.setFontItalic(run.italic);
      f.setFontUnderline(run.underline);
      // Sizes arrive in half points: 24 gives 12 points, 25 gives 12.5.
      f.setFontPointSize(run.halfPoints / 2.0);
      if (run.color)
        f.setForeground(QColor::fromRgb(static_cast<QRgb>(*run.color)));
      cursor.insertText(toQString(run.text), f);
    }
  }
  richeditRich->moveCursor(QTextCursor::Start);
  ShowFileStatus(CurrentFile);
  ViewerKind = viewer_kind::kRichText;
  richeditRich->document()->setModified(false);
  updateEditActions();
}

void TForm1::utf8Click() {
  // The flag is the master state; the button and the menu item are both set from it, whichever was
  // clicked. setChecked does not emit clicked or triggered, so this handler is not entered again.
  Utf8Decoding = !Utf8Decoding;
  utf8->setChecked(Utf8Decoding);
  menuItem("UTF81")->setChecked(Utf8Decoding);
  // Shown again directly: no history entry, the display mode is not consulted.
  if (!CurrentFile.isEmpty()) ShowAsText();
}

void TForm1::Wrap1Click() {
  const bool wrap = menuItem("Wrap1")->isChecked();
  richeditPlain->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  richeditRich->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TForm1::Font1Click() {
  QFont chosen;
  if (!dialogs::chooseFont(this, LastChosenFont, &chosen)) return;
  LastChosenFont = chosen;
  richeditPlain->setFont(chosen);
  richeditRich->setFont(chosen);
}

void TForm1::SelectAll1Click() {
  if (richedit->currentWidget() == richeditRich) richeditRich->selectAll();
  else richeditPlain->selectAll();
}

void TForm1::Find1Click() {
  auto* edit = FindDialog1->findChild<QLineEdit*>(QStringLiteral("FindEdit"));
  // The last search text is put back and selected, so typing replaces it and Enter repeats it.
  edit->setText(FindText);
  edit->selectAll();
  FindDialog1->show();
  FindDialog1->raise();
  FindDialog1->activateWindow();
}

void TForm1::FindAgain1Click() { FindDialog1Find(); }

void TForm1::FindDialog1Find() {
  const QTextCursor sel = richeditPlain->textCursor();
  // The search goes on from the end of the selection, so the match just found is not found again.
  // Matches do not overlap: in "aaaa", searching for "aa" from the start finds 0, then 2.
  const int start = sel.hasSelection() ? sel.selectionEnd() : sel.position();
  // toPlainText gives one character for each position in the document, line breaks included, so
  // the index found can be used directly as a cursor position.
  const int found = richeditPlain->toPlainText().indexOf(FindText, start, Qt::CaseSensitive);
  FindDialog1->hide();
  // indexOf reports an empty search text as found at the start position, so that case is tested
  // separately.
  if (found < 0 || FindText.isEmpty()) {
    dialogs::information(this, QStringLiteral("Find"), QStringLiteral("No found!"));
    return;
  }
  richeditPlain->setFocus();
  QTextCursor c(richeditPlain->document());
  c.setPosition(found);
  // The anchor stays at the start of the match and the caret goes to its end, which selects the
  // match.
  c.setPosition(found + static_cast<int>(FindText.size()), QTextCursor::KeepAnchor);
  richeditPlain->setTextCursor(c);
  richeditPlain->ensureCursorVisible();
}

void TForm1::richeditSelectionChange() {
  if (richedit->currentWidget() != richeditPlain || pcontent->currentWidget() != richedit) return;
  // The start of the selection is used, not the caret, so selecting forwards or backwards over the
  // same text shows the same position.
  const auto [row, col] = displayedRowCol(richeditPlain, richeditPlain->textCursor().selectionStart());
  SetStatusPanel(4, QStringLiteral("ROW:") + QString::number(row));
  SetStatusPanel(5, QStringLiteral("COL:") + QString::number(col));
}

namespace {

// The view's text for the file: in the encoding it was read in; a text that Windows-1252
// cannot hold is saved as UTF-8 when the user agrees. nullopt: write nothing.
std::optional<std::string> encodeForSave(QWidget* parent, const QString& text, TextEncoding& encoding,
                                         LineEnd lineEnd) {
  const std::u16string u = toU16(text);
  std::size_t bad = 0;
  // On failure, bad holds the index of the first character that could not be encoded, which the
  // question then quotes.
  if (auto bytes = encodeText(u, encoding, lineEnd, &bad)) return bytes;
  const QString what = QString(text.mid(static_cast<qsizetype>(bad), 1));
  if (!dialogs::askYesNo(parent, QStringLiteral("Quintex"),
                         QStringLiteral("The text holds characters that the Windows-1252 code page "
                                        "cannot hold (the first is \"%1\").\nSave it as UTF-8 instead?")
                             .arg(what)))
    return std::nullopt;
  // The parameter is a reference, so the caller learns of the change to UTF-8.
  encoding = TextEncoding::Utf8;
  return encodeText(u, encoding, lineEnd);
}

} // namespace

void TForm1::SaveClick() {
  if (ViewerKind == viewer_kind::kText) {
    if (!TextIsWholeFile || !richeditPlain->document()->isModified()) return;
    // TextFileEncoding itself is passed, so once the user agrees to UTF-8, later saves of this
    // file use it without asking again.
    const auto bytes = encodeForSave(this, richeditPlain->toPlainText(), TextFileEncoding, TextFileLineEnd);
    if (!bytes) return;
    writeFileSafely(nativePath(CurrentFile), *bytes);
    // Cleared only after the write has returned; if it throws, the text still counts as modified.
    richeditPlain->document()->setModified(false);
  }
}

void TForm1::SaveAsClick() {
  if (ViewerKind != viewer_kind::kText) return;
  const QString target = dialogs::saveFileName(this, QStringLiteral("Save as"), CurrentFile,
                                               QStringLiteral("All(*.*)"), QString());
  if (target.isEmpty()) return;
  // A copy is passed, so declining the question or a write that throws leaves the open file's
  // encoding unchanged.
  TextEncoding encoding = TextFileEncoding;
  const auto bytes = encodeForSave(this, richeditPlain->toPlainText(), encoding, TextFileLineEnd);
  if (!bytes) return;
  writeFileSafely(nativePath(target), *bytes);
  // The new file holds exactly the text: it can be edited and saved from now on. The caption
  // and the status bar keep the old path until the next file is shown.
  CurrentFile = target;
  TextFileEncoding = encoding;
  TextIsWholeFile = true;
  richeditPlain->setReadOnly(false);
  richeditPlain->document()->setModified(false);
  // Changing the read-only flag does not trigger any of the connected signals, so the menu states
  // are refreshed by hand.
  updateEditActions();
}

void TForm1::updateEditActions() {
  using namespace viewer_kind;
  const bool text = ViewerKind == kText;
  const bool focus = QApplication::focusWidget() == richeditPlain;
  const bool selection = richeditPlain->textCursor().hasSelection();
  const bool editable = !richeditPlain->isReadOnly();
  // The hex viewer (kind 0) adds its own states here once it is in front.
  menuItem("Undo1")->setEnabled(text && editable && richeditPlain->document()->isUndoAvailable());
  menuItem("Redo1")->setEnabled(false);
  menuItem("Cut1")->setEnabled(text && editable && selection);
  menuItem("Paste1")->setEnabled(text && editable && focus);
  // These are the same conditions SaveClick checks, so the two should be changed together.
  menuItem("Save1")->setEnabled(text && TextIsWholeFile && richeditPlain->document()->isModified());
  menuItem("SaveAs1")->setEnabled(text && focus);
  if (QAction* del = findChild<QAction*>(QStringLiteral("DeleteText")))
    del->setEnabled(editable && selection && richedit->currentWidget() == richeditPlain);
  // The PE report is copied from the same plain editor, so its selection decides for both kinds.
  menuItem("Copy1")->setEnabled((text || ViewerKind == kPeReport) && selection);
}

} // namespace quintex
