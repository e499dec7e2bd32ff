// A WorkerContext that never pauses and records what the method asked for,
// so a method body can be run to its end on the test's own thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "algorithms/worker_context.h"
#include "grid_picture.h"

namespace ostrelo::test {

class RecordingContext : public WorkerContext {
 public:
  // Makes StopRequested answer true from the given call on (1 = the first test).
  std::optional<int> stopFromTest;
  // Makes StopRequested answer true once this many grids were published.
  std::optional<std::size_t> stopAfterPublishes;
  // Off, a publish leaves only its event: a medial axis on a large picture
  // publishes once a pixel, and copies of every grid would be most of a test.
  bool keepPublishes = true;

  std::vector<std::string> events;               // "begin", "wait", "publish", "template", ...
  std::vector<std::vector<std::string>> published;  // each published grid as a picture
  std::vector<GridPtr> publishedGrids;            // raw copies, for grey values
  std::vector<Template> templates;
  std::vector<FrameChange> changes;  // as reported, `cells` copied into changedCells
  std::vector<std::vector<GridCell>> changedCells;
  GridPtr finalGrid;
  std::size_t publishes = 0;
  int stopTests = 0;
  int waits = 0;

  void WorkerBegin() override { events.push_back("begin"); }
  void WaitForStep() override {
    ++waits;
    events.push_back("wait");
  }
  void PublishGrid(const PixelGrid& grid, const FrameChange& change) override {
    events.push_back("publish");
    ++publishes;
    if (!keepPublishes) return;
    changedCells.emplace_back(change.cells.begin(), change.cells.end());
    changes.push_back(change);
    changes.back().cells = {};
    published.push_back(Picture(grid));
    GridPtr copy = CreateGrid(grid.rows, grid.cols);
    CopyGrid(&grid, copy.get());
    publishedGrids.push_back(std::move(copy));
  }
  int WorkerEnd(GridPtr grid) override {
    events.push_back("end");
    finalGrid = std::move(grid);
    return 1;
  }
  bool StopRequested() override {
    ++stopTests;
    if (stopAfterPublishes && publishes >= *stopAfterPublishes) return true;
    return stopFromTest && stopTests >= *stopFromTest;
  }
  void ShowTemplate(const Template& cells) override {
    events.push_back("template");
    templates.push_back(cells);
  }
  void EnterRunningState() override { events.push_back("running"); }
  void UseGreyPalette() override { events.push_back("grey"); }
  void UseBinaryPalette() override { events.push_back("binary"); }

  int Count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events) n += e == event ? 1 : 0;
    return n;
  }
};

}  // namespace ostrelo::test
