// The tool bar and the main menu of the main window, built from tables.
#include "main_window.h"

#include "app/main_menu.h"

#include "app/about_dialog.h"
#include "app/product.h"
#include "app/settings_dialog.h"
#include "app/splash.h"
#include "app/status_panels.h"
#include "platform/data_dir.h"
#include "platform/shell_open.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace quintex {
namespace {

enum : unsigned {
  kTop = 1,    // starts a top-level menu
  kSub = 2,    // starts a submenu of the current menu
  kEndSub = 4, // ends the submenu
  kSeparator = 8,
  kCheckable = 16,
  kChecked = 32,
  kHidden = 64,
  kDisabled = 128, // its dialog or viewer comes later; enabled by whoever builds it
};

struct MenuRow {
  unsigned flags;
  const char* name;
  const char* caption;
  const char* shortcut;
  const char* group;             // radio group, or nullptr
  QAction* MainMenuItems::*item; // where the item goes, or nullptr (separators)
  QMenu* MainMenuItems::*menu;   // where a menu or submenu goes, or nullptr
};

// clang-format off
constexpr MenuRow kMenu[] = {
    {kTop, "File1", "&File", nullptr, nullptr, nullptr, &MainMenuItems::File1},
    {kCheckable | kChecked, "Normal1", "Normal", "Ctrl+Alt+N", "mode", &MainMenuItems::Normal1, nullptr},
    {kCheckable, "Ascii1", "Ascii", "Ctrl+Alt+A", "mode", &MainMenuItems::Ascii1, nullptr},
    {kCheckable, "Hex1", "Hex", "Ctrl+Alt+H", "mode", &MainMenuItems::Hex1, nullptr},
    {kSeparator, "N1", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0, "Previousfile1", "&Previous file", "F11", nullptr, &MainMenuItems::Previousfile1, nullptr},
    {0, "Nextfile1", "&Next file", "F12", nullptr, &MainMenuItems::Nextfile1, nullptr},
    {kSeparator, "N2", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0, "Exit1", "E&xit", "Ctrl+Alt+X", nullptr, &MainMenuItems::Exit1, nullptr},

    {kTop, "View1", "&View", nullptr, nullptr, nullptr, &MainMenuItems::View1},
    {kCheckable | kChecked, "viewSB", "StatusBar", nullptr, nullptr, &MainMenuItems::viewSB, nullptr},
    {kSeparator, "N3", nullptr, nullptr, nullptr, nullptr, nullptr},
    {kCheckable, "menuVV1", "Details", nullptr, "view", &MainMenuItems::menuVV1, nullptr},
    {kCheckable, "menuVV2", "List", nullptr, "view", &MainMenuItems::menuVV2, nullptr},
    {kCheckable, "menuVV3", "Large Icon", nullptr, "view", &MainMenuItems::menuVV3, nullptr},
    {kCheckable, "menuVV4", "Small Icon", nullptr, "view", &MainMenuItems::menuVV4, nullptr},
    {kSub, "Sort1", "&Sort", nullptr, nullptr, &MainMenuItems::Sort1, &MainMenuItems::Sort1Menu},
    {kCheckable, "ByName1", "By &Name", nullptr, "sort", &MainMenuItems::ByName1, nullptr},
    {kCheckable, "BySize1", "By Si&ze", nullptr, "sort", &MainMenuItems::BySize1, nullptr},
    {kCheckable, "ByType1", "By &Type", nullptr, "sort", &MainMenuItems::ByType1, nullptr},
    {kCheckable, "ByDate1", "By &Date", nullptr, "sort", &MainMenuItems::ByDate1, nullptr},
    {kEndSub, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {kSeparator, "N4", nullptr, nullptr, nullptr, nullptr, nullptr},
    {kCheckable, "menuV1", "Left:Tree+List   Right:Content", nullptr, "layout", &MainMenuItems::menuV1, nullptr},
    {kCheckable | kChecked, "menuV2", "Left:Tree   Right:List+Content", nullptr, "layout", &MainMenuItems::menuV2, nullptr},
    {kCheckable, "menuV3", "Left:List   Right:Content", nullptr, "layout", &MainMenuItems::menuV3, nullptr},
    {kCheckable, "menuV4", "Left:None   Right:List+Content", nullptr, "layout", &MainMenuItems::menuV4, nullptr},
    {kCheckable, "menuV5", "Only Content", nullptr, "layout", &MainMenuItems::menuV5, nullptr},
    {kSeparator, "N5", nullptr, nullptr, nullptr, nullptr, nullptr},
    {kCheckable | kChecked, "ShowFileListsGrids1", "Show grid ", nullptr, nullptr, &MainMenuItems::ShowFileListsGrids1, nullptr},

    {kTop, "Config1", "&Config", nullptr, nullptr, nullptr, &MainMenuItems::Config1},
    {kDisabled, "Font1", "&Font...", nullptr, nullptr, &MainMenuItems::Font1, nullptr},
    {0, "config2", "&Config...", nullptr, nullptr, &MainMenuItems::config2, nullptr},

    {kTop, "Edit2Menu", "&Edit", nullptr, nullptr, nullptr, &MainMenuItems::Edit2Menu},
    {kDisabled, "Undo1", "&Undo", "Ctrl+Z", nullptr, &MainMenuItems::Undo1, nullptr},
    {kDisabled, "Redo1", "&Redo", "Shift+Ctrl+Z", nullptr, &MainMenuItems::Redo1, nullptr},
    {kSeparator, "N6", nullptr, nullptr, nullptr, nullptr, nullptr},
    {kDisabled, "Cut1", "&Cut", "Ctrl+X", nullptr, &MainMenuItems::Cut1, nullptr},
    {kDisabled, "Copy1", "Cop&y", "Ctrl+C", nullptr, &MainMenuItems::Copy1, nullptr},
    {kDisabled, "Paste1", "&Paste", "Ctrl+V", nullptr, &MainMenuItems::Paste1, nullptr},
    {kDisabled, "SelectAll1", "Select All", "Ctrl+A", nullptr, &MainMenuItems::SelectAll1, nullptr},
    {kSeparator, "N7", nullptr, nullptr, nullptr, nullptr, nullptr},
    {kDisabled, "Find1", "&Find...", "Ctrl+F", nullptr, &MainMenuItems::Find1, nullptr},
    {kDisabled, "FindAgain1", "Find Again", "F3", nullptr, &MainMenuItems::FindAgain1, nullptr},
    {kSeparator, "N8", nullptr, nullptr, nullptr, nullptr, nullptr},
    {kDisabled, "Save1", "&Save", "Ctrl+S", nullptr, &MainMenuItems::Save1, nullptr},
    {kDisabled, "SaveAs1", "Save &As...", nullptr, nullptr, &MainMenuItems::SaveAs1, nullptr},
    {kSeparator, "N9", nullptr, nullptr, nullptr, nullptr, nullptr},
    {kCheckable | kChecked | kDisabled, "Wrap1", "Wrap", nullptr, nullptr, &MainMenuItems::Wrap1, nullptr},
    {kCheckable | kDisabled, "UTF81", "UTF8", nullptr, nullptr, &MainMenuItems::UTF81, nullptr},

    {kTop, "Zoom1", "&Image", nullptr, nullptr, nullptr, &MainMenuItems::Zoom1},
    {kDisabled, "More1", "More", "Ctrl+I", nullptr, &MainMenuItems::More1, nullptr},
    {kDisabled, "Less1", "Less", "Ctrl+O", nullptr, &MainMenuItems::Less1, nullptr},
    {kCheckable | kDisabled, "ActualSize1", "Actual Size", "Ctrl+Alt+I", "fit", &MainMenuItems::ActualSize1, nullptr},
    {kCheckable | kChecked | kDisabled, "AutoBestfit1", "Best fit", "Ctrl+Alt+O", "fit", &MainMenuItems::AutoBestfit1, nullptr},
    {kSeparator, "N10", nullptr, nullptr, nullptr, nullptr, nullptr},
    {kDisabled, "Rotate1", "Rotate 90", "Ctrl+R", nullptr, &MainMenuItems::Rotate1, nullptr},
    {kDisabled, "RorateLeft1", "Rorate -90", "Ctrl+L", nullptr, &MainMenuItems::RorateLeft1, nullptr},
    {kDisabled, "UpDownmirror1", "Up-Down mirror", nullptr, nullptr, &MainMenuItems::UpDownmirror1, nullptr},
    {kDisabled, "LeftRightmirror1", "Left-Right mirror", nullptr, nullptr, &MainMenuItems::LeftRightmirror1, nullptr},
    {kSeparator, "N11", nullptr, nullptr, nullptr, nullptr, nullptr},
    {kSub | kDisabled, "SettoWallPaper1", "Set WallPaper", nullptr, nullptr, &MainMenuItems::SettoWallPaper1, &MainMenuItems::SettoWallPaper1Menu},
    {0, "Centered1", "Centered", nullptr, nullptr, &MainMenuItems::Centered1, nullptr},
    {0, "Tiled1", "Tiled", nullptr, nullptr, &MainMenuItems::Tiled1, nullptr},
    {0, "Streched1", "Streched", nullptr, nullptr, &MainMenuItems::Streched1, nullptr},
    {kEndSub, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {kDisabled, "SaveasaJPEG1", "Save as a JPEG...", nullptr, nullptr, &MainMenuItems::SaveasaJPEG1, nullptr},
    {kDisabled, "SaveasaBMP1", "Save as a BMP...", nullptr, nullptr, &MainMenuItems::SaveasaBMP1, nullptr},

    {kTop, "Media1", "&Music", nullptr, nullptr, nullptr, &MainMenuItems::Media1},
    {kHidden, "Addfiletoplaylist1", "Add file to playlist", nullptr, nullptr, &MainMenuItems::Addfiletoplaylist1, nullptr},
    {kDisabled, "ModifyPlayList1", "Edit playlist", nullptr, nullptr, &MainMenuItems::ModifyPlayList1, nullptr},
    {kSub | kDisabled, "PlayPlayList1", "Play a playlist", nullptr, nullptr, &MainMenuItems::PlayPlayList1, &MainMenuItems::PlayPlayList1Menu},
    {kEndSub, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {kDisabled, "Stopplay1", "Stop play", nullptr, nullptr, &MainMenuItems::Stopplay1, nullptr},

    {kTop, "Tools1", "&Tools", nullptr, nullptr, nullptr, &MainMenuItems::Tools1},
    {kDisabled, "Searchfiles1", "Search files in disk...", nullptr, nullptr, &MainMenuItems::Searchfiles1, nullptr},
    {kDisabled, "Copysearchedfilestonewfolder1", "Copy found files to new folder...", nullptr, nullptr, &MainMenuItems::Copysearchedfilestonewfolder1, nullptr},
    {kSeparator, "N12", nullptr, nullptr, nullptr, nullptr, nullptr},
    {kDisabled, "convert1", "Number &convert...", nullptr, nullptr, &MainMenuItems::convert1, nullptr},
    {kDisabled, "Asciitable1", "&ASCII Table...", nullptr, nullptr, &MainMenuItems::Asciitable1, nullptr},
    {kSeparator, "N13", nullptr, nullptr, nullptr, nullptr, nullptr},
    {kDisabled, "ExtracttextfromPDF1", "Extract Text from PDF...", nullptr, nullptr, &MainMenuItems::ExtracttextfromPDF1, nullptr},
    {kDisabled, "FileNamemanager1", "FileName Manager...", nullptr, nullptr, &MainMenuItems::FileNamemanager1, nullptr},
    {kDisabled, "ConvertWAVtoMP31", "Convert WAV to MP3...", nullptr, nullptr, &MainMenuItems::ConvertWAVtoMP31, nullptr},
    {kSeparator, "N14", nullptr, nullptr, nullptr, nullptr, nullptr},
    {kDisabled, "Extract1", "Zip E&xtract...", nullptr, nullptr, &MainMenuItems::Extract1, nullptr},
    {kHidden, "FileTypeDictionary1", "File Type Dictionary", nullptr, nullptr, &MainMenuItems::FileTypeDictionary1, nullptr},
    {0, "SaveafileasHEXmode1", "Save current file in HEX mode", nullptr, nullptr, &MainMenuItems::SaveafileasHEXmode1, nullptr},

    {kTop, "Favourate1", "F&olders", nullptr, nullptr, nullptr, &MainMenuItems::Favourate1},
    {0, "EditFolderList1", "Edit FolderList", nullptr, nullptr, &MainMenuItems::EditFolderList1, nullptr},
    {kSeparator, "N15", nullptr, nullptr, nullptr, nullptr, nullptr},
    {kSub, "Folders1", "Folders", nullptr, nullptr, &MainMenuItems::Folders1, &MainMenuItems::Folders1Menu},
    {kEndSub, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},

    {kTop, "Help1", "&Help", nullptr, nullptr, nullptr, &MainMenuItems::Help1},
    {0, "Help2", "&Help", nullptr, nullptr, &MainMenuItems::Help2, nullptr},
    {0, "OnlineHelp1", "&Online Help", nullptr, nullptr, &MainMenuItems::OnlineHelp1, nullptr},
    {0, "GotoHomepage1", "Go to the Homepage", nullptr, nullptr, &MainMenuItems::GotoHomepage1, nullptr},
    {0, "Mailto1", nullptr, nullptr, nullptr, &MainMenuItems::Mailto1, nullptr},  // caption: "Mail to:" and the address
    {kSeparator, "N16", nullptr, nullptr, nullptr, nullptr, nullptr},
    {0, "About1", "&About...", nullptr, nullptr, &MainMenuItems::About1, nullptr},
};

// Pop-up menus: view style and layout of the tool buttons.
constexpr MenuRow kPopupViewType[] = {
    {kCheckable, "menuPP1", "report", nullptr, "view", &MainMenuItems::menuPP1, nullptr},
    {kCheckable, "menuPP2", "list", nullptr, "view", &MainMenuItems::menuPP2, nullptr},
    {kCheckable, "menuPP3", "icon", nullptr, "view", &MainMenuItems::menuPP3, nullptr},
    {kCheckable, "menuPP4", "smallicon", nullptr, "view", &MainMenuItems::menuPP4, nullptr},
};
constexpr MenuRow kPopupLayout[] = {
    {kCheckable, "menuL1", "Left:Tree+List   Right:Content", nullptr, "layout", &MainMenuItems::menuL1, nullptr},
    {kCheckable | kChecked, "menuL2", "Left:Tree   Right:List+Content", nullptr, "layout", &MainMenuItems::menuL2, nullptr},
    {kCheckable, "menuL3", "Left:List   Right:Content", nullptr, "layout", &MainMenuItems::menuL3, nullptr},
    {kCheckable, "menuL4", "Top:List   Down:Content", nullptr, "layout", &MainMenuItems::menuL4, nullptr},
    {kCheckable, "menuL5", "Only Content", nullptr, "layout", &MainMenuItems::menuL5, nullptr},
};

struct ButtonRow {
  QToolButton* TForm1::*member;
  const char* name;
  const char* hint;
  const char* icon;  // freedesktop icon name
  QStyle::StandardPixmap fallback;
  const char* label; // shown when no icon theme is installed
  bool enabled;
};

constexpr ButtonRow kButtons[] = {
    {&TForm1::up, "up", "To Up folder", "go-up", QStyle::SP_FileDialogToParent, "Up", true},
    {&TForm1::searchfiles, "searchfiles", "Search files in disk", "system-search", QStyle::SP_FileDialogContentsView, "Search", false},
    {&TForm1::bviewtype, "bviewtype", "Change FileListMode", "view-list-details", QStyle::SP_FileDialogDetailedView, "View", true},
    {&TForm1::layout, "layout", "Switch the window layout", "view-split-left-right", QStyle::SP_TitleBarNormalButton, "Layout", true},
    {nullptr, nullptr, nullptr, nullptr, QStyle::SP_CustomBase, nullptr, false},
    {&TForm1::bnext, "bnext", "Show Next File", "go-next", QStyle::SP_ArrowForward, "Next", true},
    {&TForm1::bprev, "bprev", "Show Previous File", "go-previous", QStyle::SP_ArrowBack, "Prev", true},
    {nullptr, nullptr, nullptr, nullptr, QStyle::SP_CustomBase, nullptr, false},
    {&TForm1::bnormal, "bnormal", "Show file in normal mode", "document-preview", QStyle::SP_FileIcon, "Normal", true},
    {&TForm1::bascii, "bascii", "Show file in ASCII mode", "text-x-generic", QStyle::SP_FileDialogListView, "ASCII", true},
    {&TForm1::bhex, "bhex", "Show file in Hex mode", "application-octet-stream", QStyle::SP_DriveHDIcon, "Hex", true},
    {nullptr, nullptr, nullptr, nullptr, QStyle::SP_CustomBase, nullptr, false},
    {&TForm1::zoomout, "zoomout", "Zoom out", "zoom-out", QStyle::SP_CustomBase, "-", false},
    {&TForm1::zoomin, "zoomin", "Zoom in", "zoom-in", QStyle::SP_CustomBase, "+", false},
    {&TForm1::rorate, "rorate", "Image Rotate to Right", "object-rotate-right", QStyle::SP_BrowserReload, "R", false},
    {&TForm1::rotateleft, "rotateleft", "Image Rotate to Left", "object-rotate-left", QStyle::SP_CustomBase, "L", false},
    {&TForm1::updownmirror, "updownmirror", "up-down mirror", "object-flip-vertical", QStyle::SP_CustomBase, "UD", false},
    {&TForm1::leftrightmirror, "leftrightmirror", "left-right mirror", "object-flip-horizontal", QStyle::SP_CustomBase, "LR", false},
    {nullptr, nullptr, nullptr, nullptr, QStyle::SP_CustomBase, nullptr, false},
    {&TForm1::playlist, "playlist", "Select a playlist to play", "media-playlist-repeat", QStyle::SP_MediaPlay, "Play", false},
    {&TForm1::stop, "stop", "Stop play", "media-playback-stop", QStyle::SP_MediaStop, "Stop", false},
    {nullptr, nullptr, nullptr, nullptr, QStyle::SP_CustomBase, nullptr, false},
    {&TForm1::utf8, "utf8", "Encode With UTF-8", "format-text-direction-ltr", QStyle::SP_CustomBase, "UTF-8", false},
    {&TForm1::bextract, "bextract", "Extract...", "archive-extract", QStyle::SP_DialogSaveButton, "Extract", false},
};
// clang-format on

QKeySequence shortcutOf(const char* text) {
  return text ? QKeySequence(QString::fromLatin1(text)) : QKeySequence();
}

// Adds the rows to `menu`; kSub and kEndSub rows open and close submenus.
void addRows(QMenu* menu, const MenuRow* rows, std::size_t count,
             QHash<QString, QActionGroup*>& groups, MainMenuItems& items) {
  std::vector<QMenu*> stack{menu};
  for (std::size_t i = 0; i < count; ++i) {
    const MenuRow& r = rows[i];
    if (r.flags & kEndSub) {
      stack.pop_back();
      continue;
    }
    QMenu* into = stack.back();
    QAction* a;
    if (r.flags & kSeparator) {
      a = into->addSeparator();
    } else if (r.flags & kSub) {
      QMenu* sub = into->addMenu(QString::fromLatin1(r.caption));
      sub->setObjectName(QString::fromLatin1(r.name) + QStringLiteral("Menu"));
      a = sub->menuAction();
      stack.push_back(sub);
      items.*r.menu = sub;
    } else {
      a = into->addAction(QString::fromLatin1(r.caption ? r.caption : ""));
      a->setShortcut(shortcutOf(r.shortcut));
    }
    a->setObjectName(QString::fromLatin1(r.name));
    if (r.item) items.*r.item = a;
    if (r.flags & kCheckable) {
      a->setCheckable(true);
      a->setChecked(r.flags & kChecked);
    }
    if (r.group) {
      const QString key = QString::fromLatin1(r.group) + QString::number(quintptr(menu), 16);
      QActionGroup*& g = groups[key];
      if (!g) g = new QActionGroup(menu);
      g->addAction(a);
    }
    if (r.flags & kHidden) a->setVisible(false);
    if (r.flags & kDisabled) a->setEnabled(false);
  }
}

// The desktop theme's tool icons are light grey; the style's own disabled look of them is
// barely lighter, so a disabled button looked usable. Disabled, an icon is drawn grey and
// faint instead.
QPixmap fadedForDisabled(const QPixmap& pixmap) {
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int gray = qGray(line[x]);
      line[x] = qRgba(gray, gray, gray, qAlpha(line[x]) * 2 / 5);
    }
  }
  return QPixmap::fromImage(image);
}

QIcon withDisabledLook(const QIcon& icon, QSize size) {
  QIcon out;
  for (const QSize s : {size, size * 2}) { // and for screens of twice the density
    const QPixmap normal = icon.pixmap(s, 1.0);
    if (normal.isNull()) continue;
    out.addPixmap(normal, QIcon::Normal);
    out.addPixmap(fadedForDisabled(normal), QIcon::Disabled);
  }
  return out.isNull() ? icon : out;
}

} // namespace

void TForm1::buildToolBar() {
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setFixedHeight(30);
  ToolBar1->setIconSize(QSize(18, 18));
  addToolBar(Qt::TopToolBarArea, ToolBar1);

  filter = new QComboBox(ToolBar1);
  filter->setObjectName(QStringLiteral("filter"));
  filter->setFixedWidth(225);
  ToolBar1->addWidget(filter);
  ToolBar1->addSeparator();

  for (const ButtonRow& b : kButtons) {
    if (!b.member) {
      ToolBar1->addSeparator();
      continue;
    }
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(QString::fromLatin1(b.name));
    button->setToolTip(QString::fromLatin1(b.hint));
    button->setAutoRaise(true);
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(b.icon));
    if (icon.isNull() && b.fallback != QStyle::SP_CustomBase)
      icon = style()->standardIcon(b.fallback);
    if (!icon.isNull()) icon = withDisabledLook(icon, ToolBar1->iconSize());
    button->setIcon(icon);
    button->setText(QString::fromLatin1(b.label));
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    button->setEnabled(b.enabled);
    QAction* holder = ToolBar1->addWidget(button);
    holder->setObjectName(QString::fromLatin1(b.name) + QStringLiteral("Holder"));
    this->*b.member = button;
    // The hidden layout button: its place on the bar stays, the button does not show.
    if (b.member == &TForm1::layout) holder->setVisible(false);
  }

