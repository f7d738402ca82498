// THexEditor driven through keys, mouse and the main window's operations, with the results
// read back from the data, the clipboard, files on disk and the drawn pixels.
#include "support/temp_dir.h"
#include "viewers/hexedit/hex_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using quintex::hexedit::HexFileError;
using quintex::test::readFile;
using quintex::test::runCommand;
using quintex::test::TempDir;
namespace fs = std::filesystem;

namespace {

class HexEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    window_.resize(900, 420);
    auto* layout = new QVBoxLayout(&window_);
    other_ = new QLineEdit(&window_);
    editor_ = new THexEditor(&window_);
    layout->addWidget(other_);
    layout->addWidget(editor_);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  THexEditor& ed() { return *editor_; }
  QString load(const std::string& name, std::string_view bytes) {
    const QString p = QString::fromStdString(dir_.write(name, bytes));
    ed().load(p);
    return p;
  }
  std::string data() {
    std::string s(static_cast<std::size_t>(ed().dataSize()), '\0');
    const_cast<quintex::hexedit::PieceTable&>(ed().document().data())
        .read(0, reinterpret_cast<std::uint8_t*>(s.data()), s.size());
    return s;
  }
  void keys(const char* text) { QTest::keyClicks(editor_, text); }
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(editor_, k, m); }
  void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers m = {}) {
    QMouseEvent e(type, at, editor_->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, m);
    QApplication::sendEvent(editor_->viewport(), &e);
  }
  QImage shot() { return editor_->viewport()->grab().toImage(); }
  // How many pixels of `r` in `img` have exactly colour `c`.
  static int count(const QImage& img, QRect r, QColor c) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (img.pixelColor(x, y).rgb() == c.rgb()) ++n;
    return n;
  }

  TempDir dir_;
  QWidget window_;
  QLineEdit* other_ = nullptr;
  THexEditor* editor_ = nullptr;
};

TEST_F(HexEditorTest, LoadShowsTheFileUnchanged) {
  EXPECT_EQ(ed().objectName(), "hexedit");
  EXPECT_FALSE(ed().holdsFile());
  EXPECT_EQ(ed().dataSize(), 0);
  const QString p = load("a.bin", "ABC");
  EXPECT_TRUE(ed().holdsFile());
  EXPECT_EQ(ed().fileName(), p);
  EXPECT_EQ(ed().dataSize(), 3);
  EXPECT_FALSE(ed().isModified());
  EXPECT_FALSE(ed().canUndo());
  EXPECT_FALSE(ed().canRedo());
  EXPECT_FALSE(ed().canCopy());
  EXPECT_FALSE(ed().canCut());
  EXPECT_THROW(ed().load(QString::fromStdString(dir_.file("missing"))), HexFileError);
  EXPECT_EQ(ed().fileName(), p);
  // Another file starts at its top, whatever the place in the previous one.
  load("long.bin", std::string(100000, 'x'));
  ed().goToOffset(90000);
  ASSERT_GT(ed().topRow(), 0);
  load("b.bin", std::string(100000, 'y'));
  EXPECT_EQ(ed().cursorPosition(), 0);
  EXPECT_EQ(ed().topRow(), 0);
}

