#pragma once
// Quintex's own pictures, drawn in code: the application icon and the splash picture.
#include <QIcon>
#include <QPixmap>

namespace quintex {
QIcon applicationIcon();
QPixmap splashPicture(int width, int height);
} // namespace quintex
