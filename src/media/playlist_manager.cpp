/*
 * Lets the user edit the playlists kept on disk through two views, the index above and one list's
 * paths below. Showing the dialog reads the index; choosing a list resolves its number to ListPath
 * and loads that file; the edit commands then read the lines, change them through the playlist
 * store, write them back and refill the view from disk. The views and the files are tied together
 * by position alone: row k above is line pair k of the index, and row i below is line i of the
 * list file. ListPath is the shared state that decides whether the entry commands may act, and it
 * is empty until a list has been chosen.
 */
#include "playlist_manager.h"

#include "media/playlist_store.h"
#include "platform/data_dir.h"
#include "platform/dialogs.h"
#include "platform/error_guard.h"
#include "platform/safe_file.h"

#include <QAbstractListModel>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quintex::media {

// The entries of one list: a list may hold a hundred thousand paths, so no item per row.
class PlaylistEntriesModel final : public QAbstractListModel {
public:
  using QAbstractListModel::QAbstractListModel;
  // Zero for a valid parent keeps the list flat: the tree view asks for the children of each row,
  // and would otherwise find the whole list again beneath it.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size()) return {};
    return rows_[index.row()];
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (section == 0 && o == Qt::Horizontal && role == Qt::DisplayRole)
      return QStringLiteral("Files in playlist ");
    return {};
  }
  // Replaces all rows in one model reset, so the view drops its selection and every index into the
  // old rows. The reset does not emit selectionChanged, so a caller must update whatever depends
  // on the selection itself.
  void setRows(QStringList rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  const QStringList& rows() const { return rows_; }

private:
  QStringList rows_;
};

namespace {

// The store takes paths as bytes in the file system's encoding, while the text inside the files is
// UTF-8; local() serves the first, fromUtf8() the second.
std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString fromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
std::string mlistFolder() { return local(dataPath(QStringLiteral("mlist"))); }

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  // Push buttons in a QDialog are auto-default, so without this Enter could trigger one of the
  // commands.
  b->setAutoDefault(false);
  return b;
}

} // namespace

QString TForm4::PlaylistFilePath(qint32 number) {
  return QFile::decodeName(playlistFilePath(mlistFolder(), number).c_str());
}

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TForm4"));
  setWindowTitle(QStringLiteral("Music List Manage"));
  setWindowFlag(Qt::Tool);
  setModal(true);

  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setHeaderLabels({QStringLiteral("Available playlist"), QStringLiteral("FileNumber")});
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->header()->setStretchLastSection(false);
  ListView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  // Column 1 carries the number line but is kept out of sight at width 0. That takes all of these
  // settings: the minimum section size would otherwise hold it open, and a stretched last section
  // would fill the spare width.
  ListView1->header()->setMinimumSectionSize(0);
  ListView1->header()->setSectionResizeMode(1, QHeaderView::Fixed);
  ListView1->setColumnWidth(1, 0);
  ListView1->setMinimumSize(460, 160);

  entries_ = new PlaylistEntriesModel(this);
  ListView2 = new QTreeView(this);
  ListView2->setObjectName(QStringLiteral("ListView2"));
  ListView2->setModel(entries_);
  ListView2->setRootIsDecorated(false);
  // Lets the view work out its layout from one row's height instead of measuring each row, which
  // matters for very long lists.
  ListView2->setUniformRowHeights(true);
  ListView2->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView2->setMinimumSize(460, 220);

  Button1 = button(this, "Button1", "Create New List");
  Button2 = button(this, "Button2", "Remove List");
  Button7 = button(this, "Button7", "Modify List Name");
  addfile = button(this, "addfile", "Add File to List");
  removefile = button(this, "removefile", "Remove File From List");
  import = button(this, "import", "Import from *.m3u");
  import->setToolTip(QStringLiteral("Import files form winamp's playlist"));
  Button6 = button(this, "Button6", "Close");
  Button2->setEnabled(false);
  Button7->setEnabled(false);

  auto* top = new QHBoxLayout;
  top->addWidget(ListView1, 1);
  auto* topButtons = new QVBoxLayout;
  for (QPushButton* b : {Button1, Button2, Button7}) topButtons->addWidget(b);
  topButtons->addStretch(1);
  top->addLayout(topButtons);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(ListView2, 1);
  auto* bottomButtons = new QVBoxLayout;
  for (QPushButton* b : {addfile, removefile, import}) bottomButtons->addWidget(b);
  bottomButtons->addStretch(1);
  bottomButtons->addWidget(Button6);
  bottom->addLayout(bottomButtons);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addLayout(bottom, 1);

  od = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                        QStringLiteral("Winamp playlist(*.m3u)"));
  };
  odadd = [](QWidget* parent) {
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Select Music files"), QString(),
                                         QStringLiteral("Music(*.mp3,*.wav,*.wma,*.midi) (*.mp3 "
                                                        "*.wav *.wma *.midi)"));
  };

  // Handlers may throw from the store (a bad number line, a failed write), and Qt does not support
  // exceptions passing through its signal delivery, so each click runs inside guarded().
  auto on = [this](QPushButton* b, void (TForm4::*f)()) {
    connect(b, &QPushButton::clicked, this,
            [this, f] { guarded(this, [this, f] { (this->*f)(); }); });
  };
  on(Button1, &TForm4::Button1Click);
  on(Button2, &TForm4::Button2Click);
  on(Button7, &TForm4::Button7Click);
  on(addfile, &TForm4::addfileClick);
  on(removefile, &TForm4::removefileClick);
  on(import, &TForm4::importClick);
  on(Button6, &TForm4::Button6Click);
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this,
          [this] { guarded(this, [this] { ListView1SelectItem(); }); });
  // The selection model exists only once setModel() has run, and another setModel() call would
  // replace it and leave this connection behind on the old one.
  connect(ListView2->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { ListView2SelectItem(); });
}