TEST_F(HexEditorTest, HexDigitsOverwriteNibblesAndUndoRedoCrossInsertAndOverwrite) {
  load("a.bin", std::string("\x00\x11\x22\x33", 4));
  ed().setFocus();
  QSignalSpy changes(editor_, &THexEditor::stateChanged); // what the Edit commands update on
  keys("4f");                                             // overwrite byte 0 nibble by nibble
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(data(), std::string("\x4F\x11\x22\x33", 4));
  EXPECT_EQ(ed().cursorPosition(), 1);
  EXPECT_TRUE(ed().isModified());
  key(Qt::Key_Insert);
  EXPECT_TRUE(ed().insertMode());
  keys("aB"); // inserts one byte before 0x11
  EXPECT_EQ(data(), std::string("\x4F\xAB\x11\x22\x33", 5));
  key(Qt::Key_Insert);
  keys("c"); // high nibble of 0x11
  EXPECT_EQ(data(), std::string("\x4F\xAB\xC1\x22\x33", 5));

  // One undo step per typed byte: both digits of a byte go back together.
  const std::string states[] = {std::string("\x4F\xAB\x11\x22\x33", 5),
                                std::string("\x4F\x11\x22\x33", 4),
                                std::string("\x00\x11\x22\x33", 4)};
  for (const auto& s : states) {
    ASSERT_TRUE(ed().canUndo());
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(data(), s);
  }
  EXPECT_FALSE(ed().canUndo());
  EXPECT_FALSE(ed().isModified());
  ed().redo();
  ed().redo();
  EXPECT_EQ(data(), std::string("\x4F\xAB\x11\x22\x33", 5));
  EXPECT_TRUE(ed().canRedo());
  keys("7"); // a new edit drops what could be redone
  EXPECT_FALSE(ed().canRedo());
}

TEST_F(HexEditorTest, TypingARunOfHexDigitsWritesWholeBytes) {
  struct Case {
    bool insert;
    const char* typed;
    std::string after; // the data after typing at byte 2
    int undos;         // then this many undos
    std::string undone;
  } cases[] = {
      {false, "abcdef",
       "01\xAB\xCD\xEF"
       "56789ABCDEF",
       1,
       "01\xAB\xCD"
       "456789ABCDEF"},
      {false, "abc",
       "01\xAB\xC3"
       "456789ABCDEF",
       1,
       "01\xAB"
       "3456789ABCDEF"},
      {true, "abcd",
       "01\xAB\xCD"
       "23456789ABCDEF",
       1,
       "01\xAB"
       "23456789ABCDEF"},
      {true, "abcd",
       "01\xAB\xCD"
       "23456789ABCDEF",
       2, "0123456789ABCDEF"},
  };
  for (const Case& c : cases) {
    load("run.bin", "0123456789ABCDEF");
    ed().setFocus();
    ed().setInsertMode(c.insert);
    ed().setCursorPosition(2);
    keys(c.typed);
    EXPECT_EQ(data(), c.after) << c.typed;
    for (int i = 0; i < c.undos; ++i) key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(data(), c.undone) << c.typed << " undone " << c.undos;
    // After an undo the next digits start a fresh byte again.
    ed().setInsertMode(false);
    ed().setCursorPosition(0);
    keys("42");
    EXPECT_EQ(data().substr(0, 2), "B1") << c.typed;
    ed().setInsertMode(false);
  }
}

TEST_F(HexEditorTest, CharacterColumnTakesTypedCharacters) {
  load("a.bin", "....");
  ed().setFocus();
  key(Qt::Key_Tab);
  EXPECT_EQ(ed().activeColumn(), THexEditor::Column::Text);
  keys("Hi");
  EXPECT_EQ(data(), "Hi..");
  key(Qt::Key_Insert);
  QKeyEvent eAcute(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("\xC3\xA9"));
  QApplication::sendEvent(editor_, &eAcute); // E9 in the ANSI code page
  EXPECT_EQ(data(), "Hi\xE9..");
  key(Qt::Key_Tab);
  EXPECT_EQ(ed().activeColumn(), THexEditor::Column::Hex);
}

TEST_F(HexEditorTest, DeleteAndBackspace) {
  load("a.bin", "012345");
  ed().setFocus();
  ed().setCursorPosition(2);
  key(Qt::Key_Delete);
  EXPECT_EQ(data(), "01345");
  EXPECT_EQ(ed().cursorPosition(), 2);
  key(Qt::Key_Backspace);
  EXPECT_EQ(data(), "0345");
  EXPECT_EQ(ed().cursorPosition(), 1);
  key(Qt::Key_Right, Qt::ShiftModifier);
  key(Qt::Key_Right, Qt::ShiftModifier);
  key(Qt::Key_Delete);
  EXPECT_EQ(data(), "05");
  ed().setCursorPosition(0);
  key(Qt::Key_Backspace); // nothing before the start
  ed().setCursorPosition(2);
  key(Qt::Key_Delete); // nothing after the end
  EXPECT_EQ(data(), "05");
}

