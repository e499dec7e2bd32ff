// Reading an uncompressed 8-bit BMP file into the image store.
//
// The order of work: file header and signature, the first 40 bytes of the
// info header, depth and compression, the colour table behind the info
// header, then the pixel rows from bfOffBits, bottom row first. Every size is
// checked against the file's length before anything is allocated, so a short
// file claiming a huge image fails at once instead of asking for gigabytes.
// The store is touched only after the whole file has been read.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <limits>
#include <new>
#include <system_error>

#include "core/image_store.h"

namespace ostrelo {
namespace {

// Beyond this many pixels a flat index no longer fits a signed 32-bit count.
constexpr std::int64_t kMaxPixels = std::numeric_limits<std::int32_t>::max();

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

bool ReadExactly(std::ifstream& file, void* destination, std::int64_t count) {
  file.read(static_cast<char*>(destination), static_cast<std::streamsize>(count));
  return file.gcount() == count;
}

bool SeekTo(std::ifstream& file, std::int64_t offset) {
  file.clear();
  file.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(file);
}

std::int64_t LengthOf(std::ifstream& file) {
  file.seekg(0, std::ios::end);
  const std::int64_t length = file ? static_cast<std::int64_t>(file.tellg()) : -1;
  file.seekg(0);
  return length;
}

// Entries past the file's table stay black, so every index has a colour.
bool ReadColourTable(std::ifstream& file, std::int64_t fileLength, const BmpInfoHeader& header,
                     Palette& palette) {
  const std::int64_t tableOffset = static_cast<std::int64_t>(kFileHeaderBytes) + header.biSize;
  const std::int64_t tableBytes = 4 * static_cast<std::int64_t>(ColourTableEntries(header.biClrUsed));
  palette.fill(0);
  if (tableOffset + tableBytes > fileLength) return false;
  return SeekTo(file, tableOffset) && ReadExactly(file, palette.data(), tableBytes);
}

// Stored rows run bottom-up and each carries padding to a multiple of 4; the
// padding of the last row must be there too.
bool ReadPixelRows(std::ifstream& file, std::uint32_t offBits, std::int32_t width,
                   std::int32_t height, std::vector<std::uint8_t>& pixels) {
  if (!SeekTo(file, offBits)) return false;
  const std::int64_t paddingBytes = BmpRowStride(width, 8) - width;
  std::uint8_t padding[4];
  for (std::int64_t stored = 0; stored < height; ++stored) {
    const std::int64_t row = height - 1 - stored;
    if (!ReadExactly(file, pixels.data() + row * width, width)) return false;
    if (!ReadExactly(file, padding, paddingBytes)) return false;
  }
  return true;
}

}  // namespace

bool LoadBmpFile(const std::filesystem::path& path, ImageStore& store) {
  // Only regular files: opening a FIFO would block until someone writes to it.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::int64_t fileLength = LengthOf(file);

  std::uint8_t fileHeader[kFileHeaderBytes];
  if (!ReadExactly(file, fileHeader, sizeof fileHeader)) return false;
  if (ReadU16(fileHeader) != kBmpSignature) return false;
  const std::uint32_t offBits = ReadU32(fileHeader + 10);

  std::uint8_t infoHeader[kInfoHeaderBytes];
  if (!ReadExactly(file, infoHeader, sizeof infoHeader)) return false;
  const BmpInfoHeader header = DecodeInfoHeader(infoHeader);
  if (!IsSupportedHeader(header)) return false;

  Palette palette;
  if (!ReadColourTable(file, fileLength, header, palette)) return false;

  const std::int32_t width = header.biWidth;
  const std::int32_t height = header.biHeight;
  if (width < 0 || height < 0) return false;  // a negative height would mean top-down rows
  const std::int64_t pixelCount = std::int64_t{width} * height;
  if (pixelCount > kMaxPixels) return false;
  if (pixelCount > 0 && offBits + BmpRowStride(width, 8) * height > fileLength) return false;

  std::vector<std::uint8_t> pixels;
  try {
    pixels.resize(static_cast<std::size_t>(pixelCount));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (pixelCount > 0 && !ReadPixelRows(file, offBits, width, height, pixels)) return false;

  store.header = header;
  store.pixels = std::move(pixels);
  store.palette = palette;
  return true;
}

}  // namespace ostrelo
