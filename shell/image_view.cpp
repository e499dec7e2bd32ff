// CImageView: painting from memory, scaling, scrolling, the temporary file.
//
// Every paint reads the working image and its display palette under the
// document's lock and scales only the part that the scroll position shows. A
// window pixel shows the image pixels it covers: at zoom >= 1 one image pixel
// repeated, at zoom < 1 the bitwise AND of the covered colours, so black (all
// bits clear) wins over white and a one-pixel line survives a reduction. Only
// image pixels are ever read; window pixels outside the image show the
// window colour.
//
// The temporary BMP file follows the document's version: a paint of a changed
// image starts a short timer, and when the image has stayed as it is that
// long a copy of it is written whole through the atomic replace, on a thread
// of its own. Scrolls and zooms change no version, so they write nothing.
//
// The scroll position counts image pixels. The bars (thumb, arrows, trough),
// the wheel and the keys move it; every resize, zoom change and load clamps it.
#include "shell/image_view.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <system_error>
#include <vector>

#include "core/bmp_writer.h"
#include "core/image_document.h"
#include "core/temp_file.h"
#include "core/thread_start.h"
#include "shell/overlay_picture.h"
#include "shell/temp_file_guard.h"

namespace ostrelo {
namespace {

// How long the shown image must stay unchanged before the temporary file is
// written: longer than a frame, so fast forward writes nothing until it stops.
constexpr int kTempFileSettleMs = 100;

// The commands set 25 % to 800 %; far outside that, or not a number, the
// extents below would overflow, so such a factor shows no image at all.
bool IsUsableZoom(float zoom) { return zoom >= 0.01f && zoom <= 100.0f; }

// trunc(imageExtent x zoom), the window pixels the whole image would cover,
// cut to the client so that no image size can overflow it.
int ZoomedExtent(int imageExtent, float zoom, int clientExtent) {
  return static_cast<int>(
      std::min(static_cast<float>(imageExtent) * zoom, static_cast<float>(clientExtent)));
}

// The image pixels [begin, end) of one axis that one window pixel shows,
// already cut to the image.
struct SourceSpan {
  int begin;
  int end;
};

// Spans of the window pixels that show at least one image pixel, in window
// order; the first window pixel whose span lies wholly outside the image ends
// the list, as all later ones lie further out.
std::vector<SourceSpan> SourceSpans(int scroll, int sourceExtent, int destinationExtent,
                                    int clientExtent, int imageExtent) {
  std::vector<SourceSpan> spans;
  const int shown = std::min(destinationExtent, clientExtent);
  for (int d = 0; d < shown; ++d) {
    // 64 bits: d x sourceExtent overflows int for large windows at 25 %.
    const int begin = scroll + static_cast<int>(std::int64_t{d} * sourceExtent / destinationExtent);
    const int end =
        scroll + static_cast<int>(std::int64_t{d + 1} * sourceExtent / destinationExtent);
    if (begin < 0 || begin >= imageExtent) break;
    spans.push_back({begin, std::clamp(end, begin + 1, imageExtent)});
  }
  return spans;
}

// Each window pixel of the result is the AND of the colours of the image
// pixels its spans cover; a single pixel when enlarging, so the same rule
// repeats pixels there. The work goes by whole rows: the image rows of one
// window row are turned into colours and ANDed together across the columns
// shown, and each window pixel then ANDs its own columns of that. A window
// row with the same image rows as the one above is a copy of it.
// `andRowColours(y, first, count, covered)` ANDs the colours of image row y,
// columns first to first + count - 1, into `covered`.
// `scaled` is reused when it already has the size and format of the result.
template <typename AndRowColours>
void ScaleByAnd(const std::vector<SourceSpan>& columns, const std::vector<SourceSpan>& rows,
                AndRowColours andRowColours, QImage& scaled) {
  const QSize size(static_cast<int>(columns.size()), static_cast<int>(rows.size()));
  if (scaled.size() != size || scaled.format() != QImage::Format_RGB32) {
    scaled = QImage(size, QImage::Format_RGB32);
  }
  if (scaled.isNull()) return;
  // Spans never go back, so the last one ends furthest right.
  const int first = columns.front().begin;
  const auto count = static_cast<std::size_t>(columns.back().end - first);
  std::vector<QRgb> covered(count);
  const auto width = static_cast<std::size_t>(scaled.width());
  for (int y = 0; y < scaled.height(); ++y) {
    auto* out = reinterpret_cast<QRgb*>(scaled.scanLine(y));
    if (y > 0 && rows[y].begin == rows[y - 1].begin && rows[y].end == rows[y - 1].end) {
      std::copy_n(reinterpret_cast<const QRgb*>(scaled.constScanLine(y - 1)), width, out);
      continue;
    }
    std::fill(covered.begin(), covered.end(), 0xFFFFFFFFu);
    for (int sy = rows[y].begin; sy < rows[y].end; ++sy) andRowColours(sy, first, count, covered.data());
    for (std::size_t x = 0; x < width; ++x) {
      const QRgb* span = covered.data() + (columns[x].begin - first);
      QRgb colour = span[0];
      for (int i = 1; i < columns[x].end - columns[x].begin; ++i) colour &= span[i];
      out[x] = colour;
    }
  }
}

// The working image is 8-bit, so its rows are turned into colours through
// the display palette, and only the columns shown: converting the whole
// image first would cost more than the scaling when only a corner of a
// large image is shown.
void ScaleVisiblePart(const std::uint8_t* pixels, std::int32_t width, const Palette& palette,
                      const std::vector<SourceSpan>& columns, const std::vector<SourceSpan>& rows,
                      QImage& scaled) {
  if (columns.empty() || rows.empty()) {
    scaled = QImage();
    return;
  }
  std::array<QRgb, kPaletteEntries> table;
  for (std::size_t entry = 0; entry < kPaletteEntries; ++entry) {
    const std::uint8_t* bgr = &palette[4 * entry];
    table[entry] = qRgb(bgr[2], bgr[1], bgr[0]);
  }
  ScaleByAnd(
      columns, rows,
      [&](int y, int first, std::size_t count, QRgb* covered) {
        const std::uint8_t* line = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + first;
        for (std::size_t i = 0; i < count; ++i) covered[i] &= table[line[i]];
      },
      scaled);
}

}  // namespace

CImageView::CImageView(ImageDocument& document, QWidget* parent)
    : QAbstractScrollArea(parent), m_document(document), m_tempPath(MakeTempBmpPath()) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  // Always shown, so the client area keeps its size whether they are enabled or not.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    bar->setEnabled(false);
    bar->setPageStep(1);
    // The page step stays 1 for the smallest thumb, so a click in the trough
    // moves by the window's extent instead.
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) { OnScrollAction(*bar, action); });
    bar->installEventFilter(this);
  }
  // The pixel under the pointer is reported as it moves, without a button.
  viewport()->setMouseTracking(true);
  // The paint fills everything outside the image itself; the area under the
  // image is never erased first.
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  m_tempFileTimer.setSingleShot(true);
  m_tempFileTimer.setInterval(kTempFileSettleMs);
  connect(&m_tempFileTimer, &QTimer::timeout, this, &CImageView::WriteTempFile);
}