TEST_F(HexEditorTest, ClipboardTextBothWays) {
  load("a.bin", std::string("\x41\x0A\xFF\x00", 4));
  ed().setFocus();
  key(Qt::Key_Right, Qt::ShiftModifier);
  key(Qt::Key_Right, Qt::ShiftModifier);
  key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(ed().selectionStart(), 0);
  EXPECT_EQ(ed().selectionLength(), 3);
  ASSERT_TRUE(ed().canCopy());
  ed().copy();
  EXPECT_EQ(QApplication::clipboard()->text(), "41 0A FF");

  QApplication::clipboard()->setText("de ad\nBE\tef");
  EXPECT_TRUE(ed().canPaste());
  ed().setCursorPosition(4);
  ed().paste(); // overwrite mode at the end: appended
  EXPECT_EQ(data(), std::string("\x41\x0A\xFF\x00\xDE\xAD\xBE\xEF", 8));
  ed().setInsertMode(true);
  QApplication::clipboard()->setText("0102");
  ed().setCursorPosition(1);
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(data(), std::string("\x41\x01\x02\x0A\xFF\x00\xDE\xAD\xBE\xEF", 10));
  EXPECT_EQ(ed().cursorPosition(), 3);

  for (const char* refused : {"ABC", "41 0A F", "zz", ""}) {
    QApplication::clipboard()->setText(refused);
    EXPECT_FALSE(ed().canPaste()) << refused;
    ed().paste();
    EXPECT_EQ(ed().dataSize(), 10) << refused;
  }

  ed().setSelection(1, 2);
  ASSERT_TRUE(ed().canCut());
  ed().cut();
  EXPECT_EQ(QApplication::clipboard()->text(), "01 02");
  EXPECT_EQ(data(), std::string("\x41\x0A\xFF\x00\xDE\xAD\xBE\xEF", 8));
  ed().undo();
  EXPECT_EQ(ed().dataSize(), 10);
}

TEST_F(HexEditorTest, MouseSelectsInBothColumns) {
  std::string bytes(64, '\0');
  for (int i = 0; i < 64; ++i) bytes[i] = static_cast<char>(i);
  load("a.bin", bytes);
  for (auto column : {THexEditor::Column::Hex, THexEditor::Column::Text}) {
    const QPoint from = ed().byteRect(2, column).center();
    const QPoint to = ed().byteRect(21, column).center();
    ASSERT_FALSE(from.isNull());
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    EXPECT_EQ(ed().cursorPosition(), 2);
    EXPECT_EQ(ed().activeColumn(), column);
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_EQ(ed().selectionStart(), 2);
    EXPECT_EQ(ed().selectionLength(), 20); // bytes 2 to 21
    // Dragging backwards includes the byte pressed on.
    mouse(QEvent::MouseButtonPress, to, Qt::LeftButton);
    mouse(QEvent::MouseMove, from, Qt::LeftButton);
    EXPECT_EQ(ed().selectionStart(), 2);
    EXPECT_EQ(ed().selectionLength(), 20);
    // Shift+click extends from the anchor.
    mouse(QEvent::MouseButtonPress, ed().byteRect(5, column).center(), Qt::LeftButton);
    mouse(QEvent::MouseButtonPress, ed().byteRect(9, column).center(), Qt::LeftButton,
          Qt::ShiftModifier);
    EXPECT_EQ(ed().selectionStart(), 5);
    EXPECT_EQ(ed().selectionLength(), 4);
  }
}

