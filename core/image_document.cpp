// The image document: store, threshold, working image and display palette
// behind one mutex, shared by the window thread and a run's worker.
//
// Loading replaces only the store, so until the next Binarize the working
// image may still have the previous image's size; every access that hands out
// or overwrites it first checks that it matches the loaded header.
#include "core/image_document.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/threshold.h"

namespace ostrelo {
namespace {

using Lock = std::lock_guard<std::mutex>;

bool MatchesStore(const std::optional<std::vector<std::uint8_t>>& working, const ImageStore& store) {
  return working && store.HasImage() &&
         static_cast<std::int64_t>(working->size()) == std::int64_t{store.Width()} * store.Height();
}

// Each palette index's value under `threshold`, decided by Binarize itself
// on a one-row picture holding every index once.
std::optional<std::array<std::uint8_t, kPaletteEntries>> ValueOfIndex(const ImageStore& store, float threshold) {
  ImageStore everyIndex;
  everyIndex.header = store.header;
  everyIndex.header->biWidth = static_cast<std::int32_t>(kPaletteEntries);
  everyIndex.header->biHeight = 1;
  everyIndex.palette = store.palette;
  everyIndex.pixels.resize(kPaletteEntries);
  for (std::size_t i = 0; i < kPaletteEntries; ++i) everyIndex.pixels[i] = static_cast<std::uint8_t>(i);
  std::optional<std::vector<std::uint8_t>> values;
  std::optional<Palette> palette;
  if (!ostrelo::Binarize(everyIndex, threshold, values, palette)) return std::nullopt;
  std::array<std::uint8_t, kPaletteEntries> table{};
  std::copy(values->begin(), values->end(), table.begin());
  return table;
}

// Into the working image as it is: at 8192 x 8192 a fresh one costs a page
// fault per 4 KiB, two thirds of the whole thresholding's time.
bool RethresholdInPlace(const ImageStore& store, float threshold, std::vector<std::uint8_t>& working) {
  const auto table = ValueOfIndex(store, threshold);
  if (!table) return false;
  for (std::size_t i = 0; i < working.size(); ++i) working[i] = (*table)[store.pixels[i]];
  return true;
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
  // Made before the lock is taken: the move is cheap, the paint never waits for it.
  auto store = std::make_shared<const ImageStore>(std::move(loaded));
  std::shared_ptr<const ImageStore> previous;  // let go after the lock
  Lock lock(mutex_);
  previous = std::exchange(store_, std::move(store));
  thresholdedAt_.reset();
  ++version_;
}

void ImageDocument::ReplaceImage(ImageStore loaded, std::vector<std::uint8_t> thresholded, float threshold) {
  auto store = std::make_shared<const ImageStore>(std::move(loaded));
  std::shared_ptr<const ImageStore> previous;
  Lock lock(mutex_);
  previous = std::exchange(store_, std::move(store));
  InstallThresholdedLocked(std::move(thresholded), threshold);
}

std::shared_ptr<const ImageStore> ImageDocument::Picture() const {
  Lock lock(mutex_);
  return store_;
}

bool ImageDocument::InstallThresholded(const std::shared_ptr<const ImageStore>& picture,
                                       std::vector<std::uint8_t> thresholded, float threshold) {
  Lock lock(mutex_);
  if (picture != store_ || threshold != threshold_) return false;
  InstallThresholdedLocked(std::move(thresholded), threshold);
  return true;
}

void ImageDocument::InstallThresholdedLocked(std::vector<std::uint8_t> thresholded, float threshold) {
  workingImage_ = std::move(thresholded);
  thresholdedAt_ = MatchesStore(workingImage_, *store_) ? std::optional<float>(threshold) : std::nullopt;
  if (!displayPalette_) displayPalette_.emplace();
  SetBinaryPalette(&*displayPalette_);
  greyPalette_ = false;
  ++version_;
}

bool ImageDocument::HasImage() const {
  Lock lock(mutex_);
  return store_->HasImage();
}

std::int32_t ImageDocument::Width() const {
  Lock lock(mutex_);
  return store_->Width();
}

std::int32_t ImageDocument::Height() const {
  Lock lock(mutex_);
  return store_->Height();
}

std::optional<BmpInfoHeader> ImageDocument::Header() const {
  Lock lock(mutex_);
  return store_->header;
}

PictureSource ImageDocument::Source() const {
  Lock lock(mutex_);
  return store_->source;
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
  // A load thresholded on another thread: 64 MiB of pixels need not be
  // decided again under the lock the paint waits for.
  const bool alreadyThresholded =
      thresholdedAt_ == threshold_ && displayPalette_ && MatchesStore(workingImage_, *store_);
  if (alreadyThresholded) {
    SetBinaryPalette(&*displayPalette_);
  } else if (displayPalette_ && MatchesStore(workingImage_, *store_) &&
             RethresholdInPlace(*store_, threshold_, *workingImage_)) {
    SetBinaryPalette(&*displayPalette_);
  } else if (!ostrelo::Binarize(*store_, threshold_, workingImage_, displayPalette_)) {
    thresholdedAt_.reset();
    return false;
  }
  thresholdedAt_ = threshold_;
  greyPalette_ = false;
  ++version_;
  return true;
}

std::optional<int> ImageDocument::OtsuThreshold() const {
  Lock lock(mutex_);
  return ostrelo::OtsuThreshold(*store_, threshold_);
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
  if (!MatchesStore(workingImage_, *store_)) return;
  thresholdedAt_.reset();
  writer(workingImage_->data());
  ++version_;
}

bool ImageDocument::WriteFrame(const std::vector<std::uint8_t>& pixels, bool greyPalette) {
  Lock lock(mutex_);
  if (!MatchesStore(workingImage_, *store_) || !displayPalette_ || pixels.size() != workingImage_->size()) {
    return false;
  }
  std::copy(pixels.begin(), pixels.end(), workingImage_->begin());
  thresholdedAt_.reset();
  if (greyPalette) {
    SetGreyPalette(&*displayPalette_);
  } else {
    SetBinaryPalette(&*displayPalette_);
  }
  greyPalette_ = greyPalette;
  ++version_;  // an earlier frame shown is a change of what the view shows
  return true;
}

void ImageDocument::UseGreyPalette() {
  Lock lock(mutex_);
  if (!displayPalette_) return;
  SetGreyPalette(&*displayPalette_);
  greyPalette_ = true;
  ++version_;
}

void ImageDocument::UseBinaryPalette() {
  Lock lock(mutex_);
  if (!displayPalette_) return;
  SetBinaryPalette(&*displayPalette_);
  greyPalette_ = false;
  ++version_;
}

bool ImageDocument::UsesGreyPalette() const { return greyPalette_.load(); }

bool ImageDocument::ReadImage(
    const std::function<void(const BmpInfoHeader& header, const std::uint8_t* pixels,
                             const Palette& palette)>& reader) const {
  Lock lock(mutex_);
  if (!displayPalette_ || !MatchesStore(workingImage_, *store_)) return false;
  reader(*store_->header, workingImage_->data(), *displayPalette_);
  return true;
}

bool ImageDocument::ReadWithSource(
    const std::function<void(const ImageStore& source, const std::vector<std::uint8_t>& working)>& reader) const {
  Lock lock(mutex_);
  if (!MatchesStore(workingImage_, *store_)) return false;
  reader(*store_, *workingImage_);
  return true;
}

}  // namespace ostrelo
