// The hand-over from bit planes to the frontier. See fast_thinning.h.
#include "algorithms/fast_thinning.h"

#include <new>

namespace ostrelo {
FastThinning::FastThinning(PixelGrid& grid, std::span<const BitThinning::PassRule> passes, double handOverBelow,
                           std::unique_ptr<BitThinning> bits)
    : grid_(grid), passes_(passes.begin(), passes.end()), handOverBelow_(handOverBelow), bits_(std::move(bits)) {}

void FastThinning::ListRowByRow(MarkList& marks) {
  const auto sortBy = [&](auto key, std::int32_t keys) {
    starts_.assign(static_cast<std::size_t>(keys) + 1, 0);
    for (const GridCell& cell : marks) ++starts_[static_cast<std::size_t>(key(cell)) + 1];
    for (std::size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
    spare_.resize(marks.size());
    for (const GridCell& cell : marks) spare_[starts_[static_cast<std::size_t>(key(cell))]++] = cell;
    marks.swap(spare_);
  };
  sortBy([](const GridCell& cell) { return cell.col; }, grid_.cols);
  sortBy([](const GridCell& cell) { return cell.row; }, grid_.rows);
}

std::int64_t FastThinning::Sweep() {
  if (frontier_) return frontier_->Sweep();
  const std::int64_t swept = bits_->Sweep();
  if (swept == 0 || bits_->MarksPerWord() >= handOverBelow_) return swept;
  // The grid holds no mark now. A pixel waits for what its word waits for
  // and its ring allows, decided 64 pixels at a time: the words have already
  // ruled out the rest, so the frontier need not scan the grid.
  // The frontier's room comes on top of the planes for a moment: the planes
  // keep only what the seeding reads.
  bits_->LetGoOfPassLists();
  std::vector<RingTable> tables;
  for (const BitThinning::PassRule& pass : passes_) tables.push_back(pass.ring);
  try {
    std::unique_ptr<ThinningFrontier> frontier = ThinningFrontier::Unseeded(grid_, tables, bits_->ObjectCount());
    // Out of memory for it, the planes go on.
    if (frontier) {
      bits_->ForEachWaitingWord([&frontier](std::int32_t r, std::int32_t c, const std::array<std::uint64_t, 8>& byPass) {
        frontier->SeedWord(r, c, byPass);
      });
      bits_.reset();
      frontier_ = std::move(frontier);
    }
  } catch (const std::bad_alloc&) {
  }
  return swept;
}

}  // namespace ostrelo