void TForm4::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  guarded(this, [this] { FormShow(); });
}

// Runs on each show, so the index is read afresh. IndexPath has to be set before the fill that
// reads it. ListPath may still hold the list of an earlier showing, hence the entry commands are
// switched off until a list is chosen.
void TForm4::FormShow() {
  IndexPath = QFile::decodeName(playlistIndexPath(mlistFolder()).c_str());
  FillListIndexView();
  addfile->setEnabled(false);
  import->setEnabled(false);
  // Nothing is listed below yet: nothing to remove either.
  removefile->setEnabled(false);
}

void TForm4::FillListIndexView() {
  // clear() drops the selection, which would run ListView1SelectItem in the middle of the refill.
  // With the signals blocked that handler does not run at all, so Button2 and Button7 are disabled
  // by hand below.
  const QSignalBlocker quiet(ListView1);
  ListView1->clear();
  const std::string index = local(IndexPath);
  const auto lines = readPlaylistLines(index);
  // Names alone here: a bad number line is reported when its list is chosen.
  for (std::size_t k = 0; k < lines.size() / 2; ++k) {
    auto* item = new QTreeWidgetItem(ListView1);
    // The caption uses only the position and the name, so 0 stands in for the number: the first
    // pair with the name Rock shows as "1:Rock".
    item->setText(0, fromUtf8(playlistCaption(k, {lines[2 * k], 0})));
    item->setText(1, fromUtf8(lines[2 * k + 1]));
  }
  Button2->setEnabled(false);
  Button7->setEnabled(false);
}

void TForm4::FillListFilesView() {
  QStringList rows;
  const auto lines = readPlaylistLines(local(ListPath));
  rows.reserve(static_cast<qsizetype>(lines.size()));
  for (const auto& line : lines) rows << fromUtf8(line);
  entries_->setRows(std::move(rows));
  // The reset in setRows() has emptied the selection without a signal, so ListView2SelectItem will
  // not do this.
  removefile->setEnabled(false);
}

// The row doubles as the pair index k that the store functions take; -1 means that no list is
// selected.
int TForm4::selectedList() const {
  const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
  return selected.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(selected.first());
}

void TForm4::setListCommands(bool on) {
  addfile->setEnabled(on);
  import->setEnabled(on);
}

void TForm4::ListView1SelectItem() {
  const int k = selectedList();
  // Set before the number is parsed: a list whose number line is bad makes the lookup below throw,
  // yet it can still be renamed, since renaming does not read the number.
  Button2->setEnabled(k >= 0);
  Button7->setEnabled(k >= 0);
  if (k >= 0) {
    const std::string index = local(IndexPath);
    const qint32 number =
        playlistNumberAt(readPlaylistLines(index), static_cast<std::size_t>(k), index);
    ListPath = PlaylistFilePath(number);
    FillListFilesView();
  }
  // A deselection keeps the list chosen last, unless it was removed.
  setListCommands(!ListPath.isEmpty());
}

void TForm4::ListView2SelectItem() {
  removefile->setEnabled(!ListPath.isEmpty() && ListView2->selectionModel()->hasSelection());
}

void TForm4::Button1Click() {
  const auto answer = dialogs::askText(this, QStringLiteral("Create new list"),
                                       QStringLiteral("Please input a new playlist name:"),
                                       QStringLiteral("New List"));
  // A cancelled prompt emits playlistsChanged too, so listeners must cope with the signal when the
  // index is unchanged. An empty name ends the command without it.
  if (!answer) {
    emit playlistsChanged();
    return;
  }
  if (answer->isEmpty()) return;
  const std::string index = local(IndexPath);
  auto lines = readPlaylistLines(index);
  // Throws on a bad number line before anything has been written, so the index on disk stays as it
  // was.
  const qint32 number = appendPlaylist(lines, answer->toStdString(), index);
  writePlaylistLines(index, lines);
  // Numbers come back into use once the highest list is removed, so a leftover file of that number
  // may exist; writing no lines makes the new list start empty.
  writePlaylistLines(local(PlaylistFilePath(number)), {});
  FillListIndexView();
  emit playlistsChanged();
}

