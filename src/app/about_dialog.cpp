#include "about_dialog.h"

#include "artwork.h"
#include "platform/shell_open.h"
#include "product.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace quintex {
namespace {

QLabel* linkLabel(QWidget* parent, const char* name, const QString& text, const QString& target) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setText(QStringLiteral("<a href=\"%1\" style=\"color: green;\">%2</a>")
                 .arg(target.toHtmlEscaped(), text.toHtmlEscaped()));
  l->setCursor(Qt::PointingHandCursor);
  l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  QObject::connect(l, &QLabel::linkActivated, l, [](const QString& link) { shellOpen(link); });
  return l;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmAbout"));
  setWindowTitle(QStringLiteral("About Quintex"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("Image1"));
  icon->setPixmap(applicationIcon().pixmap(48, 48));
  auto* name = new QLabel(QString::fromLatin1(product::kVersionCaption), this);
  name->setObjectName(QStringLiteral("ProductName"));
  QFont f = name->font();
  f.setPointSize(f.pointSize() + 4);
  f.setBold(true);
  name->setFont(f);

  auto* homeCaption = new QLabel(QStringLiteral("Homepage:"), this);
  auto* home = linkLabel(this, "lHomepage", QString::fromLatin1(product::kHomePage),
                         QString::fromLatin1(product::kHomePage));
  auto* mailCaption = new QLabel(QStringLiteral("Email:"), this);
  auto* mail = linkLabel(this, "lEmail", QString::fromLatin1(product::kSupportMail),
                         QStringLiteral("mailto:") + QString::fromLatin1(product::kSupportMail));

  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("bLater"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* grid = new QGridLayout(this);
  grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(name, 0, 1, 1, 2);
  grid->addWidget(homeCaption, 2, 1);
  grid->addWidget(home, 2, 2);
  grid->addWidget(mailCaption, 3, 1);
  grid->addWidget(mail, 3, 2);
  grid->addWidget(close, 4, 2, Qt::AlignRight);
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

} // namespace quintex
