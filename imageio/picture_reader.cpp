// Reading pictures of every format Qt knows into the 8-bit image store.
//
// The order of work: what kind of file the name leads to (only a regular file
// is ever opened, since opening a FIFO would block until someone writes to
// it), then the BMP reader, which keeps 8-bit files exactly as they are, then
// Qt's readers. The size a picture asks for is checked before it is decoded,
// and Qt's own allocation limit backs that up for readers that cannot tell
// the size beforehand. The store is replaced only by a complete grey image.
#include "imageio/picture_reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QIODevice>

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>

#include "core/threshold.h"
#include "imageio/bmp_coverage.h"

namespace ostrelo {
namespace {

namespace fs = std::filesystem;

const char kBmpRefusedText[] = QT_TRANSLATE_NOOP("PictureReader", "No es un fichero BMP de 8 bpp, o está comprimido.");
const char kNotAPictureText[] = QT_TRANSLATE_NOOP("PictureReader", "No es una imagen en un formato que Ostrelo sepa leer.");
const char kMissingText[] = QT_TRANSLATE_NOOP("PictureReader", "El fichero no existe.");
const char kNotARegularFileText[] = QT_TRANSLATE_NOOP("PictureReader", "No es un fichero normal (es una carpeta, una tubería o un dispositivo).");
const char kUnreadableText[] = QT_TRANSLATE_NOOP("PictureReader", "No se puede leer el fichero.");
const char kEmptyText[] = QT_TRANSLATE_NOOP("PictureReader", "El fichero está vacío.");
const char kDamagedText[] = QT_TRANSLATE_NOOP("PictureReader", "La imagen está dañada o incompleta.");
const char kOutOfMemoryText[] = QT_TRANSLATE_NOOP("PictureReader", "No hay memoria suficiente para abrir la imagen.");

constexpr int kBytesPerMiB = 1024 * 1024;
// Qt's limit on one decoded picture, at the widest pixel a reader produces.
constexpr int kBytesPerDecodedPixel = 8;
constexpr int kAllocationLimitMiB = static_cast<int>(kMaxPicturePixels * kBytesPerDecodedPixel / kBytesPerMiB);

static_assert(kMaxPicturePixels == 8192 * 8192, "the text below names the limit's sides");

// In the language of the catalogue installed, if any: the window's, or the one
// ostrelo-batch speaks.
std::string Translated(const char* text) {
  return QCoreApplication::translate("PictureReader", text).toStdString();
}

std::string TooLargeText(std::int64_t width, std::int64_t height) {
  return QCoreApplication::translate("PictureReader",
                                     "La imagen es demasiado grande: %1 × %2 píxeles; Ostrelo abre "
                                     "imágenes de hasta %3 píxeles (8192 × 8192).")
      .arg(width)
      .arg(height)
      .arg(kMaxPicturePixels)
      .toStdString();
}

bool IsTooLarge(std::int64_t width, std::int64_t height) { return width * height > kMaxPicturePixels; }

PictureLoad Refused(std::string message) { return {false, std::move(message)}; }
PictureLoad Refused(const char* text) { return Refused(Translated(text)); }

// The file kind's own message, or nothing for a regular file.
std::optional<std::string> FileKindProblem(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return Translated(kMissingText);
  if (error) return Translated(kUnreadableText);
  if (status.type() != fs::file_type::regular) return Translated(kNotARegularFileText);
  return std::nullopt;
}

BmpInfoHeader GreyHeader(const QImage& image) {
  BmpInfoHeader header;
  header.biSize = kInfoHeaderBytes;
  header.biWidth = image.width();
  header.biHeight = image.height();
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = 0;
  header.biSizeImage = static_cast<std::uint32_t>(BmpRowStride(image.width(), 8) * image.height());
  header.biXPelsPerMeter = image.dotsPerMeterX();
  header.biYPelsPerMeter = image.dotsPerMeterY();
  header.biClrUsed = kPaletteEntries;
  return header;
}

// The share of a load's percent that decoding takes; turning the decoded
// rows into grey levels takes the rest.
constexpr int kDecodedPercent = 90;

// The file as a decoder reads it, telling `progress` how far the decoder has
// come through it, and failing every read once the load is cancelled, so
// that a long decode ends early as a damaged picture would.
class WatchedFile : public QIODevice {
 public:
  WatchedFile(QFile& file, LoadProgress& progress) : m_file(file), m_progress(progress) {
    // Unbuffered: each read reaches readData at once, so progress and
    // cancelling follow the decoder closely.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return m_file.size(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (m_progress.Cancelled()) return -1;
    if (m_file.pos() != pos() && !m_file.seek(pos())) return -1;
    const qint64 got = m_file.read(data, maxSize);
    const qint64 total = std::max<qint64>(1, m_file.size());
    m_progress.Report(static_cast<int>(std::min<qint64>(m_file.pos(), total) * kDecodedPercent / total));
    return got;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QFile& m_file;
  LoadProgress& m_progress;
};

// Rows converted to colours at a time: a band, not a second copy of a
// picture that may take 512 MiB as 16-bit RGBA.
constexpr int kBandRows = 64;

// Nothing when memory runs out or the load is cancelled.
std::optional<ImageStore> GreyStore(const QImage& decoded, LoadProgress* progress) {
  ImageStore grey;
  try {
    grey.pixels.resize(static_cast<std::size_t>(std::int64_t{decoded.width()} * decoded.height()));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  std::uint8_t* out = grey.pixels.data();
  for (int top = 0; top < decoded.height(); top += kBandRows) {
    if (progress && progress->Cancelled()) return std::nullopt;
    const int rows = std::min(kBandRows, decoded.height() - top);
    const QImage band = decoded.copy(0, top, decoded.width(), rows).convertToFormat(QImage::Format_ARGB32);
    if (band.isNull()) return std::nullopt;
    for (int row = 0; row < rows; ++row) {
      const auto* line = reinterpret_cast<const QRgb*>(band.constScanLine(row));
      for (int col = 0; col < band.width(); ++col) *out++ = GreyOverWhite(line[col]);
    }
    if (progress) {
      progress->Report(kDecodedPercent + (100 - kDecodedPercent) * (top + rows) / decoded.height());
    }
  }
  grey.header = GreyHeader(decoded);
  SetGreyPalette(&grey.palette);
  grey.source = PictureSource::ConvertedPicture;
  return grey;
}

// What a cancelled load answers; nobody is left to read a message.
PictureLoad Cancelled() { return {false, {}}; }

}  // namespace

void SetPictureReaderLimits() { QImageReader::setAllocationLimit(kAllocationLimitMiB); }

std::uint8_t GreyOverWhite(std::uint32_t argb) {
  const std::uint32_t alpha = qAlpha(argb);
  const auto overWhite = [alpha](std::uint32_t channel) {
    return (channel * alpha + 255 * (255 - alpha) + 127) / 255;  // rounded to the nearest
  };
  const std::uint32_t blue = overWhite(qBlue(argb));
  const std::uint32_t green = overWhite(qGreen(argb));
  const std::uint32_t red = overWhite(qRed(argb));
  return static_cast<std::uint8_t>((blue + 2 * green + red) / 4);
}

namespace {

PictureLoad ReadPicture(const fs::path& path, ImageStore& store, LoadProgress* progress) {
  if (const auto problem = FileKindProblem(path)) return Refused(*problem);
  if (LoadBmpFile(path, store)) return {true, {}};

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Refused(kUnreadableText);
  if (file.size() == 0) return Refused(kEmptyText);
  const bool startsLikeBmp = file.peek(2) == "BM";
  const bool leavesPixelsUnset = startsLikeBmp && !BmpSetsEveryPixel(file);
  if (!file.seek(0)) return Refused(kUnreadableText);

  LoadProgress unwatched;
  WatchedFile watched(file, progress ? *progress : unwatched);
  QImageReader reader(&watched);
  reader.setDecideFormatFromContent(true);  // a picture's name may lie about its kind
  if (!reader.canRead()) return Refused(startsLikeBmp ? kBmpRefusedText : kNotAPictureText);
  const QSize size = reader.size();
  if (size.isValid() && IsTooLarge(size.width(), size.height())) {
    return Refused(TooLargeText(size.width(), size.height()));
  }
  if (leavesPixelsUnset) return Refused(kBmpRefusedText);
  const QImage image = reader.read();
  // A reader took the file by its first bytes, so the rest is what is wrong.
  if (image.isNull()) return Refused(startsLikeBmp ? kBmpRefusedText : kDamagedText);
  if (IsTooLarge(image.width(), image.height())) return Refused(TooLargeText(image.width(), image.height()));

  std::optional<ImageStore> grey = GreyStore(image, progress);
  if (!grey) return Refused(kOutOfMemoryText);
  store = std::move(*grey);
  return {true, {}};
}

}  // namespace

PictureLoad LoadPictureFile(const fs::path& path, ImageStore& store, LoadProgress* progress) {
  PictureLoad load = ReadPicture(path, store, progress);
  // Whatever a cancelled read failed with, it failed for the cancelling.
  if (!load.loaded && progress && progress->Cancelled()) return Cancelled();
  return load;
}

}  // namespace ostrelo
