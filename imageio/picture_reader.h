// Opening any picture: 8-bit BMP files as the BMP reader reads them, every
// other picture through Qt's image readers, turned into an 8-bit grey image.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/image_store.h"

namespace ostrelo {

// Gives Qt's image readers room for a picture of kMaxPicturePixels at the
// widest pixel a reader produces (16-bit RGBA, 8 bytes), before the grey
// image, the working image and a run's grid are made from it. Called once
// at start-up by both programs.
void SetPictureReaderLimits();

// Shared between a load on another thread and the window that waits for it:
// how far the load has come, and the window's wish that it stop.
class LoadProgress {
 public:
  // Percent of the load done; -1 while the reader cannot tell.
  int Percent() const { return percent_.load(); }
  void Report(int percent) { percent_.store(percent); }
  void Cancel() { cancelled_.store(true); }
  bool Cancelled() const { return cancelled_.load(); }

 private:
  std::atomic<int> percent_{-1};
  std::atomic<bool> cancelled_{false};
};

struct PictureLoad {
  bool loaded = false;
  std::string message;  // in the installed catalogue's language (Spanish without one); empty when loaded
};

// A picture above kMaxPicturePixels is refused with its size, whatever its
// format. 8-bit uncompressed BMP files go through LoadBmpFile and keep their own
// palette. Any file it refuses is tried with Qt's image readers (PNG, JPEG,
// GIF, BMP of every depth, TIFF, WebP, ...): its first picture becomes an
// 8-bit image whose index is floor((B + 2G + R) / 4) of each pixel's colour,
// transparent parts composed over white, with the grey ramp as its palette
// (entry i is blue i, green i, red i), so thresholds decide every pixel as
// they would on the colours. On failure `store` is untouched.
// With `progress`, a picture read by Qt's readers reports its percent as the
// reader consumes the file and converts its rows, and stops, refused with
// no message, soon after Cancel; an 8-bit BMP file reports nothing.
PictureLoad LoadPictureFile(const std::filesystem::path& path, ImageStore& store,
                            LoadProgress* progress = nullptr);

// The grey level of an ARGB colour (as QRgb holds it) composed over white:
// each channel becomes round((c x a + 255 x (255 - a)) / 255), then
// floor((B + 2G + R) / 4).
std::uint8_t GreyOverWhite(std::uint32_t argb);

}  // namespace ostrelo