CImageView::~CImageView() {
  m_tempFileTimer.stop();
  if (m_tempWriter.joinable()) m_tempWriter.join();
  // Only a file this view created is removed: before that the name may belong
  // to someone else.
  if (m_tempCreated) {
    std::error_code ignored;
    std::filesystem::remove(m_tempPath, ignored);
    GuardTempFile({});
  }
}

PictureLoad CImageView::LoadPicture(const std::filesystem::path& path) {
  ImageStore loaded;
  PictureLoad result = LoadPictureFile(path, loaded);
  if (!result.loaded) return result;
  m_document.ReplaceImage(std::move(loaded));
  // Ranges and position computed for the earlier image would leave a large
  // image unscrollable, or a small one loaded while scrolled far off-screen.
  RecomputeScrollRanges();
  return result;
}

void CImageView::TakePicture(ImageStore picture, std::vector<std::uint8_t> thresholded, float threshold) {
  m_document.ReplaceImage(std::move(picture), std::move(thresholded), threshold);
  RecomputeScrollRanges();
}

bool CImageView::Binarize() { return m_document.Binarize(); }

void CImageView::ZoomKeepingAnchor(float zoom) {
  const QSizeF client = viewport()->size();
  const QPointF anchor = m_zoomAnchor.value_or(QPointF(client.width() / 2, client.height() / 2));
  if (IsUsableZoom(m_zoom) && IsUsableZoom(zoom)) {
    // The image point under the anchor, before and after.
    const double x = m_scrollX + anchor.x() / m_zoom;
    const double y = m_scrollY + anchor.y() / m_zoom;
    m_scrollX = std::max(0, static_cast<int>(std::lround(x - anchor.x() / zoom)));
    m_scrollY = std::max(0, static_cast<int>(std::lround(y - anchor.y() / zoom)));
  }
  m_zoom = zoom;
  RecomputeScrollRanges();
}

