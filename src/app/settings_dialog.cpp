#include "settings_dialog.h"

#include "app/filter_list.h"
#include "app/settings.h"
#include "platform/data_dir.h"
#include "platform/error_guard.h"
#include "platform/fonts.h"
#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quintex {
namespace {

std::string configFile() {
  return QFile::encodeName(dataPath(QStringLiteral("ini/config.ini"))).toStdString();
}

const QStringList kAnimations = {"No Animate", "From center to border", "Left-top to Right-bottom",
                                 "Left to right", "Top to bottom"};

QWidget* page(QTabWidget* tabs, const char* name, const QString& caption) {
  auto* p = new QWidget;
  p->setObjectName(QString::fromLatin1(name));
  tabs->addTab(p, caption);
  return p;
}

} // namespace

RadioGroup::RadioGroup(const QString& name, const QString& title, const QStringList& items,
                       QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)) {
  setObjectName(name);
  auto* column = new QVBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    b->setObjectName(name + QStringLiteral("_%1").arg(i));
    buttons_->addButton(b, i);
    column->addWidget(b);
  }
  column->addStretch(1);
}

int RadioGroup::itemIndex() const { return buttons_->checkedId(); }
int RadioGroup::count() const { return static_cast<int>(buttons_->buttons().size()); }

void RadioGroup::setItemIndex(int index) {
  if (QAbstractButton* b = buttons_->button(index)) {
    b->setChecked(true);
    return;
  }
  // An exclusive group keeps one button on: let go of it for a moment to clear them all.
  buttons_->setExclusive(false);
  for (QAbstractButton* b : buttons_->buttons()) b->setChecked(false);
  buttons_->setExclusive(true);
}

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TForm3"));
  setWindowTitle(QStringLiteral("Quintex Config"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFont(msSansSerifFont(8));

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));

  // General: the start folder and the default filter.
  QWidget* general = page(PageControl1, "TabSheet1", QStringLiteral("General"));
  auto* pathBox = new QGroupBox(QStringLiteral("default path"), general);
  Edit1 = new QLineEdit(pathBox);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Button1 = new QPushButton(QStringLiteral("..."), pathBox);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setAutoDefault(false);
  Button1->setFixedWidth(30);
  auto* pathRow = new QHBoxLayout(pathBox);
  pathRow->addWidget(Edit1, 1);
  pathRow->addWidget(Button1);
  auto* filterBox = new QGroupBox(QStringLiteral("Default Filter"), general);
  filter = new QComboBox(filterBox);
  filter->setObjectName(QStringLiteral("filter"));
  (new QVBoxLayout(filterBox))->addWidget(filter);
  auto* generalColumn = new QVBoxLayout(general);
  generalColumn->addWidget(pathBox);
  generalColumn->addWidget(filterBox);
  generalColumn->addStretch(1);

  QWidget* animate = page(PageControl1, "TabSheet2", QStringLiteral("Animate"));
  inmode = new RadioGroup(QStringLiteral("inmode"), QStringLiteral("Animate when started"),
                          kAnimations, animate);
  outmode = new RadioGroup(QStringLiteral("outmode"), QStringLiteral("Animate when closed"),
                           kAnimations, animate);
  auto* animateRow = new QHBoxLayout(animate);
  animateRow->addWidget(inmode);
  animateRow->addWidget(outmode);

  QWidget* view = page(PageControl1, "TabSheet3", QStringLiteral("View"));
  viewmode = new RadioGroup(QStringLiteral("viewmode"), QStringLiteral("View Mode"),
                            {"Details", "List", "Large Icon", "Small Icon"}, view);
  sortby = new RadioGroup(QStringLiteral("sortby"), QStringLiteral("Sort by"),
                          {"Name", "Size", "Type", "Modify date"}, view);
  auto* viewRow = new QHBoxLayout(view);
  viewRow->addWidget(viewmode);
  viewRow->addWidget(sortby);

  QWidget* layoutPage = page(PageControl1, "TabSheet4", QStringLiteral("Layout"));
  layout = new RadioGroup(
      QStringLiteral("layout"), QStringLiteral("Layout"),
      {"Left:Tree+List   Right:Content", "Left:Tree   Right:List+Content",
       "Left:List   Right:Content", "Left:None   Right:List+Content", "Only Content"},
      layoutPage);
  layout->setItemIndex(1);
  (new QVBoxLayout(layoutPage))->addWidget(layout);

  Button2 = new QPushButton(QStringLiteral("Save"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setDefault(true);
  Button3 = new QPushButton(QStringLiteral("Close"), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  auto* main = new QVBoxLayout(this);
  main->addWidget(PageControl1, 1);
  main->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this,
          [this] { guarded(this, [this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { guarded(this, [this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

  resize(383, 253);
}

void TForm3::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  guarded(this, [this] { FormShow(); });
}

void TForm3::FormShow() {
  const AppSettings s = loadSettings(configFile());
  Edit1->setText(QString::fromStdString(s.iniDir));
  sortby->setItemIndex(s.sortBy);
  viewmode->setItemIndex(s.viewMode);
  layout->setItemIndex(s.layout);
  inmode->setItemIndex(s.inMode);
  outmode->setItemIndex(s.outMode);
  const auto lines = loadFilterList(
      QFile::encodeName(dataPath(QStringLiteral("ini/filefilter.txt"))).toStdString());
  filter->clear();
  for (const auto& text : filterComboTexts(lines.value_or(std::vector<std::string>{})))
    filter->addItem(QString::fromStdString(text));
  filter->setCurrentIndex(s.filter >= 0 && s.filter < filter->count() ? s.filter : -1);
}

void TForm3::Button1Click() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  const auto folder = dialogs::pickFolder(this, QStringLiteral("Please select directory"),
                                          QDir(desktop).exists() ? desktop : QDir::homePath());
  if (!folder) return;
  // A folder that ends in "/" already (the root) gets no second one.
  Edit1->setText(folder->endsWith('/') ? *folder : *folder + '/');
}

void TForm3::Button2Click() {
  AppSettings s;
  s.iniDir = Edit1->text().toStdString();
  s.sortBy = sortby->itemIndex();
  s.viewMode = viewmode->itemIndex();
  s.layout = layout->itemIndex();
  s.filter = filter->currentIndex();
  s.inMode = inmode->itemIndex();
  s.outMode = outmode->itemIndex();
  saveSettings(configFile(), s);
}

void TForm3::Button3Click() { close(); }

} // namespace quintex
