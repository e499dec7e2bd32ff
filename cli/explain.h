// ostrelo-batch --explain X,Y[,K]: one pixel of one frame of the run,
// explained by the method's own tests, as one JSON object.
//
// Frame 0 is the thresholded image before the first publish, frame K the
// image publish K shows; without K, the last frame. Frame K is taken from the
// run at the pause after publish K; nothing after it is kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/image_document.h"

namespace ostrelo {

struct ExplainRequest {
  std::int32_t x = 0;  // column
  std::int32_t y = 0;  // row
  std::optional<std::int64_t> frame;
};

// "X,Y" or "X,Y,K", whole numbers from 0; none for anything else.
std::optional<ExplainRequest> ParseExplainRequest(std::string_view text);

class PixelExplainer {
 public:
  PixelExplainer(const ImageDocument& document, ExplainRequest request);

  // After the image is thresholded, before the run: an error text when the
  // pixel lies outside the image.
  std::optional<std::string> TakeInput();
  // The frame the run must pause at, when one other than the input or the
  // last is asked for.
  std::optional<std::int64_t> FrameToStopAt() const;
  // The run shows that frame: keeps the working image.
  void TakeFrame();
  // After the run of `method` (a method id), which made `publishes`
  // publishes, `pruned` of its spurs pruned to `pruneLimit` px as steps of
  // their own (0: no pruning): the JSON object, or an error text when frame
  // K was never shown. From the method's last frame on, the pruning explains.
  struct Result {
    std::optional<std::string> json;
    std::optional<std::string> error;
  };
  Result Explain(int method, std::int64_t publishes, double pruneLimit = 0, std::int64_t pruned = 0) const;

 private:
  const ImageDocument& document_;
  ExplainRequest request_;
  std::vector<std::uint8_t> input_;
  std::optional<std::vector<std::uint8_t>> frame_;
};

}  // namespace ostrelo
