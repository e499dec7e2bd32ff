// The frame backlog brings an image up to the newest publish from the cells
// changed since it was written, however many publishes it skipped, or from a
// copy of the grid at a publish: every method, pictures with marks the input
// came with, and catch-ups after one publish, a few, a random number, or only
// at the end, by the cells and by copies in turn. Marks too many to list
// are copied at their own publish, as the run control does.
#include "run/frame_backlog.h"

#include <gtest/gtest.h>

#include <random>

#include "algorithms/method_table.h"
#include "run_rig.h"

namespace ostrelo::test {
namespace {

// Stands in for the run control: whole grids are copied, every other publish
// goes into the backlog, and the image catches up when `catchUp` says so,
// at a publish by a copy of the grid every other time.
class BacklogContext : public RecordingContext {
 public:
  BacklogContext(const PixelGrid& input, std::function<bool()> catchUp)
      : image_(Bytes(input)), catchUp_(std::move(catchUp)) {
    backlog_.Reset(image_.size());
  }

  void PublishGrid(const PixelGrid& grid, const FrameChange& change) override {
    RecordingContext::PublishGrid(grid, change);
    if (change.kind == FrameChange::Kind::Whole) {
      image_ = Bytes(grid);
      backlog_.WholeGridShown();
    } else {
      backlog_.Add(change, grid.cols);
      // As the run control does: marks too many to list are caught up by a
      // copy at their own publish.
      const bool mustCopy = change.kind == FrameChange::Kind::Marks && backlog_.CheaperToCopyWhole();
      if (mustCopy) ++copiesForced;
      if (mustCopy || catchUp_()) CatchUp(mustCopy);
    }
  }

  void CatchUp(bool byCopy = false) {
    if (byCopy || copyNext_) {
      image_ = Bytes(*publishedGrids.back());
      backlog_.CaughtUpByCopy();
    } else {
      backlog_.ApplyTo(image_.data());
    }
    if (!byCopy) copyNext_ = !copyNext_;
    ++catchUps;
    EXPECT_EQ(image_, Bytes(*publishedGrids.back())) << "after publish " << publishedGrids.size();
  }

  int catchUps = 0;
  int copiesForced = 0;

 private:
  std::vector<std::uint8_t> image_;
  FrameBacklog backlog_;
  std::function<bool()> catchUp_;
  bool copyNext_ = false;
};

struct CatchUpCase {
  const char* name;
  std::function<std::function<bool()>()> make;
};

std::function<bool()> Every(int n) {
  return [n, count = 0]() mutable { return ++count % n == 0; };
}

std::vector<CatchUpCase> CatchUps() {
  return {
      {"EveryPublish", [] { return Every(1); }},
      {"EveryThird", [] { return Every(3); }},
      {"Random", [] { return [random = std::mt19937(5)]() mutable { return random() % 7 == 0; }; }},
      {"OnlyAtTheEnd", [] { return [] { return false; }; }},
  };
}

class BacklogOfEveryMethod : public testing::TestWithParam<MethodCase> {};

TEST_P(BacklogOfEveryMethod, CatchesUpWithTheNewestPublish) {
  int copiesForced = 0;
  std::vector<PictureCase> pictures = Pictures();
  for (unsigned seed = 20; seed < 26; ++seed) pictures.push_back({"MoreBlobs", RandomBlobs(20, 26, seed)});
  for (const PictureCase& picture : pictures) {
    for (const CatchUpCase& catchUp : CatchUps()) {
      SCOPED_TRACE(testing::Message() << picture.name << ", " << catchUp.name);
      const GridPtr input = Grid(picture.picture);
      BacklogContext run(*input, catchUp.make());
      RunMethodBody(GetParam().method, Grid(picture.picture), run);
      if (run.publishedGrids.empty()) continue;
      run.CatchUp();
      run.CatchUp();  // once by the cells, once by a copy: nothing owed either way
      copiesForced += run.copiesForced;
    }
  }
  // Thinning's first passes on these small pictures mark more than a
  // sixteenth of the cells: the list that stops there is covered too.
  if (FindMethod(GetParam().method)->kind == MethodKind::Thinning) {
    EXPECT_GT(copiesForced, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, BacklogOfEveryMethod, testing::ValuesIn(kMethods),
                         [](const testing::TestParamInfo<MethodCase>& info) { return info.param.name; });

}  // namespace
}  // namespace ostrelo::test
