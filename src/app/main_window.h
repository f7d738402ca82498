#pragma once
// TForm1, the main window: it owns the controls, the shared state of the viewer and the
// dialogs, and wires their events. The folder browser pane is a FolderBrowser the window owns;
// the window keeps the commands that drive it.
#include "app/history.h"
#include "app/main_menu.h"
#include "app/settings.h"
#include "browser/folder_browser.h"
#include "viewers/text_file.h"
#include "app/splash.h"

#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;
class THexEditor;

namespace quintex {
namespace archive {
class TArcReader;
class TCustomExtractor;
}

class ArchiveListModel;
class StatusPanels;
class TForm5;
class TfrmExtract;
class TfrmOverwrite;
class TForm6;

// The window's arrangements of tree, file list and content pane. The numbers are the ones the
// menus carry; settings store them less one.
enum class WindowLayout { TreeListLeft = 1, TreeLeft = 2, ListLeft = 3, NoLeft = 4, OnlyContent = 5 };
// The layout a number names, none for a number outside 1..5.
std::optional<WindowLayout> windowLayoutOf(int number);

class TForm1 : public QMainWindow {
  Q_OBJECT
public:
  // `commandLineFile`: the file named on the command line (already joined and absolute), or
  // empty. `splash` is closed at the end of the start-up sequence.
  explicit TForm1(QString commandLineFile = {}, TfrmWelcome* splash = nullptr,
                  QWidget* parent = nullptr);
  ~TForm1() override;

  // --- Shared state ----------------------------------------------------------------------
  QString CurrentFile;
  QString LastListPath;
  quint8 DisplayMode = 0;   // 0 Normal, 1 ASCII, 2 Hex
  quint8 ViewerKind = 0;
  qint32 PlayingKind = 0;
  bool Utf8Decoding = false;
  qint32 StartAnimation = 0;
  qint32 CloseAnimation = 0;
  QString BaseCaption;
  HistoryList History;      // HistoryList of the design: newest first, at most six
  bool SearchRunning = false;
  std::vector<std::string> FilterList;
  ListViewStyle ListViewMode = ListViewStyle::Unset;
  WindowLayout LayoutMode = WindowLayout::TreeLeft;
  float ZoomScale = 1.0f;
  qint32 ZoomIndex = -1;
  double ZoomLevels[20] = {};
  AppSettings Settings;     // as read at start

  // --- Controls ----------------------------------------------------------------------------
  QToolBar* ToolBar1 = nullptr;
  QComboBox* filter = nullptr;
  QToolButton *up = nullptr, *searchfiles = nullptr, *bviewtype = nullptr, *layout = nullptr,
              *bnext = nullptr, *bprev = nullptr, *bnormal = nullptr, *bascii = nullptr,
              *bhex = nullptr, *zoomout = nullptr, *zoomin = nullptr, *rorate = nullptr,
              *rotateleft = nullptr, *updownmirror = nullptr, *leftrightmirror = nullptr,
              *playlist = nullptr, *stop = nullptr, *utf8 = nullptr, *bextract = nullptr;
  StatusPanels* StatusBar1 = nullptr;
  QWidget* PanelContent = nullptr;
  QWidget* PanelLeft = nullptr;
  QSplitter* Splitter1 = nullptr;
  QSplitter* Splitter2 = nullptr;
  QWidget* PanelRight = nullptr;
  QWidget* PanelRightTop = nullptr;
  QSplitter* Splitter3 = nullptr;
  // The folder tree (in Splitter2) and the tabs of file list and search results (in
  // PanelRightTop).
  FolderBrowser* Browser = nullptr;
  QStackedWidget* pcontent = nullptr;
  QWidget* Panel3 = nullptr;
  QLabel* Label1 = nullptr;
  QProgressBar* ProgressBar2 = nullptr;
  QWidget* Panel2 = nullptr;
  QWidget* mp = nullptr;
  // The viewer slots of the content pane.
  THexEditor* hexedit = nullptr;
  QWidget* flash = nullptr;
  QWidget* Pdf1 = nullptr;
  QWidget* bs = nullptr;
  QScrollArea* sbox = nullptr;
  QWidget* ole = nullptr;
  QScrollArea* sboximg = nullptr;
  QLabel* img = nullptr;
  QWidget* real = nullptr;
  QTreeView* ListView1 = nullptr;
  ArchiveListModel* ListView1Model = nullptr;
  QStackedWidget* richedit = nullptr;      // the text slot: plain or rich text
  QPlainTextEdit* richeditPlain = nullptr;
  QTextEdit* richeditRich = nullptr;
  QScrollArea* ScrollAvi = nullptr;
  QWidget* Panel1 = nullptr;
  QMenu *PopupLayout = nullptr, *PopupViewType = nullptr, *PopupPlaylist = nullptr,
        *popmenuZip = nullptr;
  QTimer* Timer1 = nullptr;

  MainMenuItems Menu;
  QMenu* FileMenu = nullptr;  // Menu.File1
  // An item by its objectName. Only the code of the content viewers and the archive view
  // still looks items up this way; it goes once that code uses Menu.
  QAction* menuItem(const QString& name) const;

  // The dialogs that live as long as the window, in the order they were created.
  std::vector<QPointer<QDialog>> LivingDialogs;
  TForm5* Form5 = nullptr;  // folder list editor
  TForm6* Form6 = nullptr;  // its add dialog
  TfrmExtract* frmExtract = nullptr;
  TfrmOverwrite* frmOverwrite = nullptr;

