#include "splash.h"

#include "artwork.h"
#include "product.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace quintex {
namespace {

QLabel* redLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  QFont f = l->font();
  f.setPointSize(8);
  l->setFont(f);
  l->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
  l->move(x, y);
  l->adjustSize();
  return l;
}

} // namespace

TfrmWelcome::TfrmWelcome(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("TfrmWelcome"));
  // Translucent only so that the cut corners show what lies behind; the picture is opaque.
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(300, 225);
  picture_ = splashPicture(300, 225);
  redLabel(this, "Label1", QString::fromLatin1(product::kVersionCaption), 21, 14);
  redLabel(this, "Label2", QString::fromLatin1(product::kRights), 21, 30);
  QLabel* web = redLabel(this, "Label3", QString::fromLatin1(product::kHomePage), 24, 184);
  web->setCursor(Qt::PointingHandCursor);
  QFont f = web->font();
  f.setUnderline(true);
  web->setFont(f);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TfrmWelcome::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // Corner ellipses 13 pixels wide and high.
  shape.addRoundedRect(QRectF(0, 0, 300, 225), 6.5, 6.5);
  p.setClipPath(shape);
  p.drawPixmap(0, 0, picture_);
}

} // namespace quintex
