// The pixels a thinning pass still has to look at, so that a pass costs what
// the object's changing edge costs rather than what the whole image does.
//
// Why a pass over the frontier marks exactly what a scan of every interior
// pixel marks, on a grid of 0, 50 and 255:
// - A pass marks only object pixels (0), and its test depends on nothing but
//   the pixel's 3x3 neighbourhood and the pass. The ring table of the pass
//   says, from the neighbours read as "background or not", whether the test
//   can hold at all; the method adds any finer condition.
// - A pixel that fails pass k fails it again until a cell of its
//   neighbourhood changes. A mark turns a cell from 0 into 50. Every test
//   asks of a cell whether it is background (255), which a mark leaves as it
//   was, or whether it is object, which a mark leaves true (the ring tests)
//   or makes false (a template's object cell). So a mark can only spoil a
//   test, never make one hold. Only a sweep, turning marks into background,
//   can: then the swept pixel's object neighbours wait for every pass again.
// - Reading a waiting pixel's ring, a pass drops the passes whose tables the
//   ring cannot satisfy, its own included once it has decided the pixel.
// - A pass decides all its pixels on the grid as it stood when the pass began
//   and marks them afterwards. Each method keeps a mark from changing the
//   outcome for pixels visited later in the same pass, so its scan, too,
//   decides on the grid as the pass began: the order of the visits is free.
// - The sweep turns the marks the frontier made. Marks the grid came with are
//   swept, and counted, by the first sweep of the whole grid; the frontier is
//   then built again.
//
// The frontier numbers pixels in 16 bits a side and keeps four bits per
// pixel for the passes it waits for: at 4096 x 4096 a byte a pixel was the
// largest part of a thinning run's memory.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "algorithms/pixel_grid.h"
#include "algorithms/ring_code.h"
#include "algorithms/worker_context.h"

namespace ostrelo {

class ThinningFrontier {
 public:
  // Rows r-1, r and r+1 around the pixel a pass is deciding.
  using Rows = const std::uint8_t* const[3];

  // Answers whether the run was stopped; asked every row or every few
  // thousand pixels, so a stop on a large image is noticed at once.
  using StopTest = std::function<bool()>;

  // Null when the grid holds a value other than 0, 50 and 255, is wider or
  // taller than 65536, or memory runs out: such grids are scanned plainly.
  // Null too once `stopped` answers yes, the grid untouched.
  // One table per pass, 1 to 4 of them.
  static std::unique_ptr<ThinningFrontier> For(PixelGrid& grid, std::span<const RingTable> passTables,
                                               const StopTest& stopped = [] { return false; });

  // For a grid holding only 0 and 255, `objects` of them 0, whose pixels
  // wait for nothing until SeedWord says so: where a faster way has already
  // ruled out most pixels, seeding only the rest saves a scan of the grid.
  // Null when the grid is too wide or tall or memory runs out.
  static std::unique_ptr<ThinningFrontier> Unseeded(PixelGrid& grid, std::span<const RingTable> passTables,
                                                    std::size_t objects);
  // Of the 64 pixels from column `col` of row `row`, those in byPass[k]
  // wait for pass k; each must be an interior object pixel whose ring the
  // table of pass k allows. Call row by row, left to right, as Seed goes;
  // every other pixel must have failed every pass left out since its
  // neighbourhood last changed.
  void SeedWord(std::int32_t row, std::int32_t col, const std::array<std::uint64_t, 8>& byPass);

  // Marks (50) every waiting object pixel whose ring the table of `pass`
  // allows and for which alsoHolds(rows, c) is true. False, with the grid
  // untouched, when `stopped` answered yes before the pass was decided: the
  // frontier is then spent, fit for nothing but to be let go.
  // What the frontier relies on: alsoHolds reads only the 3x3 block around
  // (r, c), and a mark in that block can only make it fail, never hold.
  // A pixel it turns down then waits for no change but a sweep; a test that
  // read further, or that a mark could make true, would miss pixels.
  template <class AlsoHolds, class Stopped>
  bool MarkPass(int pass, AlsoHolds alsoHolds, Stopped stopped);
  template <class Stopped>
  bool MarkPass(int pass, Stopped stopped) {
    return MarkPass(pass, [](Rows, std::int32_t) { return true; }, stopped);
  }

  // Turns the marks into background and returns how many there were.
  std::int64_t Sweep();

  // Replaces `marks` with the cells the last MarkPass marked.
  void LastPassMarks(MarkList& marks) const;

 private:
  struct Cell {
    std::uint16_t r;
    std::uint16_t c;
  };