TEST_F(HexEditorTest, NavigationKeys) {
  load("a.bin", std::string(10000, 'x'));
  ed().setFocus();
  const qint64 page = ed().visibleRows() * 16;
  ASSERT_GT(page, 16);
  ed().setCursorPosition(37);
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    qint64 expected;
  } steps[] = {
      {Qt::Key_Home, Qt::NoModifier, 32},        {Qt::Key_End, Qt::NoModifier, 47},
      {Qt::Key_Down, Qt::NoModifier, 63},        {Qt::Key_Up, Qt::NoModifier, 47},
      {Qt::Key_Left, Qt::NoModifier, 46},        {Qt::Key_PageDown, Qt::NoModifier, 46 + page},
      {Qt::Key_PageUp, Qt::NoModifier, 46},      {Qt::Key_PageUp, Qt::NoModifier, 14},
      {Qt::Key_End, Qt::ControlModifier, 10000}, {Qt::Key_PageDown, Qt::NoModifier, 10000},
      {Qt::Key_Home, Qt::ControlModifier, 0},    {Qt::Key_Left, Qt::NoModifier, 0},
  };
  for (const auto& s : steps) {
    key(s.key, s.mods);
    EXPECT_EQ(ed().cursorPosition(), s.expected)
        << QKeySequence(s.key | s.mods).toString().toStdString();
    const QRect r = ed().byteRect(ed().cursorPosition(), THexEditor::Column::Hex);
    EXPECT_FALSE(r.isEmpty()) << "caret scrolled out of view";
  }
  // Shift with Ctrl+End selects to the end.
  ed().setCursorPosition(9990);
  key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ed().selectionStart(), 9990);
  EXPECT_EQ(ed().selectionLength(), 10);
}

TEST_F(HexEditorTest, GoToOffsetAsksForHexadecimal) {
  load("a.bin", std::string(4096, 'x'));
  ed().setFocus();
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setTextValue("a1F");
    dialog->accept();
  });
  key(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(ed().cursorPosition(), 0xA1F);
  ed().goToOffset(1 << 20);
  EXPECT_EQ(ed().cursorPosition(), 4096);
}

TEST_F(HexEditorTest, SaveKeepsABackupAndSaveAsThenSaveWritesTheNewFile) {
  const QString p = load("a.bin", "hello");
  ed().setFocus();
  keys("4A");
  ASSERT_TRUE(ed().isModified());
  ed().save();
  EXPECT_EQ(readFile(p.toStdString()), "Jello");
  EXPECT_EQ(readFile(p.toStdString() + ".bak"), "hello");
  EXPECT_FALSE(ed().isModified()); // so "Save" is no longer offered
  EXPECT_EQ(ed().cursorPosition(), 1);

  const QString other = QString::fromStdString(dir_.file("b.bin"));
  ed().saveAs(other);
  EXPECT_EQ(ed().fileName(), other);
  EXPECT_FALSE(ed().canUndo());
  EXPECT_FALSE(ed().isModified());
  keys("21");
  ed().save();
  EXPECT_EQ(readFile(other.toStdString()), "J!llo");
  EXPECT_EQ(readFile(other.toStdString() + ".bak"), "Jello");
  EXPECT_EQ(readFile(p.toStdString()), "Jello");
}

TEST_F(HexEditorTest, SparseTwoGiBFileScrollsToItsEnd) {
  const std::string path = dir_.file("big.bin");
  const std::uint64_t size = std::uint64_t{1} << 31;
  {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ASSERT_EQ(::pwrite(fd, "END!", 4, static_cast<off_t>(size - 4)), 4);
    ::close(fd);
  }
  ed().load(QString::fromStdString(path));
  EXPECT_EQ(ed().dataSize(), static_cast<qint64>(size));
  shot();
  ed().setFocus();
  key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(ed().cursorPosition(), static_cast<qint64>(size));
  const qint64 lastRow = static_cast<qint64>(size / 16); // the row after the data, for appending
  EXPECT_EQ(ed().topRow(), lastRow - ed().visibleRows() + 1);
  QScrollBar* bar = ed().verticalScrollBar();
  EXPECT_EQ(bar->value(), bar->maximum());
  shot();
  // Rows above the scroll bar's int range are reached in proportion.
  bar->setValue(bar->maximum() / 2);
  EXPECT_NEAR(static_cast<double>(ed().topRow()), static_cast<double>(lastRow) / 2,
              lastRow * 0.001);
  const qint64 top = ed().topRow();
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(ed().topRow(), top + 1);
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(ed().topRow(), top + 1 - ed().visibleRows());
  shot();
  // The last byte can be edited there.
  ed().goToOffset(static_cast<qint64>(size - 1));
  keys("3F");
  EXPECT_EQ(ed().dataSize(), static_cast<qint64>(size));
  EXPECT_TRUE(ed().isModified());
}

