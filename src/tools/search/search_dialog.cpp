/*
 * Runs the file search on the window's own thread, inside Button1's click handler, and feeds the
 * results list. The engine's callbacks tie the two together: matches gather in pending_, and each
 * pump passes them on and then processes window events. Clicks, closing and other handlers
 * therefore run nested inside the walk, and they end it by setting the engine's stop flag, after
 * which the outer call finishes and restores the controls. The dialog has to outlive a running
 * walk, because the engine and its callbacks belong to it.
 */
#include "search_dialog.h"

#include "browser/search_results_model.h"
#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quintex {
namespace {

// Returns the widget it names, so that creating, naming and storing it fit in one expression.
template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// Qt text to the bytes the file system uses, the form in which the engine takes its folder.
std::string toDisk(const QString& text) { return QFile::encodeName(text).toStdString(); }

} // namespace

TfrmSearchFiles::TfrmSearchFiles(SearchResultsModel* results, QWidget* parent)
    : QDialog(parent), results_(results) {
  setObjectName(QStringLiteral("TfrmSearchFiles"));
  setWindowTitle(QStringLiteral("Search Files"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(false);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Search Path:")), 0, 0);
  SearchPathEdit = named(new QLineEdit(QDir::homePath() + "/"), "SearchPathEdit");
  grid->addWidget(SearchPathEdit, 0, 1);
  Button3 = named(new QPushButton(QStringLiteral("...")), "Button3");
  // Enter in a line edit clicks the dialog's default button, which has to stay Search; the same
  // goes for Button4 below.
  Button3->setAutoDefault(false);
  grid->addWidget(Button3, 0, 2);
  cbSub = named(new QCheckBox(QStringLiteral("Include subdirectory")), "cbSub");
  cbSub->setChecked(true);
  grid->addWidget(cbSub, 1, 1);
  static const char* const kKeywordNames[] = {"sk1", "sk2", "sk3", "sk4", "sk5"};
  for (int i = 0; i < 5; ++i) {
    grid->addWidget(new QLabel(QStringLiteral("Search Keyword %1").arg(i + 1)), 2 + i, 0);
    sk[static_cast<std::size_t>(i)] = named(new QLineEdit, kKeywordNames[i]);
    grid->addWidget(sk[static_cast<std::size_t>(i)], 2 + i, 1, 1, 2);
  }

  andor = named(new QGroupBox(QStringLiteral("Logic relation among the keywords")), "andor");
  andorItems = new QButtonGroup(andor);
  auto* andorLayout = new QHBoxLayout(andor);
  // Ids follow the order of the list: 0 is AND, 1 is OR. Button1Click passes 1 to makeSearchInfo
  // for OR, so the order matters.
  int id = 0;
  for (const char* item : {"AND", "OR"}) {
    auto* b = new QRadioButton(QString::fromLatin1(item));
    andorItems->addButton(b, id++);
    andorLayout->addWidget(b);
  }
  andorItems->button(0)->setChecked(true);

  cbName = named(new QCheckBox(QStringLiteral("Find in File Name ")), "cbName");
  cbName->setChecked(true);
  cbBody = named(new QCheckBox(QStringLiteral("Find in file body")), "cbBody");
  cbCaseSensitive = named(new QCheckBox(QStringLiteral("Case sensitive")), "cbCaseSensitive");
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(cbName);
  boxes->addWidget(cbBody);
  boxes->addWidget(cbCaseSensitive);

  types = named(new QGroupBox(QStringLiteral("You can give at most 5 file types (e.g. : txt htm)  "
                                             "If you do not give any file type ,search all .")),
                "types");
  auto* typesLayout = new QHBoxLayout(types);
  static const char* const kTypeNames[] = {"ft1", "ft2", "ft3", "ft4", "ft5"};
  for (int i = 0; i < 5; ++i) {
    ft[static_cast<std::size_t>(i)] = named(new QLineEdit, kTypeNames[i]);
    typesLayout->addWidget(ft[static_cast<std::size_t>(i)]);
  }

  Button1 = named(new QPushButton(QStringLiteral("Search")), "Button1");
  Button1->setDefault(true);
  Button4 = named(new QPushButton(QStringLiteral("Close")), "Button4");
  Button4->setAutoDefault(false);
  Label1 = named(new QLabel, "Label1");
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Label1, 1);
  bottom->addWidget(Button1);
  bottom->addWidget(Button4);

  // The progress line is wider than the panel that shows it: a long path is cut at its edge.
  Panel1 = named(new QFrame, "Panel1");
  Panel1->setFrameShape(QFrame::Box);
  Label3 = named(new QLabel(Panel1), "Label3");
  Label3->setGeometry(4, 2, 1024, fontMetrics().height() + 4);
  Panel1->setFixedHeight(fontMetrics().height() + 8);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(andor);
  layout->addLayout(boxes);
  layout->addWidget(types);
  layout->addWidget(Panel1);
  layout->addLayout(bottom);
  layout->setSizeConstraint(QLayout::SetFixedSize); // a dialog border

  connect(Button1, &QPushButton::clicked, this, &TfrmSearchFiles::Button1Click);
  connect(Button3, &QPushButton::clicked, this, &TfrmSearchFiles::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TfrmSearchFiles::Button4Click);

  // Matches are only collected here: updating the list for each single file would slow down a
  // search with many hits.
  engine_.OnFound = [this](const search::FoundFile& f) {
    pending_.push_back({f.path, f.size, f.mtime});
  };
  engine_.OnProgress = [this](const std::string& path) {
    Label3->setText(QFile::decodeName(QByteArray::fromStdString(path)));
  };
  // Rows go to the list a batch at a time, then the window handles what is pending.
  engine_.OnPump = [this] {
    // Rows go first, so that the repaint handled by processEvents already shows them.
    flushRows();
    QCoreApplication::processEvents();
  };
}

// Called from each pump and once after the walk; an empty batch leaves the model alone.
void TfrmSearchFiles::flushRows() {
  if (!pending_.empty()) results_->append(pending_);
}

void TfrmSearchFiles::Button1Click() {
  // The caption tells the two uses of the button apart. A click on Stop arrives through
  // processEvents, nested in the call that started the walk; it only sets the flag and leaves the
  // clean-up to that outer call.
  if (Button1->text() == QStringLiteral("Stop")) {
    engine_.requestStop();
    Button1->setText(QStringLiteral("Search"));
    // The stopped walk may still be reading a chunk below us: no second walk inside it.
    Button1->setEnabled(false);
    return;
  }
  // Covers a call that comes while the walk still runs but the caption is already back to
  // "Search".
  if (walking_) return;
  std::array<std::string, 5> keywords, fileTypes;
  for (std::size_t i = 0; i < 5; ++i) {
    keywords[i] = sk[i]->text().toStdString();
    fileTypes[i] = ft[i]->text().toStdString();
  }
  // The fields are read once into info, so editing them during the walk does not change the
  // running search.
  const search::SearchInfo info =
      search::makeSearchInfo(cbName->isChecked(), cbBody->isChecked(), cbCaseSensitive->isChecked(),
                             andorItems->checkedId() == 1 ? 1 : 0, keywords, fileTypes);
  // With keywords given but neither place to look in, no file could match. This is tested before
  // the caption and the old results are touched, so both stay as they were.
  if (!info.NoKeyword && !info.FindInName && !info.FindInBody) {
    dialogs::showMessage(
        this, QStringLiteral(
                  "\"Find in file name\" and \"Find in file body\" must be at least one checked!"));
    return;
  }
  Button1->setText(QStringLiteral("Stop"));
  QString folder = SearchPathEdit->text();
  // The engine joins folder and name without a separator: "/home/a" would give "/home/ab.txt" for
  // b.txt, "/home/a/" gives "/home/a/b.txt".
  if (!folder.endsWith('/')) folder += '/';
  const bool subdirs = cbSub->isChecked();

  // Set before the signal and before the first event is processed, so that nothing called from
  // there can start a second walk.
  walking_ = true;
  emit searchStarting();
  // The old rows and any leftover batch go before the walk, so that the total below counts this
  // search alone.
  results_->clear();
  pending_.clear();
  Label1->setText(QStringLiteral("Searching..."));
  try {
    engine_.run(toDisk(folder), subdirs, info);
  } catch (...) {
    walking_ = false;
    throw;
  }
  // Matches found since the last pump are still in pending_, and a short search may end without a
  // single pump. The total below needs them in the list.
  flushRows();
  walking_ = false;
  Label1->setText(QStringLiteral("Searching...End."));
  Label3->setText(QStringLiteral("Total %1 files found.").arg(results_->rowCount()));
  // Leaves the flag set between searches, as it is in a new engine; run clears it when the next
  // walk begins.
  engine_.requestStop();
  Button1->setText(QStringLiteral("Search"));
  // Undoes the disabling done by a click on Stop, now that the walk has returned.
  Button1->setEnabled(true);
  emit searchEnded();
}

void TfrmSearchFiles::Button3Click() {
  const auto chosen =
      dialogs::pickFolder(this, QStringLiteral("Select Path to search"), QDir::homePath());
  // Without a chosen folder the path field keeps its text.
  if (!chosen) return;
  SearchPathEdit->setText(chosen->endsWith('/') ? *chosen : *chosen + '/');
}

void TfrmSearchFiles::Button4Click() {
  // Only asks for the stop: when the walk runs below this call, it returns after the window has
  // closed, and Button1Click then finishes as usual.
  engine_.requestStop();
  close();
}

void TfrmSearchFiles::closeEvent(QCloseEvent* event) {
  // Covers closing by the window frame too, so that a walk does not go on behind a closed window.
  engine_.requestStop();
  QDialog::closeEvent(event);
}

} // namespace quintex
