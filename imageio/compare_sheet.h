// The comparison sheet: every method's result side by side, three to a row,
// each image above its method's name and its figures (time, steps, object
// pixels left). The window's comparison and ostrelo-batch --compare draw it
// with this one function.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

namespace ostrelo {

struct SheetTile {
  QString name;
  double seconds = 0;
  std::int64_t steps = 0;
  std::int64_t objectLeft = 0;
  const std::vector<std::uint8_t>* pixels = nullptr;  // width x height, as the working image holds them
};

// Where everything goes. An image of at most kSheetImageSide pixels a side is
// drawn `zoomIn` times larger (a whole number); a larger one `zoomOut` times
// smaller, each sheet pixel the bitwise AND of the colours of the block it
// covers, so that one-pixel lines stay visible.
inline constexpr int kSheetImageSide = 320;
inline constexpr int kSheetColumns = 3;
inline constexpr int kSheetMargin = 12;
// Three lines under each image: the name and the figures, which wrap onto a
// second line rather than run into the next tile's.
inline constexpr int kSheetLabelHeight = 60;
inline constexpr int kSheetMinColumnWidth = 240;  // room for the labels beside a narrow image

struct SheetLayout {
  int zoomIn = 1;
  int zoomOut = 1;
  QSize imageSize;  // one tile's image
  int columnWidth = 0;
  QSize sheetSize;
  // The top-left corner of tile `index`'s image.
  QPoint ImageOrigin(int index) const;
};

SheetLayout LayOutSheet(std::int32_t width, std::int32_t height, int tileCount);

// The tile's image as the sheet shows it: 0 black, 50 red, all else white,
// scaled as the layout says.
QImage TileImage(const std::vector<std::uint8_t>& pixels, std::int32_t width, std::int32_t height,
                 const SheetLayout& layout);

// The whole sheet; null when the image is empty or memory runs out. Texts
// are Spanish unless a translator is installed. Needs a QGuiApplication for
// its fonts.
QImage DrawCompareSheet(const std::vector<SheetTile>& tiles, std::int32_t width, std::int32_t height);

}  // namespace ostrelo
