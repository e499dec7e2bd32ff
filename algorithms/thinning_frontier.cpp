// The thinning frontier: which pixels wait for which pass. See the header for
// why passes over it mark what whole scans mark.
#include "algorithms/thinning_frontier.h"

#include <algorithm>
#include <bit>
#include <new>
#include <optional>

namespace ostrelo {
namespace {

// Builds and maintains the work list of a thinning run. A survey first checks the grid's values,
// seeding then queues the interior object pixels with the passes their rings allow, and a sweep
// clears the marks and queues the neighbours they may have freed. The list waiting_ and the bits
// in waitsFor_ have to agree: a pixel joins the list when its bits leave 0, so it is never listed
// twice. That is why both lists can be allocated once, for the number of object pixels.
constexpr std::int32_t kLargestSide = 1 << 16;  // positions are kept in 16 bits

struct Survey {
  bool onlyThinningValues = true;
  bool marks = false;
  std::size_t objects = 0;
};

// What each value tells the survey; one lookup a cell, and no branch.
enum ValueKind : std::uint8_t { kOther = 1, kMark = 2 };

constexpr std::array<std::uint8_t, 256> kValueKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (auto& kind : kinds) kind = kOther;
  kinds[PIXEL_OBJECT] = 0;
  kinds[PIXEL_BACKGROUND] = 0;
  kinds[PIXEL_MARKED] = kMark;
  return kinds;
}();

// Nothing when stopped on the way.
std::optional<Survey> SurveyGrid(const PixelGrid& grid, const ThinningFrontier::StopTest& stopped) {
  std::uint8_t kinds = 0;
  std::size_t objects = 0;
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    if (stopped()) return std::nullopt;
    const std::uint8_t* row = grid[r];
    for (std::int32_t c = 0; c < grid.cols; ++c) {
      // Kinds are only ORed together, so a single cell of value 7 leaves kOther set for the whole
      // grid.
      kinds = static_cast<std::uint8_t>(kinds | kValueKinds[row[c]]);
      objects += row[c] == PIXEL_OBJECT ? 1 : 0;
    }
  }
  return Survey{(kinds & kOther) == 0, (kinds & kMark) != 0, objects};
}

}  // namespace

