#include "algorithms/method_table.h"

#include <array>
#include <memory>

#include "algorithms/medial_axis.h"
#include "algorithms/stentiford.h"
#include "algorithms/zhang_suen.h"
#include "core/translatable.h"

namespace ostrelo {
namespace {

int RunStentiford(const MethodInfo&, GridPtr grid, WorkerContext& context) {
  return StentifordThread(std::move(grid), context);
}

int RunZhangSuen(const MethodInfo&, GridPtr grid, WorkerContext& context) {
  return ZhangSuenThread(std::move(grid), context);
}

int RunMedialAxis(const MethodInfo& method, GridPtr grid, WorkerContext& context) {
  auto job = std::make_unique<MedialAxisJob>();
  job->grid = std::move(grid);
  job->metric = method.metric;
  return MedialAxisThread(std::move(job), context);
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
  static const BorderList kNoBorder;
  return ExplainMedialAxis(in.frame, in.input, in.border ? *in.border : kNoBorder, method.metric, row, col);
}

constexpr MethodInfo MedialAxis(int id, const char* batchName, const char* menuText, const char* fullName,
                                std::uint8_t metric) {
  return {id, batchName, menuText, fullName, MethodKind::MedialAxis, metric,
          /*showsTemplates=*/false, /*needsBorder=*/true, RunMedialAxis, ExplainMedialAxisPixel};
}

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
};

// Settings and the comparison index methods by id.
constexpr bool IdsAreIndices() {
  for (std::size_t i = 0; i < kMethods.size(); ++i) {
    if (kMethods[i].id != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(IdsAreIndices(), "a method's id is its row in the table");

}  // namespace

std::span<const MethodInfo> Methods() { return kMethods; }

const MethodInfo* FindMethod(int id) {
  if (id < 0 || id >= static_cast<int>(kMethods.size())) return nullptr;
  return &kMethods[static_cast<std::size_t>(id)];
}

const MethodInfo* FindMethodByBatchName(std::string_view name) {
  for (const MethodInfo& method : kMethods) {
    if (name == method.batchName) return &method;
  }
  return nullptr;
}

}  // namespace ostrelo