  // Four bits a pixel, pixel i in byte i / 2.
  class PassBits {
   public:
    explicit PassBits(std::size_t cells) : bytes_(cells / 2 + 1) {}
    void Clear(std::size_t cells) { std::fill_n(bytes_.data(), cells / 2 + 1, std::uint8_t{0}); }
    unsigned Get(std::size_t i) const { return (bytes_[i / 2] >> Shift(i)) & 0xFU; }
    // Adds `passes` to pixel i's; returns what it held before.
    unsigned Raise(std::size_t i, unsigned passes) {
      std::uint8_t& byte = bytes_[i / 2];
      const unsigned before = (byte >> Shift(i)) & 0xFU;
      byte = static_cast<std::uint8_t>(byte | (passes << Shift(i)));
      return before;
    }
    void Set(std::size_t i, unsigned passes) {
      std::uint8_t& byte = bytes_[i / 2];
      byte = static_cast<std::uint8_t>((byte & ~(0xFU << Shift(i))) | (passes << Shift(i)));
    }

   private:
    static unsigned Shift(std::size_t i) { return static_cast<unsigned>(i & 1U) * 4U; }
    LargeArray<std::uint8_t> bytes_;
  };

  // Room for every interior object pixel: no pixel is in a list twice, so the
  // lists never grow and an append needs no test.
  class CellList {
   public:
    void Allocate(std::size_t pixels) { cells_ = LargeArray<Cell>(pixels); }
    void Append(Cell cell) { cells_[size_++] = cell; }
    Cell& operator[](std::size_t i) { return cells_[i]; }
    const Cell& operator[](std::size_t i) const { return cells_[i]; }
    std::size_t size() const { return size_; }
    void resize(std::size_t size) { size_ = size; }
    Cell* begin() { return cells_.data(); }
    Cell* end() { return cells_.data() + size_; }

   private:
    LargeArray<Cell> cells_;
    std::size_t size_ = 0;
  };

  ThinningFrontier(PixelGrid& grid, std::span<const RingTable> passTables);

  std::size_t Index(Cell cell) const {
    return static_cast<std::size_t>(cell.r) * static_cast<std::size_t>(grid_.cols) + cell.c;
  }
  // Every object pixel whose ring some pass allows starts waiting for those
  // passes; false when stopped on the way.
  bool Seed(const StopTest& stopped);
  // Nothing waits; the outermost cells are never queued.
  void WaitForNothing();
  // The neighbourhood of `cell` changed: its object neighbours wait for every pass.
  void Touch(Cell cell);

  PixelGrid& grid_;
  std::array<std::uint8_t, 256> passesAllowed_{};  // bit k: the table of pass k holds for the ring
  std::uint8_t everyPass_;
  // Bit k: the pixel waits for pass k. The outermost cells hold every bit, so
  // they are never queued.
  PassBits waitsFor_;
  CellList waiting_;  // each pixel once, while its byte is not 0
  CellList marked_;   // since the last sweep
  std::size_t lastPassFirstMark_ = 0;
  bool strayMarks_ = false;    // the grid came with marks of its own
};

// How many waiting pixels a pass decides between two stop tests: well under
// a millisecond of work, and a test costs no more than a few pixels do.
inline constexpr std::size_t kPixelsBetweenStopTests = 4096;

template <class AlsoHolds, class Stopped>
bool ThinningFrontier::MarkPass(int pass, AlsoHolds alsoHolds, Stopped stopped) {
  const unsigned bit = 1U << pass;
  const std::size_t firstMark = marked_.size();
  lastPassFirstMark_ = firstMark;
  std::size_t kept = 0;
  // Asked before every pass, however few pixels wait, as the plain scans do.
  if (stopped()) return false;
  // In chunks, so the stop test stays out of the loop over the pixels.
  for (std::size_t chunk = 0; chunk < waiting_.size(); chunk += kPixelsBetweenStopTests) {
    if (chunk > 0 && stopped()) return false;
    const std::size_t chunkEnd = std::min(chunk + kPixelsBetweenStopTests, waiting_.size());
    for (std::size_t i = chunk; i < chunkEnd; ++i) {
      const Cell cell = waiting_[i];
      const std::size_t index = Index(cell);
      unsigned waits = waitsFor_.Get(index);
      if (waits & bit) {
        const std::uint8_t* const rows[3] = {grid_[cell.r - 1], grid_[cell.r], grid_[cell.r + 1]};
        const unsigned allowed = passesAllowed_[RingCodeAt(rows[0], rows[1], rows[2], cell.c)];
        waits &= allowed & ~bit;
        // A marked pixel is never looked at again.
        if ((allowed & bit) && alsoHolds(rows, cell.c)) {
          marked_.Append(cell);
          waits = 0;
        }
        waitsFor_.Set(index, waits);
      }
      if (waits != 0) waiting_[kept++] = cell;
    }
  }
  waiting_.resize(kept);
  for (std::size_t i = firstMark; i < marked_.size(); ++i) grid_[marked_[i].r][marked_[i].c] = PIXEL_MARKED;
  return true;
}

}  // namespace ostrelo
