// Writing an image with its colour table as an uncompressed BMP file.
//
// MakeInfoHeader rounds the requested bit count up to a depth BMP supports and
// sizes the colour table for it. WriteBmp writes file header, info header
// and colour table from one small buffer, then the rows bottom-up straight
// from the caller's pixels with their padding beside them, so no copy of the
// image is made. SaveBmpFile puts that in place through ReplaceFile, so a
// file at the path is either the old one or the whole new one.
#include "core/bmp_writer.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>

#include "core/atomic_file.h"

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

// File header, info header and the colour table of depth 8, the largest
// that is written.
constexpr std::size_t kMaxFront = kFileHeaderBytes + kInfoHeaderBytes + 4 * 256;

// Bytes in front of the pixel rows: file header, info header, colour table.
std::int64_t OffBits(const BmpInfoHeader& header) {
  return static_cast<std::int64_t>(kFileHeaderBytes) + header.biSize + 4 * std::int64_t{header.biClrUsed};
}

// Writes every byte that `pieces` point at, in order, resuming after a short
// write; the pieces are used up on the way.
bool WriteAll(int descriptor, iovec* pieces, std::size_t count) {
  std::size_t next = 0;
  while (next < count) {
    ssize_t written = ::writev(descriptor, pieces + next, static_cast<int>(count - next));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // Skip the pieces written whole, then move into the one written in part.
    while (next < count && static_cast<std::size_t>(written) >= pieces[next].iov_len) {
      written -= static_cast<ssize_t>(pieces[next].iov_len);
      ++next;
    }
    if (written > 0) {
      pieces[next].iov_base = static_cast<std::uint8_t*>(pieces[next].iov_base) + written;
      pieces[next].iov_len -= static_cast<std::size_t>(written);
    }
  }
  return true;
}

// The padding behind a row never exceeds 3 bytes; readers skip it, and zero
// keeps every file of the same image alike.
constexpr std::array<std::uint8_t, 3> kRowPadding{};

// Stored row i is image row height - 1 - i, so the bottom row comes first.
// Rows go out in batches that one writev takes whole.
bool WriteRowsBottomUp(int descriptor, const std::uint8_t* pixels, std::size_t width, std::size_t height,
                       std::size_t stride) {
  if (width == 0) return true;
  const std::size_t padding = stride - width;
  std::array<iovec, IOV_MAX> pieces;
  std::size_t count = 0;
  for (std::size_t stored = 0; stored < height; ++stored) {
    // writev only reads through its pieces, so dropping const is safe.
    pieces[count++] = {const_cast<std::uint8_t*>(pixels + (height - 1 - stored) * width), width};
    if (padding > 0) pieces[count++] = {const_cast<std::uint8_t*>(kRowPadding.data()), padding};
    if (count + 2 > pieces.size() || stored + 1 == height) {
      if (!WriteAll(descriptor, pieces.data(), count)) return false;
      count = 0;
    }
  }
  return true;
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

bool WriteBmp(int descriptor, const std::uint8_t* pixels, const std::uint8_t* palette, std::int32_t width,
              std::int32_t height, std::uint16_t bitCount) {
  if (!pixels || !palette) return false;
  const std::optional<InfoHeaderRecord> record = MakeInfoHeader(width, height, bitCount);
  if (!record) return false;
  const BmpInfoHeader& header = record->header;
  // The rows handed in hold one byte per pixel; at any other depth copying
  // them would write past the stored rows or leave them meaningless.
  if (header.biBitCount != 8) return false;

  const auto offBits = static_cast<std::size_t>(OffBits(header));
  const auto stride = static_cast<std::size_t>(BmpRowStride(width, header.biBitCount));
  std::array<std::uint8_t, kMaxFront> front{};
  if (offBits > front.size()) return false;  // depth 8 always fits
  PutU16(front.data(), kBmpSignature);
  PutU32(front.data() + 2, static_cast<std::uint32_t>(offBits + header.biSizeImage));
  PutU32(front.data() + 10, static_cast<std::uint32_t>(offBits));
  EncodeInfoHeader(header, front.data() + kFileHeaderBytes);
  std::memcpy(front.data() + kFileHeaderBytes + kInfoHeaderBytes, palette, 4 * header.biClrUsed);

  iovec frontPiece{front.data(), offBits};
  return WriteAll(descriptor, &frontPiece, 1) &&
         WriteRowsBottomUp(descriptor, pixels, static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                           stride);
}

bool SaveBmpFile(const std::uint8_t* pixels, const std::uint8_t* palette, std::int32_t width,
                 std::int32_t height, std::uint16_t bitCount, const std::filesystem::path& path) {
  // Checked before a file is made, so a refused image leaves nothing behind.
  if (!pixels || !palette) return false;
  const std::optional<InfoHeaderRecord> record = MakeInfoHeader(width, height, bitCount);
  if (!record || record->header.biBitCount != 8) return false;
  return ReplaceFile(
      path, [&](int descriptor) { return WriteBmp(descriptor, pixels, palette, width, height, bitCount); },
      0600);
}

}  // namespace ostrelo