std::optional<float> CImageView::FitZoom() const {
  const auto header = m_document.Header();
  if (!header || header->biWidth <= 0 || header->biHeight <= 0) return std::nullopt;
  const QSize client = viewport()->size();
  const float zoom = std::min(static_cast<float>(client.width()) / static_cast<float>(header->biWidth),
                              static_cast<float>(client.height()) / std::abs(static_cast<float>(header->biHeight)));
  return std::clamp(zoom, 0.01f, 100.0f);
}

void CImageView::RecomputeScrollRanges() {
  QScrollBar* horizontal = horizontalScrollBar();
  QScrollBar* vertical = verticalScrollBar();
  const auto header = m_document.Header();
  if (!header) {
    m_scrollX = 0;
    m_scrollY = 0;
    horizontal->setEnabled(false);
    vertical->setEnabled(false);
    return;
  }
  const QSize client = viewport()->size();
  m_scrollX = ClampScrollBar(*horizontal, header->biWidth, client.width(), m_scrollX);
  m_scrollY = ClampScrollBar(*vertical, header->biHeight, client.height(), m_scrollY);
}

int CImageView::ClampScrollBar(QScrollBar& bar, int imageExtent, int clientExtent, int position) {
  const int excess = IsUsableZoom(m_zoom)
                         ? imageExtent - static_cast<int>(static_cast<float>(clientExtent) / m_zoom)
                         : 0;
  if (excess <= 0) {
    // A disabled bar keeps the range and thumb it had last.
    bar.setEnabled(false);
    return 0;
  }
  const int clamped = std::min(position, excess);
  // The bar's own signals would report the clamping as a drag.
  const QSignalBlocker quiet(&bar);
  bar.setEnabled(true);
  bar.setRange(0, excess);
  bar.setPageStep(1);  // the smallest thumb; the last position just fits the last image pixel
  bar.setSingleStep(LineStep(m_zoom));
  bar.setValue(clamped);
  return clamped;
}

void CImageView::RedrawNow() { viewport()->repaint(); }

void CImageView::InvalidateImage() { viewport()->update(); }

int CImageView::SourceExtent(int clientExtent, float zoom) {
  if (!IsUsableZoom(zoom) || clientExtent <= 0) return 0;
  int source = static_cast<int>(static_cast<float>(clientExtent) * (1.0f / zoom));
  // The float product drops a fraction of a pixel for some factors; the whole
  // numbers 4 x zoom and 4 x clientExtent tell whether one was dropped.
  const int quarterSteps = static_cast<int>(zoom * 4.0f);
  if (quarterSteps > 0 && (clientExtent * 4) % quarterSteps != 0) ++source;
  return source;
}

int CImageView::DestinationExtent(int sourceExtent, float zoom) {
  if (!IsUsableZoom(zoom) || sourceExtent <= 0) return 0;
  return static_cast<int>(static_cast<float>(sourceExtent) * zoom);
}

