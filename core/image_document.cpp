// The image document: store, threshold, working image and display palette
// behind one mutex, shared by the window thread and a run's worker.
//
// Loading replaces only the store, so until the next Binarize the working
// image may still have the previous image's size; every access that hands out
// or overwrites it first checks that it matches the loaded header.
#include "core/image_document.h"

#include <algorithm>

#include "core/threshold.h"

namespace ostrelo {
namespace {

using Lock = std::lock_guard<std::mutex>;

bool MatchesStore(const std::optional<std::vector<std::uint8_t>>& working, const ImageStore& store) {
  return working && store.HasImage() &&
         static_cast<std::int64_t>(working->size()) == std::int64_t{store.Width()} * store.Height();
}

}  // namespace

bool ImageDocument::LoadBmpFile(const std::filesystem::path& path) {
  // Read outside the lock so that a paint never waits for the disk.
  ImageStore loaded;
  if (!ostrelo::LoadBmpFile(path, loaded)) return false;
  ReplaceImage(std::move(loaded));
  return true;
}

void ImageDocument::ReplaceImage(ImageStore loaded) {
  Lock lock(mutex_);
  store_ = std::move(loaded);
}

bool ImageDocument::HasImage() const {
  Lock lock(mutex_);
  return store_.HasImage();
}

std::int32_t ImageDocument::Width() const {
  Lock lock(mutex_);
  return store_.Width();
}

std::int32_t ImageDocument::Height() const {
  Lock lock(mutex_);
  return store_.Height();
}

std::optional<BmpInfoHeader> ImageDocument::Header() const {
  Lock lock(mutex_);
  return store_.header;
}

float ImageDocument::Threshold() const {
  Lock lock(mutex_);
  return threshold_;
}

void ImageDocument::SetThreshold(float threshold) {
  Lock lock(mutex_);
  threshold_ = threshold;
}

bool ImageDocument::Binarize() {
  Lock lock(mutex_);
  if (!ostrelo::Binarize(store_, threshold_, workingImage_, displayPalette_)) return false;
  greyPalette_ = false;
  return true;
}

std::optional<std::vector<std::uint8_t>> ImageDocument::WorkingImage() const {
  Lock lock(mutex_);
  return workingImage_;
}

std::optional<Palette> ImageDocument::DisplayPalette() const {
  Lock lock(mutex_);
  return displayPalette_;
}

void ImageDocument::WriteWorkingImage(const std::function<void(std::uint8_t* pixels)>& writer) {
  Lock lock(mutex_);
  if (MatchesStore(workingImage_, store_)) writer(workingImage_->data());
}

bool ImageDocument::WriteFrame(const std::vector<std::uint8_t>& pixels, bool greyPalette) {
  Lock lock(mutex_);
  if (!MatchesStore(workingImage_, store_) || !displayPalette_ || pixels.size() != workingImage_->size()) {
    return false;
  }
  std::copy(pixels.begin(), pixels.end(), workingImage_->begin());
  if (greyPalette) {
    SetGreyPalette(&*displayPalette_);
  } else {
    SetBinaryPalette(&*displayPalette_);
  }
  greyPalette_ = greyPalette;
  return true;
}

void ImageDocument::UseGreyPalette() {
  Lock lock(mutex_);
  if (!displayPalette_) return;
  SetGreyPalette(&*displayPalette_);
  greyPalette_ = true;
}

void ImageDocument::UseBinaryPalette() {
  Lock lock(mutex_);
  if (!displayPalette_) return;
  SetBinaryPalette(&*displayPalette_);
  greyPalette_ = false;
}

bool ImageDocument::UsesGreyPalette() const { return greyPalette_.load(); }

bool ImageDocument::ReadImage(
    const std::function<void(const BmpInfoHeader& header, const std::uint8_t* pixels,
                             const Palette& palette)>& reader) const {
  Lock lock(mutex_);
  if (!displayPalette_ || !MatchesStore(workingImage_, store_)) return false;
  reader(*store_.header, workingImage_->data(), *displayPalette_);
  return true;
}

bool ImageDocument::ReadWithSource(
    const std::function<void(const ImageStore& source, const std::vector<std::uint8_t>& working)>& reader) const {
  Lock lock(mutex_);
  if (!MatchesStore(workingImage_, store_)) return false;
  reader(store_, *workingImage_);
  return true;
}

}  // namespace ostrelo
