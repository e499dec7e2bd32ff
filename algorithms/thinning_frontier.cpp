// The thinning frontier: which pixels wait for which pass. See the header for
// why passes over it mark what whole scans mark.
#include "algorithms/thinning_frontier.h"

#include <new>

namespace ostrelo {
namespace {

constexpr std::int32_t kLargestSide = 1 << 16;  // positions are kept in 16 bits

struct Survey {
  bool onlyThinningValues = true;
  bool marks = false;
  std::size_t interiorObjects = 0;
};

Survey SurveyGrid(const PixelGrid& grid) {
  Survey survey;
  for (std::int32_t r = 0; r < grid.rows; ++r) {
    const std::uint8_t* row = grid[r];
    const bool interiorRow = r > 0 && r < grid.rows - 1;
    for (std::int32_t c = 0; c < grid.cols; ++c) {
      const std::uint8_t value = row[c];
      if (value == PIXEL_OBJECT) {
        survey.interiorObjects += interiorRow && c > 0 && c < grid.cols - 1 ? 1 : 0;
      } else if (value == PIXEL_MARKED) {
        survey.marks = true;
      } else if (value != PIXEL_BACKGROUND) {
        survey.onlyThinningValues = false;
        return survey;
      }
    }
  }
  return survey;
}

}  // namespace

std::unique_ptr<ThinningFrontier> ThinningFrontier::For(PixelGrid& grid, std::span<const RingTable> passTables,
                                                        bool marksChangeTests) {
  if (grid.rows > kLargestSide || grid.cols > kLargestSide || passTables.size() > 8) return nullptr;
  const Survey survey = SurveyGrid(grid);
  if (!survey.onlyThinningValues) return nullptr;
  try {
    std::unique_ptr<ThinningFrontier> frontier(new ThinningFrontier(grid, passTables, marksChangeTests));
    // No pixel is queued or marked twice, so these never grow during the run.
    frontier->waiting_.reserve(survey.interiorObjects);
    frontier->marked_.reserve(survey.interiorObjects);
    frontier->strayMarks_ = survey.marks;
    frontier->Seed();
    return frontier;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

ThinningFrontier::ThinningFrontier(PixelGrid& grid, std::span<const RingTable> passTables, bool marksChangeTests)
    : grid_(grid),
      passTables_(passTables),
      marksChangeTests_(marksChangeTests),
      everyPass_(static_cast<std::uint8_t>((1U << passTables.size()) - 1)),
      waitsFor_(static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(grid.cols)) {}

void ThinningFrontier::Seed() {
  waiting_.clear();
  const auto cols = static_cast<std::size_t>(grid_.cols);
  for (std::int32_t r = 0; r < grid_.rows; ++r) {
    std::uint8_t* waits = &waitsFor_[static_cast<std::size_t>(r) * cols];
    const bool interiorRow = r > 0 && r < grid_.rows - 1;
    for (std::int32_t c = 0; c < grid_.cols; ++c) {
      waits[c] = interiorRow && c > 0 && c < grid_.cols - 1 ? 0 : everyPass_;
    }
  }
  for (std::int32_t r = 1; r < grid_.rows - 1; ++r) {
    const std::uint8_t* up = grid_[r - 1];
    const std::uint8_t* mid = grid_[r];
    const std::uint8_t* down = grid_[r + 1];
    std::uint8_t* waits = &waitsFor_[static_cast<std::size_t>(r) * cols];
    for (std::int32_t c = 1; c < grid_.cols - 1; ++c) {
      if (mid[c] != PIXEL_OBJECT) continue;
      const RingCode code = RingCodeAt(up, mid, down, c);
      std::uint8_t passes = 0;
      for (std::size_t k = 0; k < passTables_.size(); ++k) {
        if (passTables_[k][code]) passes = static_cast<std::uint8_t>(passes | (1U << k));
      }
      if (passes == 0) continue;
      waits[c] = passes;
      waiting_.push_back({static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(c)});
    }
  }
}

void ThinningFrontier::Touch(Cell cell) {
  const std::size_t centre = Index(cell);
  const auto cols = static_cast<std::ptrdiff_t>(grid_.cols);
  for (int k = 0; k < 8; ++k) {
    const int dr = kRingRowOffset[k];
    const int dc = kRingColOffset[k];
    if (grid_[cell.r + dr][cell.c + dc] != PIXEL_OBJECT) continue;
    std::uint8_t& waits = waitsFor_[centre + static_cast<std::size_t>(dr * cols + dc)];
    if (waits == 0) {
      waiting_.push_back({static_cast<std::uint16_t>(cell.r + dr), static_cast<std::uint16_t>(cell.c + dc)});
    }
    waits = everyPass_;
  }
}

std::int64_t ThinningFrontier::Sweep() {
  if (strayMarks_) {
    // Marks the grid came with may lie anywhere, the outermost cells included.
    strayMarks_ = false;
    marked_.clear();
    const std::int64_t swept = SweepMarked(grid_);
    Seed();
    return swept;
  }
  for (const Cell cell : marked_) grid_[cell.r][cell.c] = PIXEL_BACKGROUND;
  for (const Cell cell : marked_) Touch(cell);
  const auto swept = static_cast<std::int64_t>(marked_.size());
  marked_.clear();
  return swept;
}

}  // namespace ostrelo