  // --- Operations used across the program ---------------------------------------------------
  void ShowCurrentFile();
  void OpenFile(const QString& path);
  void SetDisplayMode(int mode);
  void SetStatusPanel(int panel, const QString& text);
  void ShowStatusMessage(const QString& text);
  void ShowFileStatus(const QString& path);
  void stopClick();

  // The dispatch by extension, and which entry it used last (for the tests and the status).
  void ShowByExtension();
  void ShowAsHex();
  void ShowPeReport();
  void SaveafileasHEXmode1Click();
  QString LastHexDumpName;
  QString LastEntry;

  // Text view
  void ShowAsText();
  void ShowRichText();
  void utf8Click();
  void Wrap1Click();
  void Font1Click();
  void SelectAll1Click();
  void Find1Click();
  void FindDialog1Find();
  void FindAgain1Click();
  void richeditSelectionChange();
  void SaveClick();
  void SaveAsClick();
  // The Edit menu's enabled states, routed by ViewerKind.
  void updateEditActions();
  QString FindText;
  QFont LastChosenFont;          // what the font dialog starts from
  QDialog* FindDialog1 = nullptr;
  TextEncoding TextFileEncoding = TextEncoding::Cp1252;
  LineEnd TextFileLineEnd = LineEnd::Lf;
  bool TextIsWholeFile = true;   // false: read-only, "&Save" not offered
  // Files larger than this show their beginning only (read-only): the text widget needs about
  // ten bytes of memory per character shown.
  std::uint64_t TextViewLimit = 16ull << 20;
  // The text view gets this many characters at once, the rest in parts of this size between
  // events, so the window answers while a long text arrives.
  qsizetype TextChunkChars = 256 * 1024;
  bool textStillArriving() const { return !pendingText_.isEmpty(); }

  // Archive listing
  void ShowArchive();
  void ListView1ColumnClick(int column);
  void bextractClick();
  std::unique_ptr<archive::TArcReader> ArcReader1;
  qint32 ArchiveSortColumn = 0;
  bool ArchiveSortAscending = false;
  bool archiveReading() const { return archiveReading_; }
  // Extraction: the extractor of the last run (only set), and whether one runs now.
  archive::TCustomExtractor* CurrentExtractor = nullptr;
  bool extracting() const { return extracting_; }
  // The extractor serving an archive type, created on first use and kept; null for a type
  // the window does not extract.
  archive::TCustomExtractor* extractorFor(int arcType);

  // History
  void LoadHistory();
  void SaveHistory();
  void AddToHistory(const QString& path);
  void RebuildHistoryMenu();
  void HistoryFileClick(QAction* item);

  // Folder browser
  void SetTreePath(const QString& folder);   // throws "Error setting path: ..."
  QString TreePath() const;
  // Full path of the entry selected in the file list, empty when none is.
  QString ListSelectedPath() const;
  void listChange();
  void slistSelectItem();
  void filterChange();
  void treeChange();
  void SelectFilter(int index);
  void treeClick();
  void upClick();
  void listColumnClick(int column);
  void SetLayout(WindowLayout value);
  void layoutClick();
  void SortFileList(int column);
  void SetListViewMode(ListViewStyle mode);
  void bviewtypeClick();
  void bnextClick();
  void bprevClick();
  void ShowFileListsGrids1Click();
  // Reads the shown folder again, keeping the selected entry (F5, changes on disk).
  void RefreshFileList();
  // Double click or Enter in the file list: a folder is entered, a file opened by the desktop.
  void listActivated(int row);

  // Folder favourites
  void RebuildFolderMenu();
  void OpenFavouriteFolder(QAction* item);
  void EditFolderList1Click();

  // Settings dialog
  void config2Click();

  // Start-up and shutdown (also reached through the show and close events).
  void FormShow();
  bool startupDone() const { return startupDone_; }
  // Runs `f` inside the error guard: what escapes is shown in a message box.
  bool guard(const std::function<void()>& f);

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void buildControls();
  void buildToolBar();
  void buildMenus();
  void buildContentPane();
  void createLivingDialogs();
  void connectBrowser();
  void connectTextView();
  void connectHexView();
  void connectArchiveView();
  void listArchive(const QString& path);
  void bindExtractor(archive::TCustomExtractor& x);
  void setExtractCommandsEnabled(bool on);
  void showFileCount();
  void FormCreate();
  void playOpeningAnimation();
  void applyViewerCommandsDisabled();

  QString commandLineFile_;
  QPointer<TfrmWelcome> splash_;
  bool startupDone_ = false;
  bool shutdownDone_ = false;
  bool closingAnimationDone_ = false;
  bool archiveReading_ = false;
  QString pendingArchive_;     // selected while another listing ran
  bool closeAfterListing_ = false;
  bool extracting_ = false;
  bool closeAfterExtract_ = false;
  std::vector<std::pair<std::string, std::shared_ptr<archive::TCustomExtractor>>> extractors_;
  void appendTextChunk(quint64 generation);
  quint64 textLoadGeneration_ = 0;
  QString pendingText_;        // the part of the text not yet in the view  // a selection restored by the program shows nothing anew
};

} // namespace quintex
