#pragma once
#include <QFont>

namespace quintex {
// "Courier New" when installed, else the system's fixed-width font, at the given size.
QFont courierNewFont(int pointSize);
// "MS Sans Serif" when installed, else the default user-interface font.
QFont msSansSerifFont(int pointSize);
} // namespace quintex
