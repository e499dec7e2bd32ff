// What the view shows and the worker writes: the image store, the threshold,
// the working image and the display palette, behind one mutex.
//
// The window thread loads, thresholds and paints; during a run the worker
// publishes grids into the working image and switches the palette. Every
// member function takes the mutex, so a paint never sees half a publish.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/bmp_format.h"
#include "core/image_store.h"

namespace ostrelo {

class ImageDocument {
 public:
  // Replaces the store only when the whole file was read.
  bool LoadBmpFile(const std::filesystem::path& path);
  // Takes an image read elsewhere (a picture of another format) as a load would.
  void ReplaceImage(ImageStore loaded);
  bool HasImage() const;
  std::int32_t Width() const;
  std::int32_t Height() const;
  std::optional<BmpInfoHeader> Header() const;

  float Threshold() const;
  void SetThreshold(float threshold);
  // Rebuilds the working image and black-and-white palette from the store.
  bool Binarize();

  // Copies of the shared buffers, taken under the lock.
  std::optional<std::vector<std::uint8_t>> WorkingImage() const;
  std::optional<Palette> DisplayPalette() const;

  // Overwrites the working image with width x height bytes (a published grid).
  // Ignored when there is no working image or the size differs.
  void WriteWorkingImage(const std::function<void(std::uint8_t* pixels)>& writer);
  // Overwrites the working image and installs the palette of one frame, in
  // one lock; false when the sizes differ or there is no working image.
  bool WriteFrame(const std::vector<std::uint8_t>& pixels, bool greyPalette);
  void UseGreyPalette();
  void UseBinaryPalette();
  // Whether the grey ramp is installed; thresholding installs black-and-white.
  bool UsesGreyPalette() const;

  // Runs `reader` on the working image and display palette under the lock;
  // does nothing and returns false when either is absent. The paint writes the
  // temporary file from inside it.
  bool ReadImage(const std::function<void(const BmpInfoHeader& header, const std::uint8_t* pixels,
                                          const Palette& palette)>& reader) const;
  // The same with the loaded picture beside the working image (both of one size).
  bool ReadWithSource(const std::function<void(const ImageStore& source,
                                               const std::vector<std::uint8_t>& working)>& reader) const;

 private:
  mutable std::mutex mutex_;
  ImageStore store_;
  float threshold_ = 1.0f;
  std::optional<std::vector<std::uint8_t>> workingImage_;
  std::optional<Palette> displayPalette_;
  // Written with the palette under the lock, read without it: a worker asks
  // before every step and must not wait for a paint that holds the lock.
  std::atomic<bool> greyPalette_{false};
};

}  // namespace ostrelo