void TForm4::Button7Click() {
  const auto answer = dialogs::askText(this, QStringLiteral("Modify list name"),
                                       QStringLiteral("Please input a new playlist name:"),
                                       QStringLiteral("New List Name"));
  if (!answer) {
    emit playlistsChanged();
    return;
  }
  if (answer->isEmpty()) return;
  // The position is looked up in the index as just read from disk. The refill afterwards drops the
  // selection, so a list must be chosen again before the next rename.
  const int k = selectedList();
  if (k < 0) return;
  const std::string index = local(IndexPath);
  auto lines = readPlaylistLines(index);
  if (renamePlaylist(lines, static_cast<std::size_t>(k), answer->toStdString()))
    writePlaylistLines(index, lines);
  FillListIndexView();
  emit playlistsChanged();
}

void TForm4::Button2Click() {
  const int k = selectedList();
  if (k < 0) return;
  const std::string index = local(IndexPath);
  auto lines = readPlaylistLines(index);
  // The number has to be taken before removePlaylist erases the pair that holds it.
  const qint32 number = playlistNumberAt(lines, static_cast<std::size_t>(k), index);
  // The index is written before the list file is deleted. If the write throws, the index still
  // names a file that exists; in the opposite order it could name one that is gone.
  if (removePlaylist(lines, static_cast<std::size_t>(k))) writePlaylistLines(index, lines);
  FillListIndexView();
  QFile::remove(PlaylistFilePath(number));
  // The refill above ran with signals blocked, so the lower view still shows the removed list's
  // entries until they are cleared here.
  entries_->setRows({});
  // Nothing is chosen now: the entry commands wait for the next list.
  ListPath.clear();
  setListCommands(false);
  removefile->setEnabled(false);
  emit playlistsChanged();
}

void TForm4::addfileClick() {
  if (ListPath.isEmpty()) return;
  const QStringList chosen = odadd(this);
  if (chosen.isEmpty()) return;
  // Reads the file again rather than using the rows on show, then appends at the end. Paths
  // already in the list are not filtered out, so a file can be listed twice.
  auto lines = readPlaylistLines(local(ListPath));
  for (const QString& path : chosen)
    lines.push_back(QFileInfo(path).absoluteFilePath().toStdString());
  writePlaylistLines(local(ListPath), lines);
  FillListFilesView();
}

// Removes by position and not by path: with rows a, b, a and only the last selected, a and b are
// kept. The indexes refer to the rows on show, so the new file content is built from those rows
// too. The order in which the selection reports its rows does not matter.
void TForm4::removefileClick() {
  if (ListPath.isEmpty()) return;
  const QModelIndexList selected = ListView2->selectionModel()->selectedRows();
  std::vector<std::size_t> removed;
  removed.reserve(static_cast<std::size_t>(selected.size()));
  for (const QModelIndex& i : selected) removed.push_back(static_cast<std::size_t>(i.row()));
  std::vector<std::string> kept;
  {
    std::vector<std::string> shown;
    shown.reserve(static_cast<std::size_t>(entries_->rows().size()));
    for (const QString& row : entries_->rows()) shown.push_back(row.toStdString());
    kept = withoutEntries(shown, removed);
  }
  writePlaylistLines(local(ListPath), kept);
  FillListFilesView();
}

void TForm4::importClick() {
  if (ListPath.isEmpty()) return;
  const QString m3u = od(this);
  if (m3u.isEmpty()) return;
  auto lines = readPlaylistLines(local(ListPath));
  // The m3u file is read in full before the list is written, so a failed read leaves the list
  // untouched. Its own folder is passed on to resolve relative entries.
  const auto text = readSmallFile(local(m3u));
  if (!text) throw std::runtime_error("Cannot open file \"" + local(m3u) + "\".");
  for (auto& entry : m3uEntries(*text, local(QFileInfo(m3u).absolutePath())))
    lines.push_back(std::move(entry));
  writePlaylistLines(local(ListPath), lines);
  FillListFilesView();
}

void TForm4::Button6Click() {
  // Signals are not blocked here, so dropping a selection runs ListView1SelectItem once with no
  // list chosen; ListPath keeps its value.
  ListView1->clear();
  entries_->setRows({});
  close();
}

QStringList TForm4::shownEntries() const { return entries_->rows(); }

} // namespace quintex::media
