// Reading an uncompressed 8-bit BMP into the image store.
//
// The bytes are parsed from memory, so the same code serves a file and a
// fuzzer that hands it millions of inputs without touching the disk. The
// order of work: file header and signature, the first 40 bytes of the info
// header, depth and compression, the colour table behind the info header,
// then the pixel rows from bfOffBits, bottom row first. Every size is checked
// against the input's length before anything is allocated, so a short file
// claiming a huge image fails at once instead of asking for gigabytes. The
// store is touched only after the whole input has been read.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "core/image_store.h"

namespace ostrelo {
namespace {

// The file header and the part of the info header that is read.
constexpr std::int64_t kHeadBytes = kFileHeaderBytes + kInfoHeaderBytes;

std::uint16_t ReadU16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t ReadU32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::int32_t ReadI32(const std::uint8_t* bytes) { return static_cast<std::int32_t>(ReadU32(bytes)); }

BmpInfoHeader DecodeInfoHeader(const std::uint8_t* bytes) {
  BmpInfoHeader header;
  header.biSize = ReadU32(bytes);
  header.biWidth = ReadI32(bytes + 4);
  header.biHeight = ReadI32(bytes + 8);
  header.biPlanes = ReadU16(bytes + 12);
  header.biBitCount = ReadU16(bytes + 14);
  header.biCompression = ReadU32(bytes + 16);
  header.biSizeImage = ReadU32(bytes + 20);
  header.biXPelsPerMeter = ReadI32(bytes + 24);
  header.biYPelsPerMeter = ReadI32(bytes + 28);
  header.biClrUsed = ReadU32(bytes + 32);
  header.biClrImportant = ReadU32(bytes + 36);
  return header;
}

// A header shorter than 40 bytes (the 12-byte OS/2 kind) lays its fields out
// differently, so reading 40 bytes from it would mix header and colour table.
bool IsSupportedHeader(const BmpInfoHeader& header) {
  return header.biSize >= kInfoHeaderBytes && header.biCompression == 0 &&
         header.biBitCount == 8;
}

// 0 means a full table; a larger count than the depth can index is cut, as
// the extra entries could never be used.
std::size_t ColourTableEntries(std::uint32_t clrUsed) {
  return clrUsed == 0 || clrUsed > kPaletteEntries ? kPaletteEntries : clrUsed;
}

// Where the parts of a file lie, from its first 54 bytes; every offset and
// length in 64 bits, so no field value can overflow them.
struct BmpLayout {
  BmpInfoHeader header;
  std::int64_t tableOffset = 0;
  std::int64_t tableBytes = 0;
  std::int64_t pixelOffset = 0;
  std::int64_t pixelBytes = 0;  // 0 for an empty image, whose offset is never used

  std::int64_t End() const {
    return std::max(tableOffset + tableBytes, pixelBytes > 0 ? pixelOffset + pixelBytes : 0);
  }
};

// Nothing when the headers themselves are refused.
std::optional<BmpLayout> ReadLayout(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < static_cast<std::size_t>(kHeadBytes)) return std::nullopt;
  if (ReadU16(bytes.data()) != kBmpSignature) return std::nullopt;
  BmpLayout layout;
  layout.header = DecodeInfoHeader(bytes.data() + kFileHeaderBytes);
  const BmpInfoHeader& header = layout.header;
  if (!IsSupportedHeader(header)) return std::nullopt;
  if (header.biWidth < 0 || header.biHeight < 0) return std::nullopt;  // negative height: top-down rows
  if (std::int64_t{header.biWidth} * header.biHeight > kMaxPicturePixels) return std::nullopt;
  layout.tableOffset = static_cast<std::int64_t>(kFileHeaderBytes) + header.biSize;
  layout.tableBytes = 4 * static_cast<std::int64_t>(ColourTableEntries(header.biClrUsed));
  layout.pixelOffset = ReadU32(bytes.data() + 10);
  if (header.biWidth > 0) layout.pixelBytes = BmpRowStride(header.biWidth, 8) * header.biHeight;
  return layout;
}

// Entries past the file's table stay black, so every index has a colour.
Palette CopyColourTable(const std::uint8_t* table, std::int64_t tableBytes) {
  Palette palette{};
  std::memcpy(palette.data(), table, static_cast<std::size_t>(tableBytes));
  return palette;
}

// Stored rows run bottom-up and each carries padding to a multiple of 4.
void CopyPixelRows(const std::uint8_t* stored, std::int32_t width, std::int32_t height,
                   std::vector<std::uint8_t>& pixels) {
  const std::int64_t stride = BmpRowStride(width, 8);
  for (std::int64_t row = height - 1; row >= 0; --row, stored += stride) {
    std::memcpy(pixels.data() + row * width, stored, static_cast<std::size_t>(width));
  }
}

bool TryResize(std::vector<std::uint8_t>& buffer, std::int64_t size) {
  try {
    buffer.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

bool ReadExactly(std::ifstream& file, std::uint8_t* destination, std::int64_t count) {
  file.read(reinterpret_cast<char*>(destination), static_cast<std::streamsize>(count));
  return file.gcount() == count;
}

// The leading bytes of the file that the parser looks at, and no more: a
// huge file behind a small image is never read whole, and a short file
// claiming a huge image fails before anything is allocated.
std::optional<std::vector<std::uint8_t>> ReadUsedBytes(const std::filesystem::path& path) {
  // Only regular files: opening a FIFO would block until someone writes to it.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const std::uintmax_t fileLength = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(kHeadBytes);
  if (!file || !ReadExactly(file, bytes.data(), kHeadBytes)) return std::nullopt;
  const auto layout = ReadLayout(bytes);
  if (!layout || static_cast<std::uintmax_t>(layout->End()) > fileLength) return std::nullopt;
  if (!TryResize(bytes, std::max<std::int64_t>(layout->End(), kHeadBytes))) return std::nullopt;
  if (!ReadExactly(file, bytes.data() + kHeadBytes, static_cast<std::int64_t>(bytes.size()) - kHeadBytes)) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

bool ParseBmp(std::span<const std::uint8_t> bytes, ImageStore& store) {
  const auto layout = ReadLayout(bytes);
  if (!layout || layout->End() > static_cast<std::int64_t>(bytes.size())) return false;
  const BmpInfoHeader& header = layout->header;
  std::vector<std::uint8_t> pixels;
  if (!TryResize(pixels, std::int64_t{header.biWidth} * header.biHeight)) return false;
  if (layout->pixelBytes > 0) {
    CopyPixelRows(bytes.data() + layout->pixelOffset, header.biWidth, header.biHeight, pixels);
  }

  store.header = header;
  store.pixels = std::move(pixels);
  store.palette = CopyColourTable(bytes.data() + layout->tableOffset, layout->tableBytes);
  return true;
}

bool LoadBmpFile(const std::filesystem::path& path, ImageStore& store) {
  // The stream's buffer and the path's copies are allocations too: memory
  // that runs out anywhere here is a refusal, like a file that cannot be read.
  try {
    const auto bytes = ReadUsedBytes(path);
    return bytes && ParseBmp(*bytes, store);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace ostrelo
