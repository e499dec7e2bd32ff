/*
 * Builds the constant table of methods and finds its rows by id or by batch name. Small adapters
 * give the differently shaped worker, explanation and rebuild functions one signature each, so
 * that a row can hold plain function pointers. A caller passes the row back into the function it
 * took from it; that is how the three medial axis rows share their adapters and still differ in
 * metric. Rows are checked against their ids at compile time, and lookups return pointers into
 * this static table, which nobody has to free.
 */
#include "algorithms/method_table.h"

#include <array>
#include <memory>

#include "algorithms/guo_hall.h"
#include "algorithms/medial_axis.h"
#include "algorithms/morphological_skeleton.h"
#include "algorithms/stentiford.h"
#include "algorithms/zhang_suen.h"
#include "core/translatable.h"

namespace ostrelo {
namespace {

// The row goes unnamed because this worker has no setting to take from it. Ownership of the grid
// passes to the worker, so the caller's pointer is empty afterwards.
int RunStentiford(const MethodInfo&, GridPtr grid, WorkerContext& context) {
  return StentifordThread(std::move(grid), context);
}

int RunZhangSuen(const MethodInfo&, GridPtr grid, WorkerContext& context) {
  return ZhangSuenThread(std::move(grid), context);
}

// The worker gets no MethodInfo, so the metric has to travel inside the job, next to the grid the
// job now owns.
int RunMedialAxis(const MethodInfo& method, GridPtr grid, WorkerContext& context) {
  auto job = std::make_unique<MedialAxisJob>();
  job->grid = std::move(grid);
  job->metric = method.metric;
  return MedialAxisThread(std::move(job), context);
}

int RunGuoHall(const MethodInfo&, GridPtr grid, WorkerContext& context) {
  return GuoHallThread(std::move(grid), context);
}

int RunMorphological(const MethodInfo&, GridPtr grid, WorkerContext& context) {
  return MorphologicalSkeletonThread(std::move(grid), context);
}

PixelExplanation ExplainGuoHallPixel(const MethodInfo&, const ExplainInput& in, std::int32_t row, std::int32_t col) {
  return ExplainGuoHall(in.frame, in.frameIndex, row, col);
}

PixelExplanation ExplainMorphologicalPixel(const MethodInfo&, const ExplainInput& in, std::int32_t row,
                                           std::int32_t col) {
  return ExplainMorphological(in.frame, in.frameIndex, in.input, row, col);
}

// Taking the metric from the same row as the run measures the rebuilt shape with the distance that
// made the skeleton.
std::optional<ShapeRebuild> RebuildFromAxis(const MethodInfo& method, const PixelGrid& input,
                                            const PixelGrid& skeleton) {
  return RebuildFromMedialAxis(input, skeleton, method.metric);
}

// The skeleton is found again from the input, with each cell's k.
std::optional<ShapeRebuild> RebuildFromErosions(const MethodInfo&, const PixelGrid& input, const PixelGrid&) {
  return RebuildFromMorphologicalSkeleton(input);
}

PixelExplanation ExplainStentifordPixel(const MethodInfo&, const ExplainInput& in, std::int32_t row,
                                        std::int32_t col) {
  return ExplainStentiford(in.frame, in.frameIndex, row, col);
}

PixelExplanation ExplainZhangSuenPixel(const MethodInfo&, const ExplainInput& in, std::int32_t row,
                                       std::int32_t col) {
  return ExplainZhangSuen(in.frame, in.frameIndex, row, col);
}

PixelExplanation ExplainMedialAxisPixel(const MethodInfo& method, const ExplainInput& in, std::int32_t row,
                                        std::int32_t col) {
  // A null border is treated as an empty list. Being a named object, it lets the conditional below
  // yield a reference; a temporary in its place would copy the whole border list on each call.
  static const BorderList kNoBorder;
  return ExplainMedialAxis(in.frame, in.input, in.border ? *in.border : kNoBorder, method.metric, row, col);
}

// The values fill MethodInfo by position, so they follow its member order. The three texts have
// the same type: swapping two of them still compiles.
constexpr MethodInfo MedialAxis(int id, const char* batchName, const char* menuText, const char* fullName,
                                std::uint8_t metric) {
  return {id, batchName, menuText, fullName, MethodKind::MedialAxis, metric,
          /*showsTemplates=*/false, /*needsBorder=*/true, RunMedialAxis, ExplainMedialAxisPixel, RebuildFromAxis};
}

// Rows that stop before the last member leave `rebuild` null. The metric of 0 in the rows outside
// the medial axis is not read by their adapters.
constexpr std::array kMethods{
    MethodInfo{METHOD_STENTIFORD, "stentiford", OSTRELO_TRANSLATABLE("Methods", "Stentiford"),
               OSTRELO_TRANSLATABLE("Methods", "Stentiford"), MethodKind::Thinning, 0,
               /*showsTemplates=*/true, /*needsBorder=*/false, RunStentiford, ExplainStentifordPixel},
    MedialAxis(METHOD_AXIS_CITYBLOCK, "axis-cityblock", OSTRELO_TRANSLATABLE("Methods", "4-vecindad"),
               OSTRELO_TRANSLATABLE("Methods", "Eje Central 4-vecindad"), METRIC_CITYBLOCK),
    MedialAxis(METHOD_AXIS_CHESSBOARD, "axis-chessboard", OSTRELO_TRANSLATABLE("Methods", "8-vecindad"),
               OSTRELO_TRANSLATABLE("Methods", "Eje Central 8-vecindad"), METRIC_CHESSBOARD),
    MedialAxis(METHOD_AXIS_EUCLIDEAN, "axis-euclidean", OSTRELO_TRANSLATABLE("Methods", "Euclídeo"),
               OSTRELO_TRANSLATABLE("Methods", "Eje Central Euclídeo"), METRIC_EUCLIDEAN),
    MethodInfo{METHOD_ZHANG_SUEN, "zhang-suen", OSTRELO_TRANSLATABLE("Methods", "Zhang Suen"),
               OSTRELO_TRANSLATABLE("Methods", "Zhang Suen"), MethodKind::Thinning, 0,
               /*showsTemplates=*/false, /*needsBorder=*/false, RunZhangSuen, ExplainZhangSuenPixel},
    MethodInfo{METHOD_GUO_HALL, "guo-hall", OSTRELO_TRANSLATABLE("Methods", "Guo-Hall"),
               OSTRELO_TRANSLATABLE("Methods", "Guo-Hall"), MethodKind::Thinning, 0,
               /*showsTemplates=*/false, /*needsBorder=*/false, RunGuoHall, ExplainGuoHallPixel},
    MethodInfo{METHOD_MORPHOLOGICAL, "morphological", OSTRELO_TRANSLATABLE("Methods", "Esqueleto morfológico"),
               OSTRELO_TRANSLATABLE("Methods", "Esqueleto morfológico"), MethodKind::Morphological, 0,
               /*showsTemplates=*/false, /*needsBorder=*/false, RunMorphological, ExplainMorphologicalPixel,
               RebuildFromErosions},
};

// Settings and the comparison index methods by id.
constexpr bool IdsAreIndices() {
  for (std::size_t i = 0; i < kMethods.size(); ++i) {
    // Catches gaps, duplicates and wrong order alike: a second row with id 3 would sit at index 4
    // and fail here.
    if (kMethods[i].id != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(IdsAreIndices(), "a method's id is its row in the table");

}  // namespace

std::span<const MethodInfo> Methods() { return kMethods; }

const MethodInfo* FindMethod(int id) {
  // The sign is tested before the cast, which would turn -1 into a huge index. With seven rows,
  // ids 0 to 6 pass and 7 gives null.
  if (id < 0 || id >= static_cast<int>(kMethods.size())) return nullptr;
  return &kMethods[static_cast<std::size_t>(id)];
}

const MethodInfo* FindMethodByBatchName(std::string_view name) {
  for (const MethodInfo& method : kMethods) {
    // Compares the characters, not the pointers, and needs the whole name in the same case: "axis"
    // matches no row. The first match wins, so batch names have to differ.
    if (name == method.batchName) return &method;
  }
  return nullptr;
}

}  // namespace ostrelo
