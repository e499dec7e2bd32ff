// Writing an image with its colour table as an uncompressed BMP file.
//
// MakeInfoHeader rounds the requested bit count up to a depth BMP supports and
// sizes the colour table for it. SaveBmpFile lays out file header, info
// header, colour table and bottom-up padded rows in one buffer and writes it
// through a descriptor that never follows a symbolic link, so a link planted
// at the path cannot redirect the write to another file.
#include "core/bmp_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

namespace ostrelo {
namespace {

struct Depth {
  std::uint16_t highestRequest;  // the largest bit count rounded up to this depth
  std::uint16_t bits;
  std::size_t colourTableEntries;
};

constexpr Depth kDepths[] = {
    {1, 1, 2},       {4, 4, 16}, {8, 8, 256}, {16, 16, 65536}, {24, 24, 0},
    {std::numeric_limits<std::uint16_t>::max(), 32, 0},
};

const Depth& DepthFor(std::uint16_t bitCount) {
  if (bitCount == 0) return kDepths[1];  // "no particular depth" gets 4 bits
  return *std::find_if(std::begin(kDepths), std::end(kDepths),
                       [bitCount](const Depth& depth) { return bitCount <= depth.highestRequest; });
}

void PutU16(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value);
  out[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::uint8_t* out, std::uint32_t value) {
  PutU16(out, value);
  PutU16(out + 2, value >> 16);
}

void EncodeInfoHeader(const BmpInfoHeader& header, std::uint8_t* out) {
  PutU32(out, header.biSize);
  PutU32(out + 4, static_cast<std::uint32_t>(header.biWidth));
  PutU32(out + 8, static_cast<std::uint32_t>(header.biHeight));
  PutU16(out + 12, header.biPlanes);
  PutU16(out + 14, header.biBitCount);
  PutU32(out + 16, header.biCompression);
  PutU32(out + 20, header.biSizeImage);
  PutU32(out + 24, static_cast<std::uint32_t>(header.biXPelsPerMeter));
  PutU32(out + 28, static_cast<std::uint32_t>(header.biYPelsPerMeter));
  PutU32(out + 32, header.biClrUsed);
  PutU32(out + 36, header.biClrImportant);
}

// Bytes in front of the pixel rows: file header, info header, colour table.
std::int64_t OffBits(const BmpInfoHeader& header) {
  return static_cast<std::int64_t>(kFileHeaderBytes) + header.biSize + 4 * std::int64_t{header.biClrUsed};
}

bool WriteAll(int descriptor, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Creates or truncates `path`, owner-only when created, and writes `bytes`.
bool WriteFileNoFollow(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  const bool written = WriteAll(descriptor, bytes.data(), bytes.size());
  // A failing close can be the first report of a write that did not land.
  const bool closed = ::close(descriptor) == 0;
  return written && closed;
}

// Stored row i is image row height - 1 - i, so the bottom row comes first.
void CopyRowsBottomUp(const std::uint8_t* pixels, std::size_t width, std::size_t height,
                      std::size_t stride, std::uint8_t* out) {
  if (width == 0) return;
  for (std::size_t stored = 0; stored < height; ++stored) {
    std::memcpy(out + stored * stride, pixels + (height - 1 - stored) * width, width);
  }
}

}  // namespace

std::optional<InfoHeaderRecord> MakeInfoHeader(std::int32_t width, std::int32_t height,
                                               std::uint16_t bitCount) {
  if (width < 0 || height < 0) return std::nullopt;
  const Depth& depth = DepthFor(bitCount);
  InfoHeaderRecord record;
  BmpInfoHeader& header = record.header;
  header.biSize = kInfoHeaderBytes;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = depth.bits;
  header.biClrUsed = static_cast<std::uint32_t>(depth.colourTableEntries);
  // bfSize is a 32-bit field too, so the whole file must fit one.
  const std::int64_t sizeImage = BmpRowStride(width, depth.bits) * height;
  if (OffBits(header) + sizeImage > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  header.biSizeImage = static_cast<std::uint32_t>(sizeImage);
  record.colourTableEntries = depth.colourTableEntries;
  return record;
}

bool SaveBmpFile(const std::uint8_t* pixels, const std::uint8_t* palette, std::int32_t width,
                 std::int32_t height, std::uint16_t bitCount, const std::filesystem::path& path) {
  if (!pixels || !palette) return false;
  const std::optional<InfoHeaderRecord> record = MakeInfoHeader(width, height, bitCount);
  if (!record) return false;
  const BmpInfoHeader& header = record->header;
  // The rows handed in hold one byte per pixel; at any other depth copying
  // them would write past the stored rows or leave them meaningless.
  if (header.biBitCount != 8) return false;

  const auto offBits = static_cast<std::size_t>(OffBits(header));
  const auto stride = static_cast<std::size_t>(BmpRowStride(width, header.biBitCount));
  std::vector<std::uint8_t> file;
  try {
    file.assign(offBits + header.biSizeImage, 0);  // zero also fills the row padding
  } catch (const std::bad_alloc&) {
    return false;
  }
  PutU16(file.data(), kBmpSignature);
  PutU32(file.data() + 2, static_cast<std::uint32_t>(file.size()));
  PutU32(file.data() + 10, static_cast<std::uint32_t>(offBits));
  EncodeInfoHeader(header, file.data() + kFileHeaderBytes);
  std::memcpy(file.data() + kFileHeaderBytes + kInfoHeaderBytes, palette, 4 * header.biClrUsed);
  CopyRowsBottomUp(pixels, static_cast<std::size_t>(width), static_cast<std::size_t>(height), stride,
                   file.data() + offBits);
  return WriteFileNoFollow(path, file);
}

}  // namespace ostrelo
