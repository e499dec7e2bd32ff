// The zoomable, scrollable view of the working image.
//
// It paints through the temporary BMP file: the working image and display
// palette are written under the document's lock, read back with QImage and
// scaled here. Zoom >= 1 repeats pixels; zoom < 1 makes each window pixel the
// bitwise AND of the colours of the image pixels it covers, so one-pixel black
// lines survive a reduction. Both scroll bars are always shown and enabled
// only while the zoomed image exceeds the window; the bars, the wheel and the
// keys scroll, and Ctrl+wheel asks for the next zoom level.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QVector>
#include <filesystem>
#include <optional>

#include "imageio/picture_reader.h"

class QMouseEvent;
class QPainter;
class QWheelEvent;
class QScrollBar;

namespace ostrelo {

class ImageDocument;

class CImageView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit CImageView(ImageDocument& document, QWidget* parent = nullptr);
  // Removes the temporary file.
  ~CImageView() override;

  ImageDocument& Document() { return m_document; }

  // Loads any picture into the document (8-bit BMP files as they are, others
  // as grey images); a success recomputes the scroll ranges and position as a
  // resize does. On failure the document keeps its image.
  PictureLoad LoadPicture(const std::filesystem::path& path);
  bool LoadBmpFile(const std::filesystem::path& path) { return LoadPicture(path).loaded; }
  // Re-thresholds the document's image.
  bool Binarize();

  float Zoom() const { return m_zoom; }
  // Sets the factor only; the caller recomputes the ranges and redraws.
  void SetZoom(float zoom) { m_zoom = zoom; }
  // What a resize does: scroll ranges, enabling, clamping of the position.
  void RecomputeScrollRanges();
  // Erases and repaints at once.
  void RedrawNow();
  // Marks the view for a later paint without erasing.
  void InvalidateImage();

  int ScrollX() const { return m_scrollX; }
  int ScrollY() const { return m_scrollY; }
  const std::filesystem::path& TempPath() const { return m_tempPath; }

  // Image pixels that cover `clientExtent` window pixels at `zoom`, and the
  // window pixels they are drawn onto.
  static int SourceExtent(int clientExtent, float zoom);
  static int DestinationExtent(int sourceExtent, float zoom);
  // Image pixels that an arrow, a key or a wheel line scrolls at `zoom`:
  // about kLineStepPixels window pixels, at least one image pixel.
  static int LineStep(float zoom);
  static constexpr int kLineStepPixels = 20;

  // The image pixel under a point of the viewport; none off the image.
  std::optional<QPoint> ImagePixelAt(QPoint viewportPoint) const;
  // Image pixels outlined over the image (x = column, y = row); none by default.
  void SetHighlightedPixels(QVector<QPoint> pixels);
  const QVector<QPoint>& HighlightedPixels() const { return m_highlighted; }

 signals:
  // Ctrl+wheel: `steps` zoom levels up (positive) or down.
  void ZoomStepRequested(int steps);
  // The pointer is over image pixel (x, y), or over no pixel any more.
  void PointerOverPixel(int x, int y);
  void PointerOffImage();
  // The left button went down on image pixel (x, y).
  void PixelClicked(int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  // The wheel scrolls (Shift: sideways); with Ctrl it asks for another zoom.
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sets one bar for the image extent and client extent at the current zoom;
  // returns the position clamped into its range (0 when it is disabled).
  int ClampScrollBar(QScrollBar& bar, int imageExtent, int clientExtent, int position);
  // Image pixels of a trough click or PgUp/PgDn on `bar`.
  int PageStep(const QScrollBar& bar) const;
  void OnScrollAction(QScrollBar& bar, int action);
  void ScrollBy(QScrollBar& bar, int amount);
  // Ctrl: zoom steps; otherwise scrolls, `sideways` turning a plain wheel horizontal.
  void OnWheel(QWheelEvent& event, bool sideways);
  // Writes the temporary file under the document's lock and loads it back
  // into m_readBack; false when there is nothing to show.
  bool WriteAndReadBack();
  void PaintHighlights(QPainter& painter) const;

  ImageDocument& m_document;
  std::filesystem::path m_tempPath;  // the next free name on a clash, then fixed
  bool m_tempCreated = false;
  // Kept from paint to paint and overwritten in place while the image and
  // the window keep their sizes: fresh memory for every frame costs a page
  // fault per page, more than the scaling itself on a large image. A very
  // large read-back image is let go after each paint.
  QImage m_readBack;
  QImage m_scaled;
  float m_zoom = 1.0f;
  int m_scrollX = 0;
  int m_scrollY = 0;
  // Wheel turns smaller than a notch, kept until they add up to one.
  QPoint m_wheel;
  int m_zoomWheel = 0;
  QVector<QPoint> m_highlighted;
};

}  // namespace ostrelo