  for (QToolButton* b : {bnormal, bascii, bhex}) {
    b->setCheckable(true);
    b->setAutoExclusive(true);
  }
  bnormal->setChecked(true);
  utf8->setCheckable(true);
}

void TForm1::buildMenus() {
  QHash<QString, QActionGroup*> groups;
  QMenu* current = nullptr;
  const std::size_t n = std::size(kMenu);
  std::size_t start = 0;
  auto flush = [&](std::size_t end) {
    if (current) addRows(current, kMenu + start, end - start, groups, Menu);
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (!(kMenu[i].flags & kTop)) continue;
    flush(i);
    current = menuBar()->addMenu(QString::fromLatin1(kMenu[i].caption));
    current->setObjectName(QString::fromLatin1(kMenu[i].name));
    current->menuAction()->setObjectName(QString::fromLatin1(kMenu[i].name) + "Action");
    Menu.*kMenu[i].menu = current;
    start = i + 1;
  }
  flush(n);
  menuBar()->setObjectName(QStringLiteral("MainMenu1"));
  Menu.Mailto1->setText(QStringLiteral("Mail to:") + QString::fromLatin1(product::kSupportMail));

  PopupViewType = new QMenu(this);
  PopupViewType->setObjectName(QStringLiteral("PopupViewType"));
  addRows(PopupViewType, kPopupViewType, std::size(kPopupViewType), groups, Menu);
  bviewtype->setMenu(PopupViewType);
  bviewtype->setPopupMode(QToolButton::MenuButtonPopup);
  PopupLayout = new QMenu(this);
  PopupLayout->setObjectName(QStringLiteral("PopupLayout"));
  addRows(PopupLayout, kPopupLayout, std::size(kPopupLayout), groups, Menu);
  layout->setMenu(PopupLayout);
  layout->setPopupMode(QToolButton::MenuButtonPopup);
  PopupPlaylist = new QMenu(this);
  PopupPlaylist->setObjectName(QStringLiteral("PopupPlaylist"));
  playlist->setMenu(PopupPlaylist);
  playlist->setPopupMode(QToolButton::MenuButtonPopup);
  popmenuZip = new QMenu(this);
  popmenuZip->setObjectName(QStringLiteral("popmenuZip"));
  Menu.Extract2 = popmenuZip->addAction(QStringLiteral("Extract..."));
  Menu.Extract2->setObjectName(QStringLiteral("Extract2"));
  Menu.Extract2->setEnabled(false);

  // What this window does itself; the subsystems connect their own items.
  auto on = [this](QAction* item, auto&& f) {
    connect(item, &QAction::triggered, this, [this, f] { guard(f); });
  };
  on(Menu.Exit1, [this] { close(); });
  on(Menu.viewSB, [this] { StatusBar1->setVisible(Menu.viewSB->isChecked()); });
  on(Menu.Normal1, [this] { SetDisplayMode(0); });
  on(Menu.Ascii1, [this] { SetDisplayMode(1); });
  on(Menu.Hex1, [this] { SetDisplayMode(2); });
  connect(bnormal, &QToolButton::clicked, this, [this] { guard([this] { SetDisplayMode(0); }); });
  connect(bascii, &QToolButton::clicked, this, [this] { guard([this] { SetDisplayMode(1); }); });
  connect(bhex, &QToolButton::clicked, this, [this] { guard([this] { SetDisplayMode(2); }); });
  on(Menu.Help2, [] { shellOpen(dataPath(QStringLiteral("help/help.htm"))); });
  on(Menu.OnlineHelp1, [] { shellOpen(QString::fromLatin1(product::kSupportPage)); });
  on(Menu.GotoHomepage1, [] { shellOpen(QString::fromLatin1(product::kHomePage)); });
  on(Menu.Mailto1,
     [] { shellOpen(QStringLiteral("mailto:") + QString::fromLatin1(product::kSupportMail)); });
  on(Menu.config2, [this] { config2Click(); });
  on(Menu.EditFolderList1, [this] { EditFolderList1Click(); });
  on(Menu.SaveafileasHEXmode1, [this] { SaveafileasHEXmode1Click(); });
  on(Menu.About1, [this] {
    TfrmAbout about(this);
    about.exec();
  });
}

// The settings take effect at the next start: the dialog has nothing to report to the window.
void TForm1::config2Click() {
  TForm3 dialog(this);
  dialog.exec();
}

} // namespace quintex
