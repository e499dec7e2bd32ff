// Checking a BMP file's pixel data for gaps before Qt decodes it.
//
// The layout followed is the one Qt's reader reads: the pixel data starts at
// bfOffBits, or right after the header, the colour masks and the colour table
// when bfOffBits points earlier. Uncompressed rows are padded to 4 bytes.
// Run-length data is a list of codes, each a count and a value; a zero count
// is an escape: 0 ends a row, 1 ends the picture, 2 jumps ahead by two
// offsets, and any larger n is n literal pixels padded to a 2-byte boundary.
#include "imageio/bmp_coverage.h"

#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "core/bmp_format.h"

namespace ostrelo {
namespace {

constexpr std::uint32_t kOs2HeaderBytes = 12;
constexpr std::uint32_t kMasksInHeaderBytes = 108;  // from here on the colour masks are in the header

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

struct Layout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows, whatever the order they are stored in
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t compression = kRgb;
  std::int64_t dataStart = 0;
};

std::uint32_t Little(const QByteArray& bytes, int at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

std::optional<Layout> ReadLayout(QIODevice& file) {
  const QByteArray head = file.read(kFileHeaderBytes + kInfoHeaderBytes);
  if (head.size() < static_cast<int>(kFileHeaderBytes) + 4) return std::nullopt;
  const std::uint32_t offBits = Little(head, 10, 4);
  const std::uint32_t infoBytes = Little(head, 14, 4);
  Layout layout;
  std::int64_t entryBytes = 4;
  if (infoBytes == kOs2HeaderBytes && head.size() >= 26) {
    layout.width = Little(head, 18, 2);
    layout.height = Little(head, 20, 2);
    layout.bitsPerPixel = Little(head, 24, 2);
    entryBytes = 3;
  } else if (infoBytes >= kInfoHeaderBytes && head.size() >= 54) {
    layout.width = static_cast<std::int32_t>(Little(head, 18, 4));
    layout.height = std::abs(std::int64_t{static_cast<std::int32_t>(Little(head, 22, 4))});
    layout.bitsPerPixel = Little(head, 28, 2);
    layout.compression = Little(head, 30, 4);
  } else {
    return std::nullopt;
  }
  const bool bitFields = layout.compression == kBitFields || layout.compression == kAlphaBitFields;
  std::int64_t tableBytes = 0;
  if (layout.bitsPerPixel < 16) {
    const std::uint32_t clrUsed = infoBytes >= kInfoHeaderBytes ? Little(head, 46, 4) : 0;
    tableBytes = entryBytes * (clrUsed ? clrUsed : std::int64_t{1} << layout.bitsPerPixel);
  } else if (bitFields && infoBytes < kMasksInHeaderBytes) {
    tableBytes = layout.compression == kAlphaBitFields ? 16 : 12;
  }
  const std::int64_t afterTable = std::int64_t{kFileHeaderBytes} + infoBytes + tableBytes;
  layout.dataStart = std::max<std::int64_t>(offBits, afterTable);
  return layout;
}

class Bytes {
 public:
  explicit Bytes(QIODevice& file) : file_(file) {}
  std::optional<std::uint8_t> Next() {
    char byte;
    if (!file_.getChar(&byte)) return std::nullopt;
    return static_cast<std::uint8_t>(byte);
  }
  bool Skip(std::int64_t count) { return file_.skip(count) == count; }

 private:
  QIODevice& file_;
};

// Walks the codes as Qt's reader does. It decodes into one byte a pixel, rows
// of `stride` bytes, bottom row first (last in memory); a run that passes
// the end of its row goes on into the row below it, already set, and only the
// end of the buffer cuts it short, so literal runs read fewer bytes there.
bool RunLengthSetsEveryPixel(Bytes& data, const Layout& layout) {
  const bool fourBits = layout.compression == kRle4;
  const std::int64_t stride = (layout.width + 3) / 4 * 4;
  std::int64_t x = 0;
  for (std::int64_t y = 0; y < layout.height;) {
    const auto code = data.Next();
    if (!code) return false;
    const auto cut = [&](std::int64_t count) { return std::min(count, y * stride + layout.width - x); };
    if (*code != 0) {
      if (!data.Next()) return false;  // the run's value
      x += cut(*code);
      continue;
    }
    const auto escape = data.Next();
    if (!escape) return false;
    switch (*escape) {
      case 0:  // end of row
        if (x < layout.width) return false;
        x = 0;
        ++y;
        break;
      case 1:  // end of picture
        return x >= layout.width && y == layout.height - 1;
      case 2: {  // jump: what it passes over is never set
        const auto dx = data.Next();
        const auto dy = data.Next();
        if (!dx || !dy || *dx != 0 || *dy != 0) return false;
        break;
      }
      default: {  // literal pixels
        const std::int64_t pixels = cut(*escape);
        const std::int64_t bytes = fourBits ? (pixels + 1) / 2 : pixels;
        if (!data.Skip(bytes + bytes % 2)) return false;
        x += pixels;
      }
    }
  }
  return true;
}

}  // namespace

bool BmpSetsEveryPixel(QIODevice& file) {
  if (!file.seek(0)) return true;
  const auto layout = ReadLayout(file);
  if (!layout || layout->width <= 0) return true;
  if (layout->compression == kRle8 || layout->compression == kRle4) {
    if (!file.seek(layout->dataStart)) return false;
    Bytes data(file);
    return RunLengthSetsEveryPixel(data, *layout);
  }
  // Divided rather than multiplied: a made-up header could overflow the product.
  const std::int64_t rowBytes = BmpRowStride(layout->width, layout->bitsPerPixel);
  const std::int64_t dataBytes = file.size() - layout->dataStart;
  return dataBytes >= 0 && (layout->height == 0 || rowBytes <= dataBytes / layout->height);
}

}  // namespace ostrelo
