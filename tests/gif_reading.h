// Decoding an animated GIF with giflib into the whole picture each frame
// shows (its rectangle drawn over the previous picture), as colours, for
// comparing with the images the frames came from.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/bmp_format.h"

namespace ostrelo::test {

using Rgb = std::uint32_t;  // 0xRRGGBB

// The width and height here belong to the stored rectangle, while colours covers the whole
// picture, whose size is in DecodedGif.
struct DecodedFrame {
  std::vector<Rgb> colours;  // width x height, top-down
  int delayCentiseconds = 0;
  int left = 0, top = 0, width = 0, height = 0;  // the stored rectangle
  bool localColourMap = false;
};

struct DecodedGif {
  int width = 0;
  int height = 0;
  bool loopsForever = false;
  std::vector<DecodedFrame> frames;
};

// The colours of an 8-bit image shown with `palette`.
inline std::vector<Rgb> ColoursOf(const std::uint8_t* pixels, const Palette& palette, std::size_t area) {
  std::vector<Rgb> colours(area);
  for (std::size_t i = 0; i < area; ++i) {
    // Palette entries are four bytes with blue first, so index 50 starts at byte 200 and its red
    // is at byte 202.
    const std::uint8_t* bgr = &palette[4 * std::size_t{pixels[i]}];
    colours[i] = Rgb{bgr[2]} << 16 | Rgb{bgr[1]} << 8 | bgr[0];
  }
  return colours;
}

// Only points at the bytes, so they must outlive the reading.
struct MemoryReader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

// The callback through which giflib pulls its input. Near the end it copies just what is left and
// returns that smaller count, which tells giflib that the data ran out.
inline int ReadFromMemory(GifFileType* gif, GifByteType* into, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t left = reader->bytes->size() - reader->at;
  const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(length));
  std::memcpy(into, reader->bytes->data() + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

// Nothing when giflib cannot read the whole file.
inline std::optional<DecodedGif> DecodeGif(const std::vector<std::uint8_t>& bytes) {
  MemoryReader reader{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, &ReadFromMemory, &error);
  if (gif == nullptr) return std::nullopt;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  DecodedGif decoded;
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  // Kept across frames: each one paints only its own rectangle, so pixels outside it keep the
  // colours of earlier frames.
  std::vector<Rgb> canvas(static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      // The loop setting takes two consecutive blocks, the application name and then its data,
      // hence the check that a next block exists. The data is a 1 followed by a 16-bit repeat
      // count, where 0 means endless.
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < image.ExtensionBlockCount) {
        const ExtensionBlock& loop = image.ExtensionBlocks[e + 1];
        decoded.loopsForever = loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 && loop.Bytes[2] == 0;
      }
    }
    DecodedFrame frame;
    GraphicsControlBlock control{};
    // A frame without a graphics control block keeps the delay of 0.
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) frame.delayCentiseconds = control.DelayTime;
    const GifImageDesc& desc = image.ImageDesc;
    frame.left = desc.Left;
    frame.top = desc.Top;
    frame.width = desc.Width;
    frame.height = desc.Height;
    frame.localColourMap = desc.ColorMap != nullptr;
    // A frame's own colour table takes precedence over the one shared by the whole file.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    for (int row = 0; row < desc.Height; ++row) {
      for (int col = 0; col < desc.Width; ++col) {
        const GifColorType c = map->Colors[image.RasterBits[row * desc.Width + col]];
        // Moves from rectangle to picture coordinates: in a picture 6 wide, the first pixel of a
        // rectangle at left 1, top 1 lands at 1 * 6 + 1 = 7.
        canvas[static_cast<std::size_t>(desc.Top + row) * static_cast<std::size_t>(gif->SWidth) +
               static_cast<std::size_t>(desc.Left + col)] = Rgb{c.Red} << 16 | Rgb{c.Green} << 8 | c.Blue;
      }
    }
    // Copied, not moved, because the next frame is drawn over this same canvas.
    frame.colours = canvas;
    decoded.frames.push_back(std::move(frame));
  }
  // Closing frees giflib's images and colour tables; the result holds its own copies by now.
  DGifCloseFile(gif, &error);
  return decoded;
}

}  // namespace ostrelo::test
