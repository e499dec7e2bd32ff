/*
 * Draws a grid of result pictures with captions into one image. DrawCompareSheet gets all its
 * geometry from LayOutSheet, then for each tile asks ImageOrigin for the corner and TileImage for
 * the scaled picture, and writes the name and figures beneath. One layout serves the whole sheet,
 * so every tile's pixels must have the same width and height.
 */
#include "imageio/compare_sheet.h"

#include <QCoreApplication>
#include <QFont>
#include <QLocale>
#include <QPainter>
#include <algorithm>

namespace ostrelo {
namespace {

// The colours are picked to combine by AND: black wins over red, and red over white.
QRgb ShownColour(std::uint8_t value) {
  if (value == 0) return qRgb(0, 0, 0);
  if (value == 50) return qRgb(255, 0, 0);
  return qRgb(255, 255, 255);
}

}  // namespace

// Tile 4 is in column 1, row 1; with 240-pixel columns its x is 12 + 252 = 264.
QPoint SheetLayout::ImageOrigin(int index) const {
  const int column = index % kSheetColumns;
  const int row = index / kSheetColumns;
  return {kSheetMargin + column * (columnWidth + kSheetMargin),
          kSheetMargin + row * (imageSize.height() + kSheetLabelHeight + kSheetMargin)};
}

SheetLayout LayOutSheet(std::int32_t width, std::int32_t height, int tileCount) {
  SheetLayout layout;
  const std::int32_t side = std::max(width, height);
  if (side > kSheetImageSide) {
    // Rounded up so the longer side never exceeds the limit: 641 gives 3, and 214 sheet pixels.
    layout.zoomOut = (side + kSheetImageSide - 1) / kSheetImageSide;
  } else if (side > 0) {
    // Rounded down for the same reason: a side of 100 gives 3, drawn as 300.
    layout.zoomIn = kSheetImageSide / side;
  }
  // At most one zoom differs from 1. Rounding up keeps a partial last block, which would otherwise
  // lose the picture's right or bottom edge.
  layout.imageSize = QSize((width + layout.zoomOut - 1) / layout.zoomOut * layout.zoomIn,
                           (height + layout.zoomOut - 1) / layout.zoomOut * layout.zoomIn);
  layout.columnWidth = std::max(layout.imageSize.width(), kSheetMinColumnWidth);
  const int columns = std::min(tileCount, kSheetColumns);
  const int rows = (tileCount + kSheetColumns - 1) / kSheetColumns;
  layout.sheetSize = QSize(kSheetMargin + columns * (layout.columnWidth + kSheetMargin),
                           kSheetMargin + rows * (layout.imageSize.height() + kSheetLabelHeight + kSheetMargin));
  return layout;
}

QImage TileImage(const std::vector<std::uint8_t>& pixels, std::int32_t width, std::int32_t height,
                 const SheetLayout& layout) {
  QImage image(layout.imageSize, QImage::Format_RGB32);
  // A size mismatch gives a null image, since the loops below index `pixels` without further
  // checks.
  if (image.isNull() || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return {};
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const int top = y / layout.zoomIn * layout.zoomOut;
    for (int x = 0; x < image.width(); ++x) {
      const int left = x / layout.zoomIn * layout.zoomOut;
      // White has every bit set, so it leaves the first AND unchanged.
      QRgb colour = 0xFFFFFFFF;
      // Clipped at the picture's edge: at width 641 and zoomOut 3, the last block starts at 639
      // and holds two columns.
      for (int r = top; r < std::min(top + layout.zoomOut, height); ++r) {
        for (int c = left; c < std::min(left + layout.zoomOut, width); ++c) {
          colour &= ShownColour(pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + c]);
        }
      }
      line[x] = colour;
    }
  }
  return image;
}

QImage DrawCompareSheet(const std::vector<SheetTile>& tiles, std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0 || tiles.empty()) return {};
  const SheetLayout layout = LayOutSheet(width, height, static_cast<int>(tiles.size()));
  QImage sheet(layout.sheetSize, QImage::Format_RGB32);
  if (sheet.isNull()) return {};
  sheet.fill(qRgb(236, 236, 236));
  QPainter painter(&sheet);
  QFont font = painter.font();
  font.setPixelSize(13);
  // Takes the default locale, which InstallCatalogues sets to match the language.
  const QLocale locale;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const SheetTile& tile = tiles[i];
    const QPoint origin = layout.ImageOrigin(static_cast<int>(i));
    // Without pixels the place stays background grey, but the caption is still written.
    if (tile.pixels != nullptr) painter.drawImage(origin, TileImage(*tile.pixels, width, height, layout));
    // Each text kept inside its own column: wrapped, never drawn past it.
    QRect label(origin.x(), origin.y() + layout.imageSize.height() + 2, layout.columnWidth, kSheetLabelHeight - 2);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    QRect used;
    painter.drawText(label, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tile.name, &used);
    // The figures start below the height the name really took, so a wrapped name pushes them down.
    label.setTop(used.bottom() + 1);
    font.setBold(false);
    painter.setFont(font);
    const QString figures = QCoreApplication::translate("CompareSheet", "%1 s · %2 pasos · %3 píxeles")
                                .arg(locale.toString(tile.seconds, 'f', 3))
                                .arg(locale.toString(static_cast<qlonglong>(tile.steps)))
                                .arg(locale.toString(static_cast<qlonglong>(tile.objectLeft)));
    painter.drawText(label, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, figures);
  }
  return sheet;
}

}  // namespace ostrelo
