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
#include <memory>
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
  // The same with the image's thresholding at `threshold`, made off the lock
  // by ostrelo::Binarize; the next Binarize at that threshold then only
  // installs the black-and-white palette.
  void ReplaceImage(ImageStore loaded, std::vector<std::uint8_t> thresholded, float threshold);
  // The loaded picture, shared, never changed: a thresholding on another
  // thread reads it without the lock and without a copy.
  std::shared_ptr<const ImageStore> Picture() const;
  // Installs the thresholding of `picture` at `threshold` made off the lock,
  // as Binarize would; refused (false, nothing changes) when another picture
  // was loaded or another threshold set meanwhile.
  bool InstallThresholded(const std::shared_ptr<const ImageStore>& picture, std::vector<std::uint8_t> thresholded,
                          float threshold);
  bool HasImage() const;
  std::int32_t Width() const;
  std::int32_t Height() const;
  std::optional<BmpInfoHeader> Header() const;
  PictureSource Source() const;

  float Threshold() const;
  void SetThreshold(float threshold);
  // Rebuilds the working image and black-and-white palette from the store.
  bool Binarize();
  // Otsu's threshold of the loaded picture, in the sense of the current
  // threshold; nothing without an image or pixels.
  std::optional<int> OtsuThreshold() const;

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

  // Counts every change of what the view shows (a load, a thresholding, a
  // publish, a palette switch). Read without the lock; read inside ReadImage
  // it is exactly the version `reader` sees.
  std::uint64_t Version() const { return version_.load(); }

  // Runs `reader` on the working image and display palette under the lock;
  // does nothing and returns false when either is absent. The paint writes the
  // temporary file from inside it.
  bool ReadImage(const std::function<void(const BmpInfoHeader& header, const std::uint8_t* pixels,
                                          const Palette& palette)>& reader) const;
  // The same with the loaded picture beside the working image (both of one size).
  bool ReadWithSource(const std::function<void(const ImageStore& source,
                                               const std::vector<std::uint8_t>& working)>& reader) const;

 private:
  void InstallThresholdedLocked(std::vector<std::uint8_t> thresholded, float threshold);

  mutable std::mutex mutex_;
  std::shared_ptr<const ImageStore> store_ = std::make_shared<const ImageStore>();
  float threshold_ = 1.0f;
  std::optional<std::vector<std::uint8_t>> workingImage_;
  std::optional<Palette> displayPalette_;
  // The threshold the working image is the untouched thresholding of the
  // store at; none once anything else wrote it.
  std::optional<float> thresholdedAt_;
  // Written with the palette under the lock, read without it: a worker asks
  // before every step and must not wait for a paint that holds the lock.
  std::atomic<bool> greyPalette_{false};
  // Raised under the lock with every change, read without it.
  std::atomic<std::uint64_t> version_{0};
};

}  // namespace ostrelo
