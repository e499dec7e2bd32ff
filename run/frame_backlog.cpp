#include "run/frame_backlog.h"

#include <algorithm>
#include <cstdint>

#include "algorithms/medial_axis.h"

namespace ostrelo {
namespace {

// A cell written on its own costs about as much as this many copied in a row.
constexpr std::size_t kCopiedCellsPerWrite = 16;

// One huge page of marks.
constexpr std::size_t kReservedMarks = kHugePageBytes / sizeof(std::uint32_t);

std::uint32_t IndexOf(const GridCell& cell, std::int32_t width) {
  return static_cast<std::uint32_t>(cell.row) * static_cast<std::uint32_t>(width) +
         static_cast<std::uint32_t>(cell.col);
}

}  // namespace

void FrameBacklog::Reset(std::size_t cells) {
  // The marks list keeps its memory: grown in small steps from fresh pages,
  // it cost a batch thinning run about a tenth of its time in page faults.
  LargeVector<std::uint32_t> marks = std::move(marks_);
  *this = FrameBacklog();
  marks.clear();
  marks.reserve(std::min(cells, kReservedMarks));
  marks_ = std::move(marks);
  cells_ = cells;
}

void FrameBacklog::WholeGridShown() { Reset(cells_); }

void FrameBacklog::Add(const FrameChange& change, std::int32_t width) {
  if (change.kind == FrameChange::Kind::Marks) AddMarks(change, width);
  if (change.kind == FrameChange::Kind::Distance) AddDistance(change, width);
  owed_ = true;
}

void FrameBacklog::AddMarks(const FrameChange& change, std::int32_t width) {
  ForgetDistances();
  if (change.swept) {
    sweptBefore_ = marks_.size();
    sweptUnlisted_ = unlistedMarks_;
  }
  // Past this many the publish is caught up by a copy anyway
  // (CheaperToCopyWhole): the list stops growing, and the image then shows
  // marks nobody listed, as after a whole grid.
  if ((marks_.size() + change.cells.size()) * kCopiedCellsPerWrite > cells_) {
    marksOverflow_ = true;
    marks_ = LargeVector<std::uint32_t>();
    return;
  }
  for (const GridCell& cell : change.cells) marks_.push_back(IndexOf(cell, width));
}

void FrameBacklog::AddDistance(const FrameChange& change, std::int32_t width) {
  if (!inDistances_) {
    // The stage's map starts blank, whatever the image showed before it.
    marks_ = LargeVector<std::uint32_t>();  // its room too: `= {}` would keep it
    inDistances_ = true;
    blankFirst_ = true;
    shownStretch_ = 0;
    measuredEnd_ = 0;
    // A mapping one huge page larger than the map, used from its first
    // huge-page boundary: the map is served by huge pages whatever its size,
    // where a small one would fault in 4 KiB at a time.
    invertedMapping_ = ZeroedBytes(cells_ + kHugePageBytes);
    const auto address = reinterpret_cast<std::uintptr_t>(invertedMapping_.data());
    invertedDistances_ = invertedMapping_.data() + (kHugePageBytes - address % kHugePageBytes) % kHugePageBytes;
  }
  for (const GridCell& cell : change.cells) {
    const std::uint32_t index = IndexOf(cell, width);
    invertedDistances_[index] = static_cast<std::uint8_t>(change.distance ^ PIXEL_BACKGROUND);
    // Past this many cells the owed frame is caught up by a whole copy or
    // rewrite anyway: the list stops growing.
    if (!measuredOverflow_ && (measured_.size() + 1) * kCopiedCellsPerWrite > cells_) {
      measuredOverflow_ = true;
      measured_.clear();
    }
    if (!measuredOverflow_) measured_.push_back(index);
    measuredEnd_ = std::max<std::size_t>(measuredEnd_, std::size_t{index} + 1);
  }
  stretch_ = change.stretch;
}

void FrameBacklog::ForgetDistances() {
  if (!inDistances_) return;
  inDistances_ = false;
  invertedMapping_ = {};
  invertedDistances_ = nullptr;
  measured_ = LargeVector<std::uint32_t>();
  measuredOverflow_ = false;
}

bool FrameBacklog::CheaperToCopyWhole() const {
  if (inDistances_) return blankFirst_ || stretch_ != shownStretch_ || measuredOverflow_;
  return sweptUnlisted_ || marksOverflow_;
}

void FrameBacklog::ApplyTo(std::uint8_t* pixels) {
  if (!owed_) return;
  if (inDistances_) {
    ApplyDistances(pixels);
  } else {
    ApplyMarks(pixels);
  }
  owed_ = false;
}

void FrameBacklog::CaughtUpByCopy() {
  if (inDistances_) {
    blankFirst_ = false;
    shownStretch_ = stretch_;
    measured_.clear();
    measuredOverflow_ = false;
  } else if (marksOverflow_) {
    marks_.clear();
    sweptBefore_ = 0;
    unlistedMarks_ = true;
    sweptUnlisted_ = false;
    marksOverflow_ = false;
  } else {
    ForgetMarksSwept();
  }
  owed_ = false;
}

void FrameBacklog::ApplyMarks(std::uint8_t* pixels) {
  if (sweptUnlisted_) std::replace(pixels, pixels + cells_, PIXEL_MARKED, PIXEL_BACKGROUND);
  for (std::size_t i = 0; i < sweptBefore_; ++i) pixels[marks_[i]] = PIXEL_BACKGROUND;
  for (std::size_t i = sweptBefore_; i < marks_.size(); ++i) pixels[marks_[i]] = PIXEL_MARKED;
  ForgetMarksSwept();
}

// What is left listed is what the image now shows marked.
void FrameBacklog::ForgetMarksSwept() {
  marks_.erase(marks_.begin(), marks_.begin() + static_cast<std::ptrdiff_t>(sweptBefore_));
  sweptBefore_ = 0;
  if (sweptUnlisted_) unlistedMarks_ = false;
  sweptUnlisted_ = false;
}

std::uint8_t FrameBacklog::DistanceAt(std::size_t index) const {
  return static_cast<std::uint8_t>(invertedDistances_[index] ^ PIXEL_BACKGROUND);
}

void FrameBacklog::ApplyDistances(std::uint8_t* pixels) {
  if (blankFirst_) {
    std::fill(pixels, pixels + cells_, PIXEL_BACKGROUND);
    blankFirst_ = false;
  }
  if (stretch_ != shownStretch_ || measuredOverflow_) {
    // Blank cells stay blank under any stretch, so the map serves as it is,
    // and only up to the last cell measured: on a large picture a whole
    // restretch at every new largest distance slowed a fast forward down.
    const unsigned factor = stretch_;
    const std::uint8_t* inverted = invertedDistances_;
    std::transform(inverted, inverted + measuredEnd_, pixels, [factor](std::uint8_t stored) {
      return StretchedGrey(static_cast<std::uint8_t>(stored ^ PIXEL_BACKGROUND), factor);
    });
    shownStretch_ = stretch_;
    measuredOverflow_ = false;
  } else {
    for (const std::uint32_t index : measured_) pixels[index] = StretchedGrey(DistanceAt(index), stretch_);
  }
  measured_.clear();
}

}  // namespace ostrelo
