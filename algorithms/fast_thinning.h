// The passes of a parallel thinning, each done the faster of two ways: on
// bit planes, 64 pixels a word (bit_thinning.h), while many pixels change at
// a time; over the frontier of pixels that can still change
// (thinning_frontier.h) once few do. Both mark exactly what a scan of every
// pixel marks, and list the marks row by row, left to right.
//
// Where the two part ways, measured (docs/performance.md): a page of text or
// a texture changes most words of the object at every pass, a silhouette
// only a thin edge, one or two pixels a word. So a run starts on the planes
// and hands over to the frontier, for good, at the first sweep after which
// the passes marked fewer pixels per word they decided than the method's
// threshold.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "algorithms/bit_thinning.h"
#include "algorithms/thinning_frontier.h"

namespace ostrelo {

class FastThinning {
 public:
  // Null when the grid holds a value other than 0, 50 and 255, or memory
  // runs out, or `stopped` answered yes: the grid is then untouched and is
  // scanned plainly.
  // `handOverBelow`: the marks per word decided below which a sweep hands
  // the run to the frontier; each method's own, as measured.
  template <class Stopped>
  static std::unique_ptr<FastThinning> For(PixelGrid& grid, std::span<const BitThinning::PassRule> passes,
                                           double handOverBelow, Stopped stopped);

  // As BitThinning::MarkPass: marks, lists row by row; false when stopped
  // before the pass was decided.
  template <class Stopped>
  bool MarkPass(int pass, MarkList& marks, Stopped stopped);

  // Turns the marks into background and returns how many there were; the
  // method calls it where its rule sweeps, with no pass half done.
  std::int64_t Sweep();

 private:
  FastThinning(PixelGrid& grid, std::span<const BitThinning::PassRule> passes, double handOverBelow,
               std::unique_ptr<BitThinning> bits);
  // The frontier lists in its own order: sorted by column, then stably by
  // row, in time linear in the marks and the sides.
  void ListRowByRow(MarkList& marks);

  PixelGrid& grid_;
  std::vector<BitThinning::PassRule> passes_;
  double handOverBelow_;
  std::unique_ptr<BitThinning> bits_;
  std::unique_ptr<ThinningFrontier> frontier_;  // once it took over
  MarkList spare_;
  std::vector<std::size_t> starts_;
};

template <class Stopped>
std::unique_ptr<FastThinning> FastThinning::For(PixelGrid& grid, std::span<const BitThinning::PassRule> passes,
                                                double handOverBelow, Stopped stopped) {
  std::unique_ptr<BitThinning> bits = BitThinning::For(grid, passes, stopped);
  if (!bits) return nullptr;
  try {
    return std::unique_ptr<FastThinning>(new FastThinning(grid, passes, handOverBelow, std::move(bits)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

template <class Stopped>
bool FastThinning::MarkPass(int pass, MarkList& marks, Stopped stopped) {
  if (bits_) return bits_->MarkPass(pass, marks, stopped);
  const BitThinning::PassRule& rule = passes_[static_cast<std::size_t>(pass)];
  const int dr = rule.objectNeighbour ? rule.objectNeighbour->dr : 0;
  const int dc = rule.objectNeighbour ? rule.objectNeighbour->dc : 0;
  // The centre is object already, so without an object neighbour it asks nothing more.
  const auto objectNeighbour = [dr, dc](ThinningFrontier::Rows rows, std::int32_t c) {
    return rows[1 + dr][c + dc] == PIXEL_OBJECT;
  };
  if (!frontier_->MarkPass(pass, objectNeighbour, stopped)) return false;
  frontier_->LastPassMarks(marks);
  ListRowByRow(marks);
  return true;
}

}  // namespace ostrelo
