// The zoomable, scrollable view of the working image.
//
// It paints from memory: the part of the working image that the window
// shows, coloured by the display palette under the document's lock and
// scaled here. Zoom >= 1 repeats pixels; zoom < 1 makes each window pixel the
// bitwise AND of the colours of the image pixels it covers, so one-pixel black
// lines survive a reduction. The temporary BMP file is written once the shown
// image has settled after a change (a pause, the end of a run, a new
// threshold), never for a scroll or a zoom. Both scroll bars are always shown
// and enabled only while the zoomed image exceeds the window; the bars, the
// wheel and the keys scroll, and Ctrl+wheel asks for the next zoom level.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <QVector>
#include <optional>
#include <vector>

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
  // Takes a picture read elsewhere, with its thresholding at `threshold`,
  // into the document, as a successful LoadPicture ends.
  void TakePicture(ImageStore picture, std::vector<std::uint8_t> thresholded, float threshold);
  // Re-thresholds the document's image.
  bool Binarize();

  float Zoom() const { return m_zoom; }
  // Sets the factor only; the caller recomputes the ranges and redraws.
  void SetZoom(float zoom) { m_zoom = zoom; }
  // Another zoom that keeps one image point where it was on the screen: the
  // point under the pointer of the Ctrl+wheel turn that asked for it, else
  // the view's centre. Scroll ranges follow; the caller repaints.
  void ZoomKeepingAnchor(float zoom);
  // The zoom at which the whole picture fits the view; none without one.
  std::optional<float> FitZoom() const;
  // What a resize does: scroll ranges, enabling, clamping of the position.
  void RecomputeScrollRanges();
  // Erases and repaints at once.
  void RedrawNow();
  // Marks the view for a later paint without erasing.
  void InvalidateImage();

  // Shows the skeleton over the picture (SkeletonOverlay) instead of the
  // working image with its palette, and repaints.
  void SetSkeletonOverlay(bool shown);
  bool SkeletonOverlayShown() const { return m_skeletonOverlay; }
  // While the grey map of distances is shown, the object faint under it
  // (ShapeUnderDistancesImage); off by default.
  void SetShapeUnderDistances(bool shown);
  bool ShapeUnderDistancesShown() const { return m_shapeUnderDistances; }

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
  // A colour picture of the image's size shown in place of the working
  // image; a null one shows the working image again.
  void SetColourPicture(QImage picture);
  const QImage& ColourPicture() const { return m_colourPicture; }
  // Image pixels outlined over the image (x = column, y = row); none by default.
  void SetHighlightedPixels(QVector<QPoint> pixels);
  const QVector<QPoint>& HighlightedPixels() const { return m_highlighted; }
  // The pixel the inspector explains, outlined apart from the others; none by default.
  void SetInspectedPixel(std::optional<QPoint> pixel);
  std::optional<QPoint> InspectedPixel() const { return m_inspected; }

 signals:
  // Ctrl+wheel: `steps` zoom levels up (positive) or down.
  void ZoomStepRequested(int steps);
  // A paint could not show the image (no memory for its scaled part); the
  // text says so, for the status line.
  void PaintFailed(const QString& text);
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
  enum class Scaling { kShown, kNothingToShow, kFailed };
  // Scales the shown part of the working image into m_scaled under the
  // document's lock. Nothing to show: no working image of the loaded size
  // yet, or scrolled past the image; failed: no memory for the result.
  Scaling ScaleShownPart(const QRect& client);
  // The same for a colour picture made from the document (the skeleton over
  // the picture).
  Scaling ScaleColourPart(const QImage& image, const QRect& client);
  // Starts writing the temporary file from a copy of the document, if it
  // changed since the last write; one write at a time.
  void WriteTempFile();
  void PaintHighlights(QPainter& painter) const;

  ImageDocument& m_document;
  std::filesystem::path m_tempPath;  // the next free name on a clash, then fixed
  bool m_tempCreated = false;
  // The file is written and synced on a thread of its own, from a copy taken
  // under the document's lock: a large image's sync can take half a second,
  // which neither the window nor the worker should wait for. The view joins
  // it before it removes the file.
  std::thread m_tempWriter;
  std::atomic<bool> m_tempWriting{false};
  // The document's version the temporary file holds, once it holds one.
  std::atomic<std::uint64_t> m_tempVersion{0};
  std::atomic<bool> m_tempWritten{false};
  // Restarted by every paint of a changed image, so a run under fast forward
  // writes the file once it pauses or ends, not at every frame.
  QTimer m_tempFileTimer;
  // Kept from paint to paint and overwritten in place while the window keeps
  // its size: fresh memory for every frame costs a page fault per page.
  QImage m_scaled;
  bool m_skeletonOverlay = false;
  bool m_shapeUnderDistances = false;
  // The skeleton over the picture, in colours, and the document's version it
  // was made from: made whole, which takes about a second at 8192 x 8192,
  // so a scroll, a zoom or an expose reuses it.
  QImage m_overlay;
  std::optional<std::uint64_t> m_overlayVersion;
  float m_zoom = 1.0f;
  int m_scrollX = 0;
  int m_scrollY = 0;
  // Wheel turns smaller than a notch, kept until they add up to one.
  QPoint m_wheel;
  int m_zoomWheel = 0;
  std::optional<QPointF> m_zoomAnchor;  // viewport point of the last Ctrl+wheel turn
  QVector<QPoint> m_highlighted;
  QImage m_colourPicture;
  std::optional<QPoint> m_inspected;
};

}  // namespace ostrelo