void CImageView::SetSkeletonOverlay(bool shown) {
  m_skeletonOverlay = shown;
  // The colour picture is made again for what is shown now; its memory back while none is.
  m_overlay = QImage();
  m_overlayVersion.reset();
  viewport()->update();
}

void CImageView::SetShapeUnderDistances(bool shown) {
  m_shapeUnderDistances = shown;
  m_overlay = QImage();
  m_overlayVersion.reset();
  viewport()->update();
}

void CImageView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  const QRect client = viewport()->rect();
  const QColor windowColour = viewport()->palette().color(viewport()->backgroundRole());
  const auto header = m_document.Header();
  if (!header || !IsUsableZoom(m_zoom)) {
    painter.fillRect(client, windowColour);
    return;
  }

  // Between a load and its thresholding the working image has the old size:
  // the area under the image keeps what earlier paints left there.
  QSize covered(ZoomedExtent(header->biWidth, m_zoom, client.width()),
                ZoomedExtent(header->biHeight, m_zoom, client.height()));
  switch (ScaleShownPart(client)) {
    case Scaling::kShown:
      painter.drawImage(QPoint(0, 0), m_scaled);
      covered = m_scaled.size();
      break;
    case Scaling::kFailed:
      // Never a black or stale picture that looks like the image.
      painter.fillRect(QRect(QPoint(0, 0), covered), windowColour);
      emit PaintFailed(tr("No se puede mostrar la imagen: no hay memoria suficiente."));
      break;
    case Scaling::kNothingToShow:
      break;
  }
  const QRegion outside = QRegion(client).subtracted(QRect(QPoint(0, 0), covered));
  for (const QRect& strip : outside) painter.fillRect(strip, windowColour);
  PaintHighlights(painter);
  if (!m_tempWritten.load() || m_document.Version() != m_tempVersion.load()) m_tempFileTimer.start();
}

CImageView::Scaling CImageView::ScaleShownPart(const QRect& client) {
  if (!m_colourPicture.isNull()) return ScaleColourPart(m_colourPicture, client);
  if (m_skeletonOverlay) {
    // Read before it is made: a change meanwhile only makes the next paint make it again.
    const std::uint64_t version = m_document.Version();
    if (m_overlayVersion != version) {
      // Made under the document's lock, then scaled from the copy.
      m_overlay = SkeletonOverlayImage(m_document).convertToFormat(QImage::Format_RGB32);
      m_overlayVersion = version;
    }
    if (!m_overlay.isNull()) return ScaleColourPart(m_overlay, client);
  }
  if (m_shapeUnderDistances && m_document.UsesGreyPalette()) {
    const std::uint64_t version = m_document.Version();
    if (m_overlayVersion != version) {
      m_overlay = ShapeUnderDistancesImage(m_document);
      m_overlayVersion = version;
    }
    if (!m_overlay.isNull()) return ScaleColourPart(m_overlay, client);
  }
  Scaling outcome = Scaling::kNothingToShow;
  m_document.ReadImage([&](const BmpInfoHeader& header, const std::uint8_t* pixels, const Palette& palette) {
    const int sourceW = SourceExtent(client.width(), m_zoom);
    const int sourceH = SourceExtent(client.height(), m_zoom);
    const auto columns = SourceSpans(m_scrollX, sourceW, DestinationExtent(sourceW, m_zoom), client.width(),
                                     header.biWidth);
    const auto rows = SourceSpans(m_scrollY, sourceH, DestinationExtent(sourceH, m_zoom), client.height(),
                                  header.biHeight);
    if (columns.empty() || rows.empty()) return;  // scrolled past a smaller image
    ScaleVisiblePart(pixels, header.biWidth, palette, columns, rows, m_scaled);
    outcome = m_scaled.isNull() ? Scaling::kFailed : Scaling::kShown;
  });
  return outcome;
}

