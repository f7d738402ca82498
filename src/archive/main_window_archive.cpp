// The archive listing in the content pane: reading an archive's directory into ListView1,
// sorting it, and the extract commands.
#include "app/main_window.h"

#include "archive/archive_list_model.h"
#include "archive/engine/reader.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "viewers/viewer_kind.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QMimeDatabase>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace quintex {

using archive::TArcReader;

void TForm1::connectArchiveView() {
  ArcReader1 = std::make_unique<TArcReader>();
  ArcReader1->FileSpec = {"*.*"};
  ArcReader1->RecurseDirs = true;
  ArcReader1->ShowEmptyDirs = false;
  ArcReader1->TranslateOemChar = true;
  // A damaged archive shows the rows read before the damage; nothing is reported.
  ArcReader1->OnError = [](archive::TZipCommon&, const std::string&, const std::string&,
                           const std::string&, int) {};
  ArcReader1->OnActivate = [](TArcReader&) {};
  // Pending events are handled at most every 20 ms: often enough for a live window, rarely
  // enough that a directory of 100,000 members does not spend its time in the event loop.
  ArcReader1->ProcessMessages = [clock = QElapsedTimer()]() mutable {
    if (clock.isValid() && clock.elapsed() < 20) return;
    QCoreApplication::processEvents();
    clock.start();
  };
  // The desktop's type names, looked up once per extension.
  ArcReader1->TypeNameFunction = [cache = QHash<QString, std::string>()](const std::string& name) mutable {
    const QString n = QString::fromStdString(name);
    const int dot = n.lastIndexOf('.');
    const QString ext = dot < 0 || n.indexOf('/', dot) >= 0 ? QString() : n.mid(dot).toLower();
    if (ext.isEmpty()) return std::string();
    auto it = cache.find(ext);
    if (it == cache.end()) {
      static const QMimeDatabase db;
      const QMimeType t = db.mimeTypeForFile(QStringLiteral("x") + ext, QMimeDatabase::MatchExtension);
      it = cache.insert(ext, t.isDefault() ? std::string() : t.comment().toStdString());
    }
    return *it;
  };

  ListView1Model = new ArchiveListModel(ListView1);
  ListView1->setModel(ListView1Model);
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setItemsExpandable(false);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->setFrameShape(QFrame::NoFrame);
  QFont font = msSansSerifFont(8);
  font.setPixelSize(12);
  ListView1->setFont(font);
  for (int c = 0; c < ArchiveListModel::ColumnCount; ++c)
    ListView1->setColumnWidth(c, ArchiveListModel::columnWidth(c));
  ListView1->header()->setSectionsClickable(true);
  ListView1->header()->setStretchLastSection(false);
  connect(ListView1->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { guard([&] { ListView1ColumnClick(column); }); });
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListView1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popmenuZip->exec(ListView1->viewport()->mapToGlobal(at)); });

  for (QAction* a : {menuItem("Extract1"), menuItem("Extract2")})
    connect(a, &QAction::triggered, this, [this] { guard([this] { bextractClick(); }); });
  connect(bextract, &QToolButton::clicked, this, [this] { guard([this] { bextractClick(); }); });
}

void TForm1::ShowArchive() {
  pcontent->setCurrentWidget(ListView1);
  // The listing has a viewer kind of its own: no Edit command and no Save act on it.
  ViewerKind = viewer_kind::kArchiveListing;
  if (QFileInfo(CurrentFile).isFile()) {
    if (extracting_) {
      // The extraction owns the engine until it returns; the listing follows it.
      pendingArchive_ = CurrentFile;
    } else if (archiveReading_) {
      // Another listing runs (this call came from its message pump): it is cancelled, and
      // this archive is listed as soon as it returns.
      pendingArchive_ = CurrentFile;
      ArcReader1->SetCancel(true);
    } else {
      listArchive(CurrentFile);
    }
    bextract->setEnabled(!extracting_);
    menuItem("Extract1")->setEnabled(!extracting_);
    menuItem("Extract2")->setEnabled(!extracting_);
  }
  ShowFileStatus(CurrentFile);
}

void TForm1::listArchive(const QString& path) {
  archiveReading_ = true;
  QString next = path;
  while (!next.isEmpty()) {
    pendingArchive_.clear();
    ListView1->setUpdatesEnabled(false);
    ListView1Model->clear();
    std::vector<ArchiveRow> rows;
    ArcReader1->OnRead = [&rows](TArcReader& r, std::int64_t offset, int) {
      const archive::TListingRecord& rec = r.Record;
      rows.push_back({rec.FileName, r.GetFileType(rec.FileName), rec.PackedSize, rec.UnpackedSize,
                      rec.Ratio, rec.FileDate, rec.ExternalAttr,
                      r.FileAttrToString(rec.ExternalAttr, '_'), rec.Crc, offset, rec.Encrypted,
                      rec.FileComment, rec.MethodText});
    };
    ArcReader1->SetCancel(false);
    ArcReader1->setArchiveFile(QFile::encodeName(next).toStdString());
    ArcReader1->Activate();
    ArcReader1->OnRead = nullptr;
    if (pendingArchive_.isEmpty()) ListView1Model->setRows(std::move(rows));
    ListView1->setUpdatesEnabled(true);
    next = closeAfterListing_ ? QString() : pendingArchive_;
  }
  archiveReading_ = false;
  if (pcontent->currentWidget() == ListView1) ListView1->setFocus();
  if (closeAfterListing_) QTimer::singleShot(0, this, &QWidget::close);
}

void TForm1::ListView1ColumnClick(int column) {
  if (column == ArchiveSortColumn) {
    ArchiveSortAscending = !ArchiveSortAscending;
  } else {
    ArchiveSortColumn = column;
    ArchiveSortAscending = true;
  }
  ListView1->clearSelection();
  ListView1Model->sortRows(ArchiveSortColumn, ArchiveSortAscending);
}

} // namespace quintex
