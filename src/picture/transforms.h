#pragma once
// Quarter turns and mirrors of a held picture. The scan-line path converts to 24 or 32 bits and
// moves whole pixels; the general path keeps the picture's format (palette and masks too) and
// moves rows, pixel groups or bit fields.
#include "picture/dib.h"

namespace quintex::picture {

enum class Direction { Anticlockwise = 1, Clockwise = 2 };
enum class Operation {
  TurnAnticlockwise = 1,
  TurnClockwise = 2,
  MirrorUpDown = 3,
  MirrorLeftRight = 4
};

// The quarter turn a viewer command makes: the scan-line path (24 bits) for JPEG pictures held
// as the device format (0) and 24-bit BMP files, (32 bits) for 32-bit BMP files; the general
// path for everything else. `kind` 2 JPEG, 3 BMP; `pixelFormat` as the load recorded it.
Dib RotatePicture(const Dib& source, int kind, int pixelFormat, Direction direction);

// `bits` is 24 or 32: the picture is converted to it, then turned.
Dib RotateByScanLines(const Dib& source, int bits, Direction direction);
// The operation on the picture in its own format.
Dib TransformByCopy(const Dib& source, Operation operation);

} // namespace quintex::picture