CImageView::Scaling CImageView::ScaleColourPart(const QImage& image, const QRect& client) {
  const int sourceW = SourceExtent(client.width(), m_zoom);
  const int sourceH = SourceExtent(client.height(), m_zoom);
  const auto columns = SourceSpans(m_scrollX, sourceW, DestinationExtent(sourceW, m_zoom), client.width(),
                                   image.width());
  const auto rows = SourceSpans(m_scrollY, sourceH, DestinationExtent(sourceH, m_zoom), client.height(),
                                image.height());
  if (columns.empty() || rows.empty()) return Scaling::kNothingToShow;
  const QImage colours = image.convertToFormat(QImage::Format_RGB32);  // no copy when it is already
  ScaleByAnd(
      columns, rows,
      [&](int y, int first, std::size_t count, QRgb* covered) {
        const QRgb* line = reinterpret_cast<const QRgb*>(colours.constScanLine(y)) + first;
        for (std::size_t i = 0; i < count; ++i) covered[i] &= line[i];
      },
      m_scaled);
  return m_scaled.isNull() ? Scaling::kFailed : Scaling::kShown;
}

namespace {

struct Snapshot {
  std::uint64_t version;
  BmpInfoHeader header;
  std::vector<std::uint8_t> pixels;
  Palette palette;
};

// A copy of the shown image with exactly its version (read under the same
// lock). The copy's memory is written once before the lock is taken: fresh
// pages fault in at about 14 us each, a quarter of a second for 64 MiB, which
// neither a paint nor the worker should wait for; under the lock only the
// copy itself. Nothing when another picture came meanwhile or memory is short.
std::optional<Snapshot> SnapshotOf(const ImageDocument& document) {
  const std::optional<BmpInfoHeader> header = document.Header();
  if (!header) return std::nullopt;
  std::vector<std::uint8_t> pixels;
  try {
    pixels.assign(static_cast<std::size_t>(std::int64_t{header->biWidth} * header->biHeight), 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  std::optional<Snapshot> snapshot;
  document.ReadImage([&](const BmpInfoHeader& shown, const std::uint8_t* image, const Palette& palette) {
    if (static_cast<std::size_t>(std::int64_t{shown.biWidth} * shown.biHeight) != pixels.size()) return;
    std::copy_n(image, pixels.size(), pixels.begin());
    snapshot.emplace(Snapshot{document.Version(), shown, std::move(pixels), palette});
  });
  return snapshot;
}

}  // namespace

void CImageView::WriteTempFile() {
  if (m_tempWriting.load()) {
    m_tempFileTimer.start();  // tried again once the write under way is done
    return;
  }
  if (m_tempWriter.joinable()) m_tempWriter.join();  // its write is done: no wait
  if (m_tempWritten.load() && m_document.Version() == m_tempVersion.load()) return;
  if (!m_tempCreated) {
    const std::filesystem::path made = CreateExclusiveTempFile(m_tempPath);
    if (made.empty()) return;  // tried again after the next paint of a change
    m_tempPath = made;
    m_tempCreated = true;
    GuardTempFile(m_tempPath);
  }
  m_tempWriting = true;
  // A failed copy or write leaves the file as it was, whole, and is tried
  // again after the next paint of a change.
  std::optional<std::thread> writer = StartThread(
      [this] {
        const std::optional<Snapshot> copy = SnapshotOf(m_document);
        const std::uint8_t noPixel = 0;
        if (copy && SaveBmpFile(copy->pixels.empty() ? &noPixel : copy->pixels.data(), copy->palette.data(),
                                copy->header.biWidth, copy->header.biHeight, copy->header.biBitCount, m_tempPath)) {
          m_tempVersion = copy->version;
          m_tempWritten = true;
        }
        m_tempWriting = false;
      },
      [this](ThreadFailure) { m_tempWriting = false; });
  if (writer) {
    m_tempWriter = std::move(*writer);
  } else {
    m_tempWriting = false;
  }
}

void CImageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  RecomputeScrollRanges();
}

void CImageView::scrollContentsBy(int /*dx*/, int /*dy*/) {
  // The view's own range changes are silenced: this is always the user's scrolling.
  m_scrollX = horizontalScrollBar()->value();
  m_scrollY = verticalScrollBar()->value();
  viewport()->update();
}

int CImageView::LineStep(float zoom) {
  if (!IsUsableZoom(zoom)) return 1;
  return std::max(1, static_cast<int>(static_cast<float>(kLineStepPixels) / zoom));
}

int CImageView::PageStep(const QScrollBar& bar) const {
  const QSize client = viewport()->size();
  const int extent = bar.orientation() == Qt::Horizontal ? client.width() : client.height();
  if (!IsUsableZoom(m_zoom)) return 1;
  // Most of a window, so that a little of the last page stays in sight.
  return std::max(1, static_cast<int>(static_cast<float>(extent) * 0.9f / m_zoom));
}

void CImageView::OnScrollAction(QScrollBar& bar, int action) {
  const int direction = action == QAbstractSlider::SliderPageStepAdd   ? 1
                        : action == QAbstractSlider::SliderPageStepSub ? -1
                                                                       : 0;
  // The bar has already moved by its page step of 1; this replaces that move.
  if (direction != 0) bar.setSliderPosition(bar.value() + direction * PageStep(bar));
}

void CImageView::ScrollBy(QScrollBar& bar, int amount) {
  // A disabled bar keeps a stale range: the image fits and stays put.
  if (!bar.isEnabled() || amount == 0) return;
  bar.setValue(bar.value() + amount);
}

void CImageView::wheelEvent(QWheelEvent* event) {
  OnWheel(*event, event->modifiers().testFlag(Qt::ShiftModifier));
}

void CImageView::OnWheel(QWheelEvent& wheel, bool sideways) {
  const Qt::KeyboardModifiers modifiers = wheel.modifiers();
  QPoint delta = wheel.angleDelta();
  if (modifiers & Qt::ControlModifier) {
    m_zoomWheel += delta.y() != 0 ? delta.y() : delta.x();
    const int notches = m_zoomWheel / QWheelEvent::DefaultDeltasPerStep;
    m_zoomWheel -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0) {
      m_zoomAnchor = wheel.position();
      emit ZoomStepRequested(notches);
      m_zoomAnchor.reset();
    }
    wheel.accept();
    return;
  }
  // Sideways (Shift, or over the horizontal bar) a plain wheel scrolls
  // horizontally; a tilting wheel or touchpad already gives that part.
  if (sideways) delta = QPoint(delta.x() != 0 ? delta.x() : delta.y(), 0);
  m_wheel += delta;
  // Whole notches only (QPoint's own division rounds half a notch up).
  const QPoint notches(m_wheel.x() / QWheelEvent::DefaultDeltasPerStep,
                       m_wheel.y() / QWheelEvent::DefaultDeltasPerStep);
  m_wheel -= notches * QWheelEvent::DefaultDeltasPerStep;
  const int lines = QApplication::wheelScrollLines();
  // Turning the wheel away from the user moves the image up (and left).
  ScrollBy(*horizontalScrollBar(), -notches.x() * lines * horizontalScrollBar()->singleStep());
  ScrollBy(*verticalScrollBar(), -notches.y() * lines * verticalScrollBar()->singleStep());
  wheel.accept();
}

