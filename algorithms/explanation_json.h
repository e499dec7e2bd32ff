// One pixel's explanation as the JSON object `ostrelo-batch --explain`
// writes (README: the fields), for the batch tool and the web page alike.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "algorithms/method_table.h"
#include "algorithms/pixel_explanation.h"

namespace ostrelo {

// `frame` is the index of the frame explained; `translate`, when given,
// turns the tests' names, the note and the verdict into the run's language.
std::string ExplanationJson(const PixelExplanation& explanation, std::int64_t frame, MethodKind kind,
                            const std::function<std::string(const std::string&)>& translate = {});

// `text` with %1, %2, ... replaced by `numbers`: whole ones without a
// decimal mark, others to two decimals with `decimalMark`. The verdicts of
// every front end are written so.
std::string WithNumbers(std::string text, const std::vector<double>& numbers, const std::string& decimalMark);

}  // namespace ostrelo
