/*
 * Puts pictures and ready-made bytes on disk by one route. The public savers hand WriteReplacing a
 * callback that fills a temporary file; Settle then sets its mode and flushes it, and a rename
 * moves it to the target. Indexed pixels go to SaveBmpFile or are encoded as PNG in memory, while
 * the skeleton overlay is encoded in memory for either format. Failures come back as false through
 * each step.
 */
#include "shell/picture_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <system_error>

#include "core/bmp_writer.h"
#include "core/image_document.h"
#include "core/temp_file.h"
#include "export/skeleton_overlay.h"
#include "imageio/picture_bytes.h"

namespace ostrelo {
namespace {

namespace fs = std::filesystem;

QImage IndexedImage(const std::uint8_t* pixels, const Palette& palette, std::int32_t width,
                    std::int32_t height) {
  QImage image(width, height, QImage::Format_Indexed8);
  if (image.isNull()) return {};
  QList<QRgb> table;
  for (std::size_t entry = 0; entry < kPaletteEntries; ++entry) {
    // Palette entries take four bytes, blue first: entry 2 starts at byte 8, and its fourth byte
    // is not used.
    const std::uint8_t* bgr = &palette[4 * entry];
    table.append(qRgb(bgr[2], bgr[1], bgr[0]));
  }
  image.setColorTable(table);
  for (int row = 0; row < height; ++row) {
    // QImage pads each scan line to a multiple of four bytes and the source has no padding, so
    // rows are copied singly: at width 5, row 2 starts at source byte 10 but image byte 16.
    std::memcpy(image.scanLine(row), pixels + std::size_t(row) * std::size_t(width), std::size_t(width));
  }
  return image;
}

bool WriteAll(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, data, size);
    // An interrupted call wrote nothing, so the same range is tried again; a short write instead
    // advances and loops.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool WriteBytes(std::span<const std::uint8_t> bytes, const fs::path& path) {
  // Without O_CREAT the file must already exist, as the temporary file does by now.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool written = WriteAll(descriptor, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Closing comes first so that it happens even after a failed write; its own result counts
  // because a write error may surface only there.
  return ::close(descriptor) == 0 && written;
}

bool WritePng(const std::uint8_t* pixels, const Palette& palette, std::int32_t width,
              std::int32_t height, const fs::path& path) {
  const auto bytes = PictureFileBytes(IndexedImage(pixels, palette, width, height), "PNG");
  return bytes && WriteBytes(*bytes, path);
}

// A replaced file keeps its permissions; a new one gets what the user's
// umask gives any new file.
mode_t ModeFor(const fs::path& target) {
  struct stat existing {};
  // lstat() looks at a link itself, so a link at the target counts as no regular file and gets the
  // default mode.
  if (::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    return existing.st_mode & 07777;
  }
  // umask() tells the old mask only by setting another, hence the second call to restore it. A
  // mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Gives the finished file its permissions and puts it on disk before the
// rename makes it the only copy.
bool Settle(const fs::path& path, mode_t mode) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool settled = ::fchmod(descriptor, mode) == 0 && ::fsync(descriptor) == 0;
  return ::close(descriptor) == 0 && settled;
}

// Every file the window saves goes in place this one way: `write` fills the
// new file at the path it is given.
bool WriteReplacing(const fs::path& target, const std::function<bool(const fs::path&)>& write) {
  if (target.filename().empty()) return false;
  // The temporary file sits in the target's own directory because rename() cannot cross file
  // systems.
  const fs::path partial =
      CreateExclusiveTempFile(target.parent_path() / ("." + target.filename().string() + ".tmp"));
  if (partial.empty()) return false;
  std::error_code error;
  if (write(partial) && Settle(partial, ModeFor(target))) {
    // rename() swaps the names at once and replaces a link, not what it points to.
    fs::rename(partial, target, error);
    if (!error) return true;
  }
  fs::remove(partial, error);
  return false;
}

}  // namespace

std::optional<PictureFormat> PictureFormatOf(const fs::path& path) {
  std::string extension = path.extension().string();
  // The cast to unsigned char matters: tolower() is undefined for negative values other than EOF.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".bmp") return PictureFormat::Bmp;
  if (extension == ".png") return PictureFormat::Png;
  return std::nullopt;
}

bool WritePictureFile(const std::uint8_t* pixels, const Palette& palette, std::int32_t width,
                      std::int32_t height, PictureFormat format, const fs::path& target) {
  if (pixels == nullptr || width <= 0 || height <= 0) return false;
  return WriteReplacing(target, [&](const fs::path& partial) {
    return format == PictureFormat::Bmp ? SaveBmpFile(pixels, palette.data(), width, height, 8, partial)
                                        : WritePng(pixels, palette, width, height, partial);
  });
}

bool WriteFileBytes(std::span<const std::uint8_t> bytes, const fs::path& target) {
  return WriteReplacing(target, [bytes](const fs::path& partial) { return WriteBytes(bytes, partial); });
}

QImage SkeletonOverlayImage(const ImageDocument& document) {
  QImage image;
  document.ReadWithSource([&image](const ImageStore& source, const std::vector<std::uint8_t>& working) {
    if (const auto rgb = SkeletonOverlay(source, working)) image = RgbImage(*rgb, source.Width(), source.Height());
  });
  return image;
}

bool SaveSkeletonOverlay(const ImageDocument& document, const fs::path& target, PictureFormat format) {
  const auto bytes = PictureFileBytes(SkeletonOverlayImage(document), format == PictureFormat::Png ? "PNG" : "BMP");
  return bytes && WriteFileBytes(*bytes, target);
}

bool SaveShownImage(const ImageDocument& document, const fs::path& target, PictureFormat format) {
  // Stays false if the callback never runs.
  bool saved = false;
  document.ReadImage([&](const BmpInfoHeader& header, const std::uint8_t* pixels, const Palette& palette) {
    saved = WritePictureFile(pixels, palette, header.biWidth, header.biHeight, format, target);
  });
  return saved;
}

}  // namespace ostrelo
