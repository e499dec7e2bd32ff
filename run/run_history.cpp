// The run history: every publish of a run as the cells it changed, with
// keyframes, and the newest frame kept whole.
//
// Why a frame rebuilt from the changes is the image its publish showed: each
// method reports, with a publish, every cell it changed since the previous
// one (a thinning pass's marks and whether the marks before were swept; the
// distance stage's one measured cell and its stretch; any other publish as a
// whole grid). Applying those to the previous frame gives the grid as
// published. The distance stage keeps its cells unstretched, since one new
// largest distance changes every shown cell; the stretch is applied when a
// frame is rendered, with the same rule the method applies.
#include "run/run_history.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "algorithms/medial_axis.h"
#include "core/byte_counts.h"

namespace ostrelo {
namespace {

// Keyframes come every image's worth of changed cells (at least this many),
// so a render applies at most about one image of changes.
constexpr std::int64_t kLeastKeyframeSpacing = 4096;

std::int64_t CountObject(const std::uint8_t* cells, std::size_t size) {
  return CountTwoValues({cells, size}, PIXEL_OBJECT, PIXEL_MARKED).first;
}

// A whole frame kept as its cells when at most one cell in this many is
// not background.
constexpr std::int64_t kSparseWholeFrame = 64;

struct WholeCounts {
  std::int64_t object = 0;
  std::int64_t notBackground = 0;
};

// `grid` into `cells`, counting a row at a time while the row is still in
// the cache: a second pass over a large picture costs tens of milliseconds.
WholeCounts CopyCounting(const PixelGrid& grid, std::uint8_t* cells) {
  const auto cols = static_cast<std::size_t>(grid.cols);
  WholeCounts counts;
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    std::uint8_t* row = cells + static_cast<std::size_t>(r) * cols;
    std::copy_n(grid[r], cols, row);
    const TwoCounts objectAndBackground = CountTwoValues({row, cols}, PIXEL_OBJECT, PIXEL_BACKGROUND);
    counts.object += objectAndBackground.first;
    counts.notBackground += static_cast<std::int64_t>(cols) - objectAndBackground.second;
  }
  return counts;
}

}  // namespace

template <typename T>
void RunHistory::BlockArray<T>::PushBack(T value) {
  if ((size_ >> kShift) == blocks_.size()) blocks_.emplace_back(kBlock);
  blocks_[size_ >> kShift][size_ & kMask] = value;
  ++size_;
}

template <typename T>
void RunHistory::BlockArray<T>::Reserve(std::size_t count) {
#if defined(__EMSCRIPTEN__)
  blocks_.reserve((count + kMask) >> kShift);
#else
  while (blocks_.size() * kBlock < count) blocks_.emplace_back(kBlock);
#endif
}

RunHistory::RunHistory(int method, std::int32_t width, std::int32_t height)
    : method_(method), width_(width), height_(height) {}

std::unique_ptr<RunHistory> RunHistory::Start(int method, std::int32_t width, std::int32_t height,
                                              const std::uint8_t* pixels) {
  if (width > 0 && height > 0 && pixels == nullptr) return nullptr;
  return Begin(method, width, height, [pixels](std::uint8_t* input, std::size_t cells) {
    std::copy_n(pixels, cells, input);
  });
}

std::unique_ptr<RunHistory> RunHistory::Start(int method, const PixelGrid& grid) {
  return Begin(method, grid.cols, grid.rows,
               [&grid](std::uint8_t* input, std::size_t) { GridToBuffer(&grid, input); });
}