TEST_F(HexEditorTest, FileShortenedByAnotherProgramWhileShown) {
  const QString p = load("a.bin", std::string(300000, 'q'));
  shot();
  int status = -1;
  runCommand("truncate -s 100 '" + p.toStdString() + "'", &status);
  ASSERT_EQ(status, 0);
  ed().setFocus();
  key(Qt::Key_End, Qt::ControlModifier);
  shot();
  key(Qt::Key_PageUp);
  shot();
  keys("00");
  EXPECT_THROW(ed().save(), HexFileError);
  EXPECT_EQ(fs::file_size(p.toStdString()), 100u);
  EXPECT_TRUE(ed().isModified());
}

TEST_F(HexEditorTest, DrawsTheColoursAndKeepsThePositionMarkedWithoutFocus) {
  load("a.bin", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  other_->setFocus();
  ed().setCursorPosition(20);
  QImage img = shot();
  ASSERT_FALSE(ed().hasFocus());
  const QRect plain = ed().byteRect(3, THexEditor::Column::Hex);
  EXPECT_GT(count(img, plain, THexEditor::backgroundColor()), plain.width() * plain.height() / 2);
  // The caret's frame, aqua while another widget has the focus.
  const QRect caret = ed().byteRect(20, THexEditor::Column::Hex);
  EXPECT_GE(count(img, QRect(caret.left() - 1, caret.top(), 1, caret.height()),
                  THexEditor::unfocusedFrame()),
            caret.height() - 1);
  // A changed byte: light yellow background and maroon digits.
  ed().setCursorPosition(5);
  ed().setFocus();
  keys("7");
  ed().setCursorPosition(0);
  img = shot();
  const QRect changed = ed().byteRect(5, THexEditor::Column::Hex);
  EXPECT_GT(count(img, changed, THexEditor::changedBackground()),
            changed.width() * changed.height() / 3);
  EXPECT_GT(count(img, changed, THexEditor::changedText()), 0);
  const QRect changedChar = ed().byteRect(5, THexEditor::Column::Text);
  EXPECT_GT(count(img, changedChar, THexEditor::changedBackground()), 0);
  if (ed().hasFocus()) {
    const QRect c0 = ed().byteRect(0, THexEditor::Column::Hex);
    EXPECT_GE(
        count(img, QRect(c0.left() - 1, c0.top(), 1, c0.height()), THexEditor::focusedFrame()),
        c0.height() - 1);
  }
  // The offset column: the current row on the button shadow colour, others on the button face.
  const QPalette pal = ed().palette();
  EXPECT_EQ(img.pixelColor(2, caret.top() + 1).rgb(), pal.color(QPalette::Button).rgb());
  EXPECT_EQ(img.pixelColor(2, ed().byteRect(0, THexEditor::Column::Hex).top() + 1).rgb(),
            pal.color(QPalette::Dark).rgb());
}

TEST(HexEditorOffsets, AtLeastEightUpperCaseDigitsWithoutPrefix) {
  EXPECT_EQ(THexEditor::offsetText(0x1F0), "000001F0");
  EXPECT_EQ(THexEditor::offsetText(0xFFFFFFF0), "FFFFFFF0");
  EXPECT_EQ(THexEditor::offsetText(0x123456789A, 10), "123456789A");
}

} // namespace
