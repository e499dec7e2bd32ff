// Whether Qt's BMP reader would set every pixel of a file's picture.
#pragma once

class QIODevice;

namespace ostrelo {

// False when the pixel data of the BMP file on `file` ends before the last
// row, or its run-length codes skip pixels (a delta jump, a row or the picture
// ended early). Qt's reader leaves such pixels as whatever memory held, so the
// picture would differ from one opening to the next. True for a file whose
// layout this does not know; Qt then judges it alone. Moves the position.
bool BmpSetsEveryPixel(QIODevice& file);

}  // namespace ostrelo
