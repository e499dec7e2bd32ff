// Keeps the working image in step with the publishes from the cells each one
// changed: a fast forward on a large picture cannot afford a whole grid per
// frame. The changes of the publishes left unshown are kept until the image is
// next brought up to date; at a publish, where the method's grid is that
// frame exactly, copying the grid serves instead when it is the cheaper way.
//
// Worker thread only. The image it brings up to date must be the one it last
// wrote (or the run's input at Reset): the window shows an earlier frame only
// while the worker waits at a pause, with nothing owed, and shows the newest
// again before the worker goes on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "algorithms/worker_context.h"
#include "core/huge_page_allocator.h"

namespace ostrelo {

class FrameBacklog {
 public:
  // A new run on an image of `cells` cells; nothing is owed.
  void Reset(std::size_t cells);

  // Keeps a thinning publish (Marks) or a distance step (Distance). A whole
  // grid is not kept: the caller writes it, then calls WholeGridShown.
  void Add(const FrameChange& change, std::int32_t width);
  void WholeGridShown();

  bool Owed() const { return owed_; }
  // Writing the owed cells one by one would cost more than copying a grid.
  // After a publish of more marks than that, the list no longer holds them:
  // the caller must copy the grid at that publish.
  bool CheaperToCopyWhole() const;
  // Writes what is owed into `pixels`, the image last written.
  void ApplyTo(std::uint8_t* pixels);
  // The caller copied the newest publish's grid into the image instead.
  void CaughtUpByCopy();

 private:
  void AddMarks(const FrameChange& change, std::int32_t width);
  void AddDistance(const FrameChange& change, std::int32_t width);
  void ApplyMarks(std::uint8_t* pixels);
  void ApplyDistances(std::uint8_t* pixels);
  std::uint8_t DistanceAt(std::size_t index) const;
  void ForgetMarksSwept();
  void ForgetDistances();

  std::size_t cells_ = 0;
  bool owed_ = false;

  // Thinning: the cells shown marked in the image, then those marked since, in
  // publish order; every cell before `sweptBefore_` has been swept since. The
  // run's input, or a whole grid, may hold marks nobody listed: found by one
  // scan at the first sweep after it.
  LargeVector<std::uint32_t> marks_;
  std::size_t sweptBefore_ = 0;
  bool unlistedMarks_ = true;
  bool sweptUnlisted_ = false;
  // The owed marks were too many to list: only a copy of the grid at this
  // publish brings the image up to date.
  bool marksOverflow_ = false;

  // Distance stage: the distances before the stretch, since a new largest
  // distance restretches every cell shown. Kept inverted (a blank cell is 0)
  // in memory handed out zeroed, so that only the rows measured so far cost
  // page faults: a whole map written at the stage's first step held that
  // step back by a sixth of a second on a large picture.
  bool inDistances_ = false;
  bool blankFirst_ = false;
  ZeroedBytes invertedMapping_;
  std::uint8_t* invertedDistances_ = nullptr;  // inside invertedMapping_
  // Measured since the image was written, unless more than a copy of the
  // whole image would cost to write (then only the overflow is kept).
  LargeVector<std::uint32_t> measured_;
  bool measuredOverflow_ = false;
  std::size_t measuredEnd_ = 0;           // past the last cell measured: the rest is blank
  unsigned stretch_ = 1;
  unsigned shownStretch_ = 0;  // 0: none shown in this stage yet
};

}  // namespace ostrelo
