// Fuzzes the BMP parser with arbitrary bytes, in memory. Whatever it accepts
// must be the image a plain reading of those bytes gives, and writing that
// image and loading the file back must give the same pixels and colour table.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "core/bmp_writer.h"
#include "core/image_store.h"
#include "fuzz/scratch_file.h"

namespace {

std::uint32_t U32At(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The image as its bytes say, read the plain way: pixel (r, c) at
// bfOffBits + (height - 1 - r) x stride + c, colour i at 14 + biSize + 4i for
// the first biClrUsed entries (0 or more than 256 meaning all 256), black beyond.
bool MatchesPlainReading(const std::uint8_t* data, const ostrelo::ImageStore& store) {
  const ostrelo::BmpInfoHeader& header = *store.header;
  if (header.biBitCount != 8 || header.biCompression != 0 || header.biSize < 40) return false;
  const std::int64_t width = store.Width();
  const std::int64_t height = store.Height();
  const std::int64_t stride = (width + 3) / 4 * 4;
  const std::int64_t offBits = U32At(data + 10);
  for (std::int64_t r = 0; width > 0 && r < height; ++r) {
    for (std::int64_t c = 0; c < width; ++c) {
      if (store.pixels[r * width + c] != data[offBits + (height - 1 - r) * stride + c]) return false;
    }
  }
  const std::size_t used = header.biClrUsed == 0 || header.biClrUsed > 256 ? 256 : header.biClrUsed;
  for (std::size_t i = 0; i < 4 * 256; ++i) {
    const std::uint8_t expected = i < 4 * used ? data[14 + header.biSize + i] : 0;
    if (store.palette[i] != expected) return false;
  }
  return true;
}

}  // namespace

// Freed memory is kept from reuse for 16 MB instead of 256: a larger
// quarantine makes every input touch fresh pages, which cut the speed tenfold,
// and the buffers here are small enough for 16 MB to catch a late use.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ostrelo::ImageStore store;
  if (!ostrelo::ParseBmp(std::span(data, size), store)) {
    if (store.HasImage() || !store.pixels.empty()) std::abort();  // a refusal must leave nothing
    return 0;
  }
  const std::int64_t pixelCount = std::int64_t{store.Width()} * store.Height();
  if (store.Width() < 0 || store.Height() < 0 || static_cast<std::int64_t>(store.pixels.size()) != pixelCount) {
    std::abort();
  }
  if (!MatchesPlainReading(data, store)) std::abort();

  // Only accepted inputs go through a file, so the round trip costs little.
  static const ostrelo::fuzz::ScratchFile scratch;
  const std::uint8_t noPixel = 0;
  const std::uint8_t* pixels = store.pixels.empty() ? &noPixel : store.pixels.data();
  if (!ostrelo::SaveBmpFile(pixels, store.palette.data(), store.Width(), store.Height(), 8, scratch.path)) {
    std::abort();
  }
  ostrelo::ImageStore reread;
  if (!ostrelo::LoadBmpFile(scratch.path, reread) || reread.pixels != store.pixels ||
      reread.palette != store.palette) {
    std::abort();
  }
  return 0;
}
