// The zoomable, scrollable view of the working image.
//
// It paints through the temporary BMP file: the working image and display
// palette are written under the document's lock, read back with QImage and
// scaled here. Zoom >= 1 repeats pixels; zoom < 1 makes each window pixel the
// bitwise AND of the colours of the image pixels it covers, so one-pixel black
// lines survive a reduction. Both scroll bars are always shown, enabled only
// while the zoomed image exceeds the window, and move only by dragging.
#pragma once

#include <QAbstractScrollArea>
#include <filesystem>

class QImage;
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

  // Loads into the document; a success recomputes the scroll ranges and
  // position as a resize does.
  bool LoadBmpFile(const std::filesystem::path& path);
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

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  // Neither scrolls: only a dragged thumb moves the image.
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Sets one bar for the image extent and client extent at the current zoom;
  // returns the position clamped into its range (0 when it is disabled).
  int ClampScrollBar(QScrollBar& bar, int imageExtent, int clientExtent, int position);
  // Writes the temporary file under the document's lock and loads it back;
  // a null image when there is nothing to show.
  QImage WriteAndReadBack();

  ImageDocument& m_document;
  std::filesystem::path m_tempPath;  // the next free name on a clash, then fixed
  bool m_tempCreated = false;
  float m_zoom = 1.0f;
  int m_scrollX = 0;
  int m_scrollY = 0;
};

}  // namespace ostrelo