// A bar's own wheel handling moves at most one page step, a single pixel
// here; over a bar the wheel scrolls as over the image, along that bar.
bool CImageView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel &&
      (watched == horizontalScrollBar() || watched == verticalScrollBar())) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    OnWheel(*wheel, watched == horizontalScrollBar() || wheel->modifiers().testFlag(Qt::ShiftModifier));
    return true;
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

void CImageView::keyPressEvent(QKeyEvent* event) {
  QScrollBar& horizontal = *horizontalScrollBar();
  QScrollBar& vertical = *verticalScrollBar();
  auto act = [](QScrollBar& bar, QAbstractSlider::SliderAction action) {
    if (bar.isEnabled()) bar.triggerAction(action);
  };
  switch (event->key()) {
    case Qt::Key_Left: act(horizontal, QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: act(horizontal, QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_Up: act(vertical, QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: act(vertical, QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: act(vertical, QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: act(vertical, QAbstractSlider::SliderPageStepAdd); break;
    // The corners: where an image starts and where it ends.
    case Qt::Key_Home:
      act(horizontal, QAbstractSlider::SliderToMinimum);
      act(vertical, QAbstractSlider::SliderToMinimum);
      break;
    case Qt::Key_End:
      act(horizontal, QAbstractSlider::SliderToMaximum);
      act(vertical, QAbstractSlider::SliderToMaximum);
      break;
    default:
      event->ignore();
      return;
  }
  event->accept();
}

std::optional<QPoint> CImageView::ImagePixelAt(QPoint viewportPoint) const {
  const auto header = m_document.Header();
  if (!header || !IsUsableZoom(m_zoom) || viewportPoint.x() < 0 || viewportPoint.y() < 0) return std::nullopt;
  const int x = m_scrollX + static_cast<int>(static_cast<float>(viewportPoint.x()) / m_zoom);
  const int y = m_scrollY + static_cast<int>(static_cast<float>(viewportPoint.y()) / m_zoom);
  if (x >= header->biWidth || y >= header->biHeight) return std::nullopt;
  return QPoint(x, y);
}

void CImageView::SetHighlightedPixels(QVector<QPoint> pixels) {
  if (pixels == m_highlighted) return;
  m_highlighted = std::move(pixels);
  viewport()->update();
}

void CImageView::SetInspectedPixel(std::optional<QPoint> pixel) {
  if (pixel == m_inspected) return;
  m_inspected = pixel;
  viewport()->update();
}

// A frame around each pixel, at least a few window pixels wide so that it
// shows at 25% too; drawn over the image, never into it. The inspected pixel
// gets a wider orange frame with a white rim, which shows on black, white,
// red and grey alike.
void CImageView::SetColourPicture(QImage picture) {
  m_colourPicture = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
  viewport()->update();
}

void CImageView::PaintHighlights(QPainter& painter) const {
  if ((m_highlighted.isEmpty() && !m_inspected) || !IsUsableZoom(m_zoom)) return;
  const auto frameAround = [this](const QPoint& pixel, int smallest) {
    const float left = static_cast<float>(pixel.x() - m_scrollX) * m_zoom;
    const float top = static_cast<float>(pixel.y() - m_scrollY) * m_zoom;
    const int side = std::max(smallest, static_cast<int>(m_zoom) + 2);
    const QPointF centre(left + m_zoom / 2, top + m_zoom / 2);
    return QRectF(centre.x() - side / 2.0, centre.y() - side / 2.0, side, side);
  };
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0, 120, 215), 2));
  for (const QPoint& pixel : m_highlighted) painter.drawRect(frameAround(pixel, 5));
  if (m_inspected) {
    const QRectF frame = frameAround(*m_inspected, 9).adjusted(-2, -2, 2, 2);
    painter.setPen(QPen(QColor(255, 140, 0), 3));
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(frame.adjusted(2.5, 2.5, -2.5, -2.5));
  }
}

void CImageView::mouseMoveEvent(QMouseEvent* event) {
  QAbstractScrollArea::mouseMoveEvent(event);
  if (const std::optional<QPoint> pixel = ImagePixelAt(event->position().toPoint())) {
    emit PointerOverPixel(pixel->x(), pixel->y());
  } else {
    emit PointerOffImage();
  }
}

void CImageView::mousePressEvent(QMouseEvent* event) {
  QAbstractScrollArea::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  if (const std::optional<QPoint> pixel = ImagePixelAt(event->position().toPoint())) {
    emit PixelClicked(pixel->x(), pixel->y());
  }
}

bool CImageView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave) emit PointerOffImage();
  return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace ostrelo
