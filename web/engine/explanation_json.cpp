/*
 * Looks up the method, finds the input's border points if the method needs them, and turns its
 * explanation of one pixel into JSON.
 */
#include "web/engine/explanation_json.h"

#include <optional>

#include "algorithms/explanation_json.h"
#include "algorithms/medial_axis.h"
#include "algorithms/method_table.h"

namespace ostrelo {

std::string ExplainAsJson(int method, const PixelGrid& frame, std::int64_t frameIndex, const PixelGrid& input,
                          std::int32_t row, std::int32_t col) {
  const MethodInfo* info = FindMethod(method);
  // An unknown id gives the same empty string as a failed border search.
  if (info == nullptr) return {};
  std::optional<BorderList> border;
  if (info->needsBorder) {
    border = FindBorderPoints(input);
    if (!border) return {};
  }
  // Points into the local `border`, which must outlive the explain call; null when the method
  // needs none.
  const ExplainInput in{frame, frameIndex, input, border ? &*border : nullptr};
  // The page translates the texts itself, from the same catalogue.
  return ExplanationJson(info->explain(*info, in, row, col), frameIndex, info->kind);
}

}  // namespace ostrelo