std::unique_ptr<ThinningFrontier> ThinningFrontier::For(PixelGrid& grid, std::span<const RingTable> passTables,
                                                       const StopTest& stopped) {
  // A side of exactly 65536 still fits, as its last index is 65535.
  if (grid.rows > kLargestSide || grid.cols > kLargestSide) return nullptr;
  // A pixel has four bits for its passes, so a fifth table would have nowhere to go.
  if (passTables.empty() || passTables.size() > 4) return nullptr;
  const std::optional<Survey> survey = SurveyGrid(grid, stopped);
  if (!survey || !survey->onlyThinningValues) return nullptr;
  try {
    std::unique_ptr<ThinningFrontier> frontier(new ThinningFrontier(grid, passTables));
    // The count includes object pixels on the border, which are never queued, so it is an upper
    // bound. It stays one later, since marking and sweeping only take object pixels away.
    frontier->waiting_.Allocate(survey->objects);
    frontier->marked_.Allocate(survey->objects);
    frontier->strayMarks_ = survey->marks;
    if (!frontier->Seed(stopped)) return nullptr;
    return frontier;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<ThinningFrontier> ThinningFrontier::Unseeded(PixelGrid& grid, std::span<const RingTable> passTables,
                                                            std::size_t objects) {
  if (grid.rows > kLargestSide || grid.cols > kLargestSide) return nullptr;
  if (passTables.empty() || passTables.size() > 4) return nullptr;
  try {
    std::unique_ptr<ThinningFrontier> frontier(new ThinningFrontier(grid, passTables));
    frontier->waiting_.Allocate(objects);
    frontier->marked_.Allocate(objects);
    frontier->WaitForNothing();
    return frontier;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Turns one word per pass into one pass set per pixel: with col 64, bit 5 set in byPass[0] and
// byPass[2] gives column 69 the passes 5 (binary 101). Entries 4 to 7 have to be 0, or their bits
// would spill out of the pixel's four. The append is unconditional, so a pixel may be seeded only
// once.
void ThinningFrontier::SeedWord(std::int32_t row, std::int32_t col, const std::array<std::uint64_t, 8>& byPass) {
  const std::size_t rowStart = static_cast<std::size_t>(row) * static_cast<std::size_t>(grid_.cols);
  std::uint64_t any = 0;
  for (const std::uint64_t bits : byPass) any |= bits;
  // Clearing the lowest set bit each round visits the pixels from left to right and skips those no
  // pass wants.
  for (; any != 0; any &= any - 1) {
    const int j = std::countr_zero(any);
    unsigned passes = 0;
    for (std::size_t k = 0; k < byPass.size(); ++k) passes |= static_cast<unsigned>((byPass[k] >> j) & 1U) << k;
    waitsFor_.Set(rowStart + static_cast<std::size_t>(col + j), passes);
    waiting_.Append({static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(col + j)});
  }
}

// Turns the tables around, from one per pass to one pass set per ring code, so a single lookup
// answers for all passes. With two tables everyPass_ is 3, and a code only the second table allows
// gets 2.
ThinningFrontier::ThinningFrontier(PixelGrid& grid, std::span<const RingTable> passTables)
    : grid_(grid),
      everyPass_(static_cast<std::uint8_t>((1U << passTables.size()) - 1)),
      waitsFor_(static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(grid.cols)) {
  for (std::size_t code = 0; code < passesAllowed_.size(); ++code) {
    for (std::size_t k = 0; k < passTables.size(); ++k) {
      if (passTables[k][code]) passesAllowed_[code] = static_cast<std::uint8_t>(passesAllowed_[code] | (1U << k));
    }
  }
}

void ThinningFrontier::WaitForNothing() {
  waiting_.resize(0);
  const auto rows = static_cast<std::size_t>(grid_.rows);
  const auto cols = static_cast<std::size_t>(grid_.cols);
  waitsFor_.Clear(rows * cols);
  // With no rows, rows - 1 below would wrap around to a huge index.
  if (rows == 0 || cols == 0) return;
  for (std::size_t c = 0; c < cols; ++c) {
    // Border pixels look as if they were queued already, so Touch never appends them; a pass would
    // otherwise read outside the grid for their missing neighbours.
    waitsFor_.Set(c, everyPass_);
    waitsFor_.Set((rows - 1) * cols + c, everyPass_);
  }
  for (std::size_t r = 0; r < rows; ++r) {
    waitsFor_.Set(r * cols, everyPass_);
    waitsFor_.Set(r * cols + cols - 1, everyPass_);
  }
}

bool ThinningFrontier::Seed(const StopTest& stopped) {
  WaitForNothing();
  const auto cols = static_cast<std::size_t>(grid_.cols);
  // Only interior pixels have all eight neighbours, so a grid under three cells on either side
  // queues nothing.
  for (std::int32_t r = 1; r < grid_.rows - 1; ++r) {
    if (stopped()) return false;
    const std::uint8_t* up = grid_[r - 1];
    const std::uint8_t* mid = grid_[r];
    const std::uint8_t* down = grid_[r + 1];
    const std::size_t rowStart = static_cast<std::size_t>(r) * cols;
    for (std::int32_t c = 1; c < grid_.cols - 1; ++c) {
      if (mid[c] != PIXEL_OBJECT) continue;
      const unsigned passes = passesAllowed_[RingCodeAt(up, mid, down, c)];
      // Such a pixel stays out of the list until a sweep next to it changes its ring.
      if (passes == 0) continue;
      waitsFor_.Set(rowStart + static_cast<std::size_t>(c), passes);
      waiting_.Append({static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(c)});
    }
  }
  return true;
}

// The cell has to be interior, or the row and column arithmetic would leave the grid; marked cells
// are, since they come from the waiting list.
void ThinningFrontier::Touch(Cell cell) {
  const auto cols = static_cast<std::size_t>(grid_.cols);
  for (int dr = -1; dr <= 1; ++dr) {
    const auto r = static_cast<std::uint16_t>(cell.r + dr);
    const std::uint8_t* row = grid_[r];
    const std::size_t rowStart = r * cols;
    for (int dc = -1; dc <= 1; ++dc) {
      const auto c = static_cast<std::uint16_t>(cell.c + dc);
      // The centre was just swept, so it is no object.
      if (row[c] != PIXEL_OBJECT) continue;
      // The old bits tell whether the pixel is listed. An object pixel beside two swept cells is
      // appended by the first, which finds 0, and only keeps its bits at the second.
      if (waitsFor_.Raise(rowStart + c, everyPass_) == 0) waiting_.Append({r, c});
    }
  }
}

std::int64_t ThinningFrontier::Sweep() {
  if (strayMarks_) {
    // Marks the grid came with may lie anywhere, the outermost cells included.
    strayMarks_ = false;
    // The frontier's own marks are still 50 in the grid, so the whole-grid sweep takes them too
    // and the list can be dropped.
    marked_.resize(0);
    lastPassFirstMark_ = 0;
    const std::int64_t swept = SweepMarked(grid_);
    // Asked nothing: a sweep is part of the pass already shown.
    Seed([] { return false; });
    return swept;
  }
  for (const Cell cell : marked_) grid_[cell.r][cell.c] = PIXEL_BACKGROUND;
  for (const Cell cell : marked_) Touch(cell);
  const auto swept = static_cast<std::int64_t>(marked_.size());
  marked_.resize(0);
  // This offset has to fall back together with the list, or the subtraction in LastPassMarks would
  // wrap below zero.
  lastPassFirstMark_ = 0;
  return swept;
}

// Copies the tail of marked_ that the last pass added: with 10 marks and a first mark of 7, it
// gives three cells. It has to be called before Sweep, which empties the list.
void ThinningFrontier::LastPassMarks(MarkList& marks) const {
  // Sized at once, not grown cell by cell.
  MakeRoomForMarks(marks, marked_.size() - lastPassFirstMark_);
  marks.resize(marked_.size() - lastPassFirstMark_);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const Cell cell = marked_[lastPassFirstMark_ + i];
    marks[i] = {cell.r, cell.c};
  }
}

}  // namespace ostrelo
