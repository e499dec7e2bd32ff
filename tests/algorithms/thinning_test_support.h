// What the thinning tests share: grey pictures, a whole run of a method body
// on a recording context, the events a run reports, and the check that a
// finished skeleton is a fixed point.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "algorithms/recording_context.h"
#include "grid_picture.h"

namespace ostrelo::test {

using Pic = std::vector<std::string>;
using ThinningBody = int (*)(GridPtr, WorkerContext&);

inline constexpr std::uint8_t kGrey = 100;

// Shapes both methods thin, each clear of the outermost cells.
inline const Pic kSquare2 = {"....", ".##.", ".##.", "...."};
inline const Pic kSquare3 = {".....", ".###.", ".###.", ".###.", "....."};
inline const Pic kSquare5 = {".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."};
inline const Pic kHorizontalBar2 = {"..........", ".########.", ".########.", ".........."};
inline const Pic kHorizontalBar3 = {"..........", ".########.", ".########.", ".########.", ".........."};
inline const Pic kVerticalBar2 = {"....", ".##.", ".##.", ".##.", ".##.", ".##.", ".##.", "...."};
inline const Pic kAllObject = {"#####", "#####", "#####", "#####"};

// Grid with 'g' drawn as a grey level, neither object nor background, as a
// stopped medial-axis run leaves them; Picture shows them as '?'.
inline GridPtr GreyGrid(const Pic& picture) {
  GridPtr grid = Grid(picture);
  for (std::int32_t r = 0; r < grid->rows; ++r) {
    for (std::int32_t c = 0; c < grid->cols; ++c) {
      if (picture[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == 'g') (*grid)[r][c] = kGrey;
    }
  }
  return grid;
}

inline RecordingContext RunThinning(ThinningBody body, GridPtr grid,
                                    std::optional<int> stopFromTest = std::nullopt) {
  RecordingContext run;
  run.stopFromTest = stopFromTest;
  body(std::move(grid), run);
  return run;
}

// The events of a run whose `passes` passes all ran to their publish.
inline std::vector<std::string> EventsOfPasses(std::size_t passes, bool showsTemplates) {
  std::vector<std::string> events = {"begin"};
  for (std::size_t i = 0; i < passes; ++i) {
    events.push_back("wait");
    if (showsTemplates) events.push_back("template");
    events.push_back("publish");
  }
  events.push_back("end");
  return events;
}

// Thins a few shapes (a square, a ring, a diamond, a slanted band), then runs
// again over each skeleton: nothing changes and the run ends at its first chance.
inline void ExpectSecondRunChangesNothing(ThinningBody body, std::size_t passesOfAnIdleRun) {
  const Pic shapes[] = {
      kSquare5,
      {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", ".#####.", "......."},
      {".......", "...#...", "..###..", ".#####.", "..###..", "...#...", "......."},
      {".......", ".##....", ".####..", "..####.", "...###.", "....##.", "......."},
  };
  for (const Pic& shape : shapes) {
    RecordingContext first = RunThinning(body, Grid(shape));
    ASSERT_NE(first.finalGrid, nullptr);
    const Pic skeleton = Picture(*first.finalGrid);
    const RecordingContext second = RunThinning(body, std::move(first.finalGrid));
    ASSERT_NE(second.finalGrid, nullptr);
    EXPECT_EQ(Picture(*second.finalGrid), skeleton);
    EXPECT_EQ(second.published.size(), passesOfAnIdleRun);
  }
}

}  // namespace ostrelo::test
