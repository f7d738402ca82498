#pragma once
#include <QString>

namespace quintex {
// The desktop's "open" verb for a file path or a URL (http:, mailto:, file:).
bool shellOpen(const QString& pathOrUrl);
} // namespace quintex
