// The methods, in one table: what each front end needs to offer, run and
// explain a method. The run control, ostrelo-batch, the window, the inspector
// and the comparison all read it, so a new method is a row here and its own
// files, and no layer keeps a list of its own.
//
// Ids are kept in settings files and in the order of the comparison's tiles:
// a method keeps its id for good, and a new one takes the next.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "algorithms/border_walk.h"
#include "algorithms/pixel_explanation.h"
#include "algorithms/pixel_grid.h"
#include "algorithms/shape_rebuild.h"
#include "algorithms/worker_context.h"

namespace ostrelo {

enum MethodId : int {
  METHOD_STENTIFORD = 0,
  METHOD_AXIS_CITYBLOCK = 1,
  METHOD_AXIS_CHESSBOARD = 2,
  METHOD_AXIS_EUCLIDEAN = 3,
  METHOD_ZHANG_SUEN = 4,
  METHOD_GUO_HALL = 5,
  METHOD_MORPHOLOGICAL = 6,
};

enum class MethodKind : std::uint8_t {
  Thinning,    // passes that mark object pixels and sweep them
  MedialAxis,  // border, distances, skeleton
  Morphological,  // one step per erosion, then the skeleton
};

// What an explanation of frame `frameIndex` may read. `border` is the
// input's border pixels, given only to methods that need it.
struct ExplainInput {
  const PixelGrid& frame;
  std::int64_t frameIndex = 0;
  const PixelGrid& input;
  const BorderList* border = nullptr;
};

struct MethodInfo {
  int id = 0;
  const char* batchName = "";  // ostrelo-batch --method NAME
  const char* menuText = "";   // the Método menu's item, Spanish
  const char* fullName = "";   // the name that stands alone: comparison, inspector, sheet
  MethodKind kind = MethodKind::Thinning;
  std::uint8_t metric = 0;     // medial axis: METRIC_CITYBLOCK, METRIC_CHESSBOARD or METRIC_EUCLIDEAN
  bool showsTemplates = false; // the progress window shows each pass's template
  bool needsBorder = false;    // its explanations read ExplainInput::border
  // The method's worker body: runs to its end through `context`, returns
  // the end message's answer.
  int (*run)(const MethodInfo& method, GridPtr grid, WorkerContext& context) = nullptr;
  PixelExplanation (*explain)(const MethodInfo& method, const ExplainInput& in, std::int32_t row,
                              std::int32_t col) = nullptr;
  // The shape rebuilt from the skeleton a run ended on and the run's input;
  // null for a method whose skeleton keeps too little to rebuild from.
  std::optional<ShapeRebuild> (*rebuild)(const MethodInfo& method, const PixelGrid& input,
                                         const PixelGrid& skeleton) = nullptr;
};

// Every method, in the order of their ids.
std::span<const MethodInfo> Methods();
// Null for an id that is no method.
const MethodInfo* FindMethod(int id);
const MethodInfo* FindMethodByBatchName(std::string_view name);

}  // namespace ostrelo
