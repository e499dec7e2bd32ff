// --explain: the frame asked for, taken at a pause of the run, handed to the pixel
// explanation of the run's method, and written out as JSON.
#include "cli/explain.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "algorithms/method_table.h"
#include "algorithms/explanation_json.h"
#include "algorithms/pixel_explanation.h"
#include "algorithms/pruning_explanation.h"
#include "cli/batch_language.h"
#include "run/run_control.h"

namespace ostrelo {
namespace {

// The limit is that of Number: 3000000000 fails as an int32 and passes as an int64. A minus sign
// is read by from_chars and then refused through value < 0.
template <class Number>
std::optional<Number> ParseWhole(std::string_view text) {
  Number value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < 0) return std::nullopt;
  return value;
}

// The explanation's texts are the program's Spanish; under --lang en the catalogue gives their English.
std::string Translated(const std::string& text) {
  // Looked up by the Spanish text itself, so rewording an explanation loses its English until the
  // catalogue follows; Qt then returns the text unchanged.
  return QCoreApplication::translate("ostrelo::PixelExplanation", text.c_str()).toStdString();
}

}  // namespace

std::optional<ExplainRequest> ParseExplainRequest(std::string_view text) {
  std::vector<std::string_view> parts;
  // Empty parts are kept: "3,4," gives "3", "4" and "", and the empty one is then refused by
  // ParseWhole instead of passing as a request without K.
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  ExplainRequest request;
  const auto x = ParseWhole<std::int32_t>(parts[0]);
  const auto y = ParseWhole<std::int32_t>(parts[1]);
  if (!x || !y) return std::nullopt;
  request.x = *x;
  request.y = *y;
  if (parts.size() == 3) {
    request.frame = ParseWhole<std::int64_t>(parts[2]);
    if (!request.frame) return std::nullopt;
  }
  return request;
}

// The calls follow the run: TakeInput before the method changes the image, TakeFrame at the pause
// FrameToStopAt asks for, Explain once the run has ended.
PixelExplainer::PixelExplainer(const ImageDocument& document, ExplainRequest request)
    : document_(document), request_(request) {}

std::optional<std::string> PixelExplainer::TakeInput() {
  // Only the upper edge needs a test, as parsing refuses negative numbers. In a picture 100 wide,
  // x may go from 0 to 99.
  if (request_.x >= document_.Width() || request_.y >= document_.Height()) {
    return Say(BatchText::tr("--explain: el píxel %1,%2 queda fuera de la imagen de %3 x %4"),
               std::to_string(request_.x), std::to_string(request_.y), std::to_string(document_.Width()),
               std::to_string(document_.Height()));
  }
  input_ = document_.WorkingImage().value_or(std::vector<std::uint8_t>{});
  return std::nullopt;
}

std::optional<std::int64_t> PixelExplainer::FrameToStopAt() const {
  // No pause is needed for frame 0, which TakeInput has kept, nor without K, where the final image
  // is still in the document.
  if (!request_.frame || *request_.frame == 0) return std::nullopt;
  return request_.frame;
}

// Keeps whatever the document shows now; Explain trusts it to be the frame that was asked for.
void PixelExplainer::TakeFrame() { frame_ = document_.WorkingImage(); }

PixelExplainer::Result PixelExplainer::Explain(int method, std::int64_t publishes, double pruneLimit,
                                                std::int64_t pruned) const {
  const std::int64_t frameIndex = request_.frame.value_or(publishes);
  // Frames count from 0, the input, to `publishes`, so K equal to `publishes` is still valid.
  if (frameIndex > publishes) {
    return {std::nullopt, Say(BatchText::tr("--explain: la imagen %1 va más allá de la última de la ejecución, %2"),
                              std::to_string(frameIndex), std::to_string(publishes))};
  }
  // The last frame is the image the run ends on; frame 0 the input.
  std::vector<std::uint8_t> pixels;
  if (frameIndex == 0) {
    pixels = input_;
  } else if (request_.frame) {
    // Reached when the run ended without a call to TakeFrame.
    if (!frame_) return {std::nullopt, Say(BatchText::tr("--explain: la ejecución no se detuvo en la imagen %1"), std::to_string(frameIndex))};
    pixels = *frame_;
  } else {
    pixels = document_.WorkingImage().value_or(std::vector<std::uint8_t>{});
  }
  const std::int32_t rows = document_.Height();
  const std::int32_t cols = document_.Width();
  const GridPtr frame = GridFromBytes(pixels, rows, cols);
  const GridPtr input = GridFromBytes(input_, rows, cols);
  if (!frame || !input) return {std::nullopt, Say(BatchText::tr("--explain: no hay memoria suficiente"))};
  const std::int32_t r = request_.y;
  const std::int32_t c = request_.x;
  const MethodInfo* info = FindMethod(method);
  if (!info) return {std::nullopt, Say(BatchText::tr("--explain: no hay método que explique el píxel"))};
  std::optional<BorderList> border;
  // Taken from the input, not from the frame being explained, and only for methods that ask for
  // it.
  if (info->needsBorder) {
    border = FindBorderPoints(*input);
    if (!border) return {std::nullopt, Say(BatchText::tr("--explain: no hay memoria suficiente"))};
  }
  // A pruning publishes once per spur and once more for its result.
  const std::int64_t methodPublishes = publishes - (pruned > 0 ? pruned + 1 : 0);
  // With 15 publishes and 4 spurs pruned, the method's own last frame is 15 - 5 = 10. Frame 10
  // already belongs to the pruning, because that is what happens to it next. With nothing pruned,
  // only the last frame does.
  if (pruneLimit > 0 && frameIndex >= methodPublishes) {
    return {ExplanationJson(ExplainPruning(*frame, r, c, pruneLimit), frameIndex, info->kind, Translated), std::nullopt};
  }
  // Holds a pointer to the local `border`, so it must not outlive this call.
  const ExplainInput in{*frame, frameIndex, *input, border ? &*border : nullptr};
  return {ExplanationJson(info->explain(*info, in, r, c), frameIndex, info->kind, Translated), std::nullopt};
}

}  // namespace ostrelo