std::unique_ptr<RunHistory> RunHistory::Begin(int method, std::int32_t width, std::int32_t height,
                                              const std::function<void(std::uint8_t*, std::size_t)>& fillInput) {
  if (width < 0 || height < 0) return nullptr;
  const std::uint64_t cells = std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height);
  if (cells > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  try {
    std::unique_ptr<RunHistory> history(new RunHistory(method, width, height));
    history->input_.resize(cells);
    if (cells > 0) fillInput(history->input_.data(), cells);
    history->newest_ = history->input_;
    history->objectLeft_ = CountObject(history->newest_.data(), history->newest_.size());
    // Every method changes about as many cells as the picture has object
    // cells: a thinning marks each at most once, the medial axis measures
    // each once. Their room is taken here, at the run's start, since fresh
    // memory filled during a fast forward slowed it down by half on a 2048²
    // picture.
    history->ReserveChanges(static_cast<std::size_t>(history->objectLeft_));
    return history;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool RunHistory::Append(const PixelGrid& grid, const FrameChange& change, bool grey) {
  std::lock_guard lock(mutex_);
  ++frames_;
  if (broken_) return false;
  try {
    AppendLocked(grid, change, grey);
    return true;
  } catch (const std::bad_alloc&) {
    Break();
    return false;
  }
}

void RunHistory::Break() {
  broken_ = true;
  segments_.clear();
  records_.clear();
  keyframes_.clear();
  changedCells_.Clear();
  changedValues_.Clear();
  stretches_.Clear();
}

void RunHistory::AppendLocked(const PixelGrid& grid, const FrameChange& change, bool grey) {
  const std::size_t frame = frames_ - 1;
  if (grid.rows != height_ || grid.cols != width_) throw std::bad_alloc();  // nothing sound to keep
  const bool distances = change.kind == FrameChange::Kind::Distance;
  const bool marks = change.kind == FrameChange::Kind::Marks;
  const bool startsSegment = segments_.empty() || segments_.back().stage != change.stage ||
                             segments_.back().grey != grey || segments_.back().distances != distances ||
                             segments_.back().marks != marks;
  if (startsSegment) {
    segments_.push_back({frame, changedCells_.Size(), change.stage, grey, distances, marks, records_.size(),
                         stretches_.Size()});
  }

  switch (change.kind) {
    case FrameChange::Kind::Whole:
      AppendWhole(grid, frame, startsSegment);
      break;
    case FrameChange::Kind::Marks:
      AppendMarks(change, frame);
      break;
    case FrameChange::Kind::Distance: {
      KeyframeLeavesNewest();
      if (startsSegment) {
        std::fill(newest_.begin(), newest_.end(), PIXEL_BACKGROUND);
        newestKept_ = true;
        markedNow_ = -1;
        keyframes_.push_back({frame, {}});
        changesSinceKeyframe_ = 0;
      } else if (changesSinceKeyframe_ >= KeyframeSpacing()) {
        keyframes_.push_back({frame, newest_});
        changesSinceKeyframe_ = 0;
      }
      // Exactly one cell per frame, so a frame's changes are found by its number.
      const std::uint32_t index = change.cells.empty() ? 0 : IndexOf(change.cells.front());
      newest_[index] = change.distance;
      RecordChange(index, change.distance);
      newestStretch_ = change.stretch;
      stretches_.PushBack(static_cast<std::uint8_t>(change.stretch));
      break;
    }
  }
}

// A whole frame is its own keyframe. Where it is mostly background (a
// border, a skeleton) it is kept as its other cells on a blank keyframe;
// otherwise `newest_` holds it until it changes. Either way no fresh copy of
// the whole picture is made here, which on a large one costs a good part of
// a second in page faults. A whole frame that follows one of its own segment
// and differs from it in few cells is kept as those cells instead: the
// morphological skeleton publishes a whole grid per erosion, each changing
// one layer of the shape, and a keyframe for each was a hundred images'
// worth of copies on a 1024² picture.
void RunHistory::AppendWhole(const PixelGrid& grid, std::size_t frame, bool startsSegment) {
  if (!startsSegment && newestKept_ && AppendDifferences(grid)) return;
  KeyframeLeavesNewest();
  const WholeCounts counts = CopyCounting(grid, newest_.data());
  objectLeft_ = counts.object;
  newestKept_ = true;
  markedNow_ = -1;
  changesSinceKeyframe_ = 0;
  const bool sparse = counts.notBackground * kSparseWholeFrame < static_cast<std::int64_t>(CellCount());
  keyframes_.push_back({frame, {}, false, !sparse});
  if (sparse) {
    ForEachByteOtherThan(newest_, PIXEL_BACKGROUND,
                         [this](std::size_t i) { RecordChange(static_cast<std::uint32_t>(i), newest_[i]); });
  }
  records_.push_back({changedCells_.Size(), static_cast<std::int64_t>(CellCount()), 0, objectLeft_});
}

// Changes cost five bytes a cell against one for a keyframe, so a frame is
// kept as its changes only while they take less room than the image; and
// only until an image's worth has gathered since the last keyframe, which
// bounds a render's work as for thinning frames.
bool RunHistory::AppendDifferences(const PixelGrid& grid) {
  if (changesSinceKeyframe_ >= KeyframeSpacing()) return false;
  const auto cols = static_cast<std::size_t>(grid.cols);
  const auto most = CellCount() / 5;
  // One pass lists the changes, eight cells a word: a layer of a shape
  // leaves most words of a row alike. Too many, and the list is forgotten.
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  const auto word = [](const std::uint8_t* at) {
    std::uint64_t value = 0;
    std::memcpy(&value, at, kWord);
    return value;
  };
  const std::size_t first = changedCells_.Size();
  std::int64_t objectChange = 0;
  const auto note = [&](std::size_t index, std::uint8_t now, std::uint8_t was) {
    objectChange += (now == PIXEL_OBJECT ? 1 : 0) - (was == PIXEL_OBJECT ? 1 : 0);
    changedCells_.PushBack(static_cast<std::uint32_t>(index));
    changedValues_.PushBack(now);
  };
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    const std::uint8_t* row = grid[r];
    const std::size_t start = static_cast<std::size_t>(r) * cols;
    const std::uint8_t* kept = newest_.data() + start;
    std::size_t c = 0;
    for (; c + kWord <= cols; c += kWord) {
      if (word(row + c) == word(kept + c)) continue;
      for (std::size_t i = c; i < c + kWord; ++i) {
        if (row[i] != kept[i]) note(start + i, row[i], kept[i]);
      }
    }
    for (; c < cols; ++c) {
      if (row[c] != kept[c]) note(start + c, row[c], kept[c]);
    }
    if (changedCells_.Size() - first > most) {
      changedCells_.Truncate(first);
      changedValues_.Truncate(first);
      return false;
    }
  }
  KeyframeLeavesNewest();
  const std::size_t end = changedCells_.Size();
  for (std::size_t i = first; i < end; ++i) newest_[changedCells_[i]] = changedValues_[i];
  const auto changed = static_cast<std::int64_t>(end - first);
  changedTotal_ += changed;
  changesSinceKeyframe_ += changed;
  objectLeft_ += objectChange;
  markedNow_ = -1;
  records_.push_back({end, static_cast<std::int64_t>(CellCount()), 0, objectLeft_});
  return true;
}

void RunHistory::ReserveChanges(std::size_t count) {
  try {
    changedCells_.Reserve(count);
    changedValues_.Reserve(count);
  } catch (const std::bad_alloc&) {
    // Only room taken early: without it the blocks come as the changes do.
  }
}

void RunHistory::KeyframeLeavesNewest() {
  // Only the newest keyframe can be the newest frame.
  if (keyframes_.empty() || !keyframes_.back().inNewest) return;
  keyframes_.back().cells = newest_;
  keyframes_.back().inNewest = false;
}

std::uint32_t RunHistory::IndexOf(GridCell cell) const {
  return static_cast<std::uint32_t>(cell.row) * static_cast<std::uint32_t>(width_) +
         static_cast<std::uint32_t>(cell.col);
}

// A thinning frame changes object cells into marks, and with a sweep every
// cell marked before into background: its figures follow from the counts.
void RunHistory::AppendMarks(const FrameChange& change, std::size_t frame) {
  if (markedNow_ < 0) {
    // The newest frame is still kept here: the input, or a whole grid's.
    markedNow_ = CountTwoValues(newest_, PIXEL_MARKED, PIXEL_OBJECT).first;
  }
  if (keyframes_.empty()) {
    keyframes_.push_back({frame, {}, true});
    changesSinceKeyframe_ = 0;
  } else if (changesSinceKeyframe_ >= KeyframeSpacing()) {
    Keyframe keyframe{frame, {}, false};
    RenderLocked(frame - 1, keyframe.cells);
    keyframes_.push_back(std::move(keyframe));
    changesSinceKeyframe_ = 0;
  }
  newestKept_ = false;
  std::int64_t changed = 0;
  if (change.swept) {
    changed = markedNow_;
    changedTotal_ += markedNow_;
    changesSinceKeyframe_ += markedNow_;
    markedNow_ = 0;
  }
  const auto marked = static_cast<std::int64_t>(change.cells.size());
  for (const GridCell cell : change.cells) RecordChange(IndexOf(cell), PIXEL_MARKED);
  changed += marked;
  markedNow_ += marked;
  objectLeft_ -= marked;
  records_.push_back({changedCells_.Size(), changed, marked, objectLeft_, change.swept});
}

void RunHistory::RecordChange(std::uint32_t index, std::uint8_t value) {
  ++changedTotal_;
  ++changesSinceKeyframe_;
  changedCells_.PushBack(index);
  changedValues_.PushBack(value);
}

std::int64_t RunHistory::KeyframeSpacing() const {
  return std::max<std::int64_t>(kLeastKeyframeSpacing, static_cast<std::int64_t>(CellCount()));
}

std::size_t RunHistory::SegmentIndexOf(std::size_t frame) const {
  const auto after = std::upper_bound(segments_.begin(), segments_.end(), frame,
                                      [](std::size_t f, const Segment& segment) { return f < segment.firstFrame; });
  return static_cast<std::size_t>(after - segments_.begin()) - 1;
}

std::size_t RunHistory::ChangesEnd(std::size_t frame) const {
  const Segment& segment = segments_[SegmentIndexOf(frame)];
  const std::size_t offset = frame - segment.firstFrame;
  if (segment.distances) return segment.firstChange + offset + 1;
  return records_[segment.firstRecord + offset].changesEnd;
}

std::size_t RunHistory::ChangesBegin(std::size_t frame) const { return frame == 0 ? 0 : ChangesEnd(frame - 1); }

unsigned RunHistory::StretchOf(std::size_t frame) const {
  const Segment& segment = segments_[SegmentIndexOf(frame)];
  if (!segment.distances) return 1;
  if (frame + 1 == frames_) return newestStretch_;
  return stretches_[segment.firstStretch + (frame - segment.firstFrame)];
}

void RunHistory::Stretch(std::vector<std::uint8_t>& cells, unsigned factor) {
  for (std::uint8_t& cell : cells) cell = StretchedGrey(cell, factor);
}

template <typename Cells>
void RunHistory::ApplyMarks(const Segment& segment, std::size_t first, std::size_t last, const RunHistory& history,
                            Cells& cells, std::vector<std::uint32_t>& marked, bool& markedKnown) {
  for (std::size_t frame = first; frame <= last; ++frame) {
    const std::size_t at = segment.firstRecord + (frame - segment.firstFrame);
    const FrameRecord& record = history.records_[at];
    const std::size_t begin = frame == segment.firstFrame ? segment.firstChange : history.records_[at - 1].changesEnd;
    if (record.swept) {
      if (markedKnown) {
        for (const std::uint32_t index : marked) cells[index] = PIXEL_BACKGROUND;
      } else {
        std::replace(cells.begin(), cells.end(), PIXEL_MARKED, PIXEL_BACKGROUND);
      }
      marked.clear();
      markedKnown = true;
    }
    for (std::size_t i = begin; i < record.changesEnd; ++i) {
      cells[history.changedCells_[i]] = PIXEL_MARKED;
      marked.push_back(history.changedCells_[i]);
    }
  }
}

std::vector<RunHistory::Keyframe>::const_iterator RunHistory::KeyframeOf(std::size_t frame) const {
  auto keyframe = std::upper_bound(keyframes_.begin(), keyframes_.end(), frame,
                                   [](std::size_t f, const Keyframe& key) { return f < key.frame; });
  return --keyframe;  // the first frame of a kept history always has a keyframe
}

template <typename Cells>
void RunHistory::LoadKeyframe(const Keyframe& keyframe, Cells& cells) const {
  if (keyframe.input) {
    cells.assign(input_.begin(), input_.end());
  } else if (keyframe.inNewest) {
    cells.assign(newest_.begin(), newest_.end());
  } else if (keyframe.cells.empty()) {
    cells.assign(CellCount(), PIXEL_BACKGROUND);
  } else {
    cells.assign(keyframe.cells.begin(), keyframe.cells.end());
  }
}

// Segment by segment: thinning frames sweep what the image shows marked,
// the others write their cells as stored. Marks the cells came with are
// found by a scan at the first sweep.
template <typename Cells>
void RunHistory::ApplyFrames(std::size_t first, std::size_t last, Cells& cells, std::vector<std::uint32_t>& marked,
                             bool& markedKnown) const {
  for (std::size_t s = SegmentIndexOf(first); s < segments_.size() && segments_[s].firstFrame <= last; ++s) {
    const Segment& segment = segments_[s];
    const std::size_t from = std::max(segment.firstFrame, first);
    const std::size_t next = s + 1 < segments_.size() ? segments_[s + 1].firstFrame : frames_;
    const std::size_t to = std::min(last, next - 1);
    if (segment.marks) {
      ApplyMarks(segment, from, to, *this, cells, marked, markedKnown);
      continue;
    }
    markedKnown = false;
    const std::size_t end = ChangesEnd(to);
    for (std::size_t i = ChangesBegin(from); i < end; ++i) cells[changedCells_[i]] = changedValues_[i];
  }
}

template <typename Cells>
void RunHistory::RenderLocked(std::size_t frame, Cells& cells) const {
  const auto keyframe = KeyframeOf(frame);
  LoadKeyframe(*keyframe, cells);
  std::vector<std::uint32_t> marked;
  bool markedKnown = false;
  ApplyFrames(keyframe->frame, frame, cells, marked, markedKnown);
}

void RunHistory::FinishFrame(std::size_t index, std::span<const std::uint8_t> cells, FrameImage& out) const {
  const Segment& segment = segments_[SegmentIndexOf(index)];
  if (out.pixels.data() != cells.data()) out.pixels.assign(cells.begin(), cells.end());
  if (segment.distances) Stretch(out.pixels, StretchOf(index));
  out.width = width_;
  out.height = height_;
  out.grey = segment.grey;
}

bool RunHistory::RenderFrame(std::size_t index, FrameImage& out) const {
  std::lock_guard lock(mutex_);
  if (index >= frames_ || broken_) return false;
  try {
    if (index + 1 == frames_ && newestKept_) {
      out.pixels.assign(newest_.begin(), newest_.end());
    } else {
      RenderLocked(index, out.pixels);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  FinishFrame(index, out.pixels, out);
  return true;
}

bool FrameWalk::Render(std::size_t index, FrameImage& out) {
  const RunHistory& history = history_;
  std::lock_guard lock(history.mutex_);
  if (index >= history.frames_ || history.broken_) return false;
  try {
    // A keyframe is where the image may start afresh (a whole grid, the
    // distance stage's blank), which no change records: a walk never
    // crosses one, it starts again from it.
    const auto keyframe = history.KeyframeOf(index);
    if (!held_ || *held_ > index || keyframe->frame > *held_) {
      held_.reset();
      history.LoadKeyframe(*keyframe, cells_);
      marked_.clear();
      markedKnown_ = false;
      history.ApplyFrames(keyframe->frame, index, cells_, marked_, markedKnown_);
    } else if (const std::size_t held = *held_; held < index) {
      held_.reset();  // until the frames are applied
      history.ApplyFrames(held + 1, index, cells_, marked_, markedKnown_);
    }
    held_ = index;
    history.FinishFrame(index, cells_, out);
  } catch (const std::bad_alloc&) {
    held_.reset();
    return false;
  }
  return true;
}

std::size_t RunHistory::FrameCount() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

FrameInfo RunHistory::InfoLocked(std::size_t frame) const {
  FrameInfo info;
  if (frame >= frames_ || broken_) return info;
  const Segment& segment = segments_[SegmentIndexOf(frame)];
  info.publish = frame + 1;
  info.stage = segment.stage;
  info.stopped = stoppedAt_ && (frame >= *stoppedAt_ || frame + 1 == frames_);
  info.grey = segment.grey;
  const std::size_t offset = frame - segment.firstFrame;
  if (segment.distances) {
    info.changed = 1;
    info.objectLeft = -1;
    info.measured = static_cast<std::int64_t>(offset) + 1;
    info.distance = changedValues_[segment.firstChange + offset];
  } else {
    const FrameRecord& record = records_[segment.firstRecord + offset];
    info.changed = record.changed;
    info.marked = record.marked;
    info.objectLeft = record.objectLeft;
  }
  return info;
}

void RunHistory::MarkStopped() {
  std::lock_guard lock(mutex_);
  if (!stoppedAt_) stoppedAt_ = frames_;
}

std::optional<std::size_t> RunHistory::StoppedAt() const {
  std::lock_guard lock(mutex_);
  return stoppedAt_;
}

FrameInfo RunHistory::Info(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return InfoLocked(index);
}

std::vector<FrameInfo> RunHistory::InfoOf(std::span<const std::size_t> frames) const {
  std::vector<FrameInfo> infos;
  infos.reserve(frames.size());
  std::lock_guard lock(mutex_);
  for (const std::size_t frame : frames) infos.push_back(InfoLocked(frame));
  return infos;
}

// Segments split a stage wherever the palette or the kind of change
// differs; the outline joins them again.
HistoryOutline RunHistory::Outline() const {
  std::lock_guard lock(mutex_);
  HistoryOutline outline;
  if (broken_) return outline;
  outline.frames = frames_;
  for (std::size_t s = 0; s < segments_.size(); ++s) {
    const Segment& segment = segments_[s];
    const std::size_t end = s + 1 < segments_.size() ? segments_[s + 1].firstFrame : frames_;
    if (outline.stages.empty() || outline.stages.back().stage != segment.stage) {
      outline.stages.push_back({segment.stage, segment.firstFrame, end});
    } else {
      outline.stages.back().end = end;
    }
    // A distance frame's figure counts the frames of its segment so far.
    if (segment.distances) {
      outline.mostMeasured = std::max(outline.mostMeasured, static_cast<std::int64_t>(end - segment.firstFrame));
    }
  }
  return outline;
}

std::vector<std::int64_t> RunHistory::DistanceHistogram(std::size_t index) const {
  std::lock_guard lock(mutex_);
  std::vector<std::int64_t> counts;
  if (index >= frames_ || broken_) return counts;
  const Segment& segment = segments_[SegmentIndexOf(index)];
  if (!segment.distances) return counts;
  counts.assign(255, 0);
  const std::size_t end = ChangesEnd(index);
  for (std::size_t i = segment.firstChange; i < end; ++i) ++counts[changedValues_[i] % 255];
  return counts;
}

bool RunHistory::Broken() const {
  std::lock_guard lock(mutex_);
  return broken_;
}

std::size_t RunHistory::MemoryBytes() const {
  std::lock_guard lock(mutex_);
  std::size_t bytes = input_.capacity() + newest_.capacity() +
                      segments_.capacity() * sizeof(Segment) + records_.capacity() * sizeof(FrameRecord) +
                      keyframes_.capacity() * sizeof(Keyframe) + changedCells_.Bytes() + changedValues_.Bytes() +
                      stretches_.Bytes();
  for (const Keyframe& keyframe : keyframes_) bytes += keyframe.cells.capacity();
  return bytes;
}

std::size_t RunHistory::KeyframeBytes() const {
  std::lock_guard lock(mutex_);
  std::size_t bytes = 0;
  for (const Keyframe& keyframe : keyframes_) bytes += keyframe.cells.capacity();
  return bytes;
}

std::int64_t RunHistory::ChangedCells() const {
  std::lock_guard lock(mutex_);
  return changedTotal_;
}

}  // namespace ostrelo
