#include "artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quintex {
namespace {

// A magnifying glass over a page: the viewer's mark.
void paintMark(QPainter& p, const QRectF& r) {
  const qreal s = r.width();
  QPainterPath page;
  page.addRoundedRect(QRectF(r.x() + s * 0.12, r.y() + s * 0.06, s * 0.58, s * 0.76), s * 0.06,
                      s * 0.06);
  p.setPen(QPen(QColor(40, 60, 90), s * 0.03));
  p.setBrush(QColor(250, 250, 245));
  p.drawPath(page);
  p.setPen(QPen(QColor(150, 160, 180), s * 0.03));
  for (int i = 0; i < 4; ++i) {
    const qreal y = r.y() + s * (0.22 + i * 0.12);
    p.drawLine(QPointF(r.x() + s * 0.22, y), QPointF(r.x() + s * 0.58, y));
  }
  p.setPen(QPen(QColor(200, 40, 40), s * 0.08, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(r.x() + s * 0.68, r.y() + s * 0.68),
             QPointF(r.x() + s * 0.9, r.y() + s * 0.9));
  p.setPen(QPen(QColor(200, 40, 40), s * 0.06));
  p.setBrush(QColor(255, 255, 255, 120));
  p.drawEllipse(QPointF(r.x() + s * 0.56, r.y() + s * 0.56), s * 0.2, s * 0.2);
}

} // namespace

QIcon applicationIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paintMark(p, QRectF(0, 0, size, size));
    icon.addPixmap(pm);
  }
  return icon;
}

QPixmap splashPicture(int width, int height) {
  QPixmap pm(width, height);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor(255, 250, 235));
  sky.setColorAt(1, QColor(200, 215, 235));
  p.fillRect(pm.rect(), sky);
  paintMark(p, QRectF(width - 150, 40, 130, 130));
  p.setPen(QColor(40, 60, 90));
  QFont f = p.font();
  f.setPointSize(22);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRectF(20, 70, 170, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quintex"));
  f.setPointSize(9);
  f.setBold(false);
  p.setFont(f);
  p.drawText(QRectF(22, 115, 170, 40), Qt::AlignLeft | Qt::TextWordWrap,
             QStringLiteral("Every file, at once."));
  return pm;
}

} // namespace quintex
