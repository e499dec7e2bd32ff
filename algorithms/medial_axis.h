#pragma once

#include <cstdint>
#include <memory>

#include "algorithms/pixel_grid.h"
#include "algorithms/worker_context.h"

namespace ostrelo {

enum Metric : std::uint8_t {
  METRIC_CITYBLOCK = 0,
  METRIC_CHESSBOARD = 1,
  METRIC_EUCLIDEAN = 2,
};

struct MedialAxisJob {
  GridPtr grid;
  std::uint8_t metric = METRIC_CITYBLOCK;
};

double CityBlockDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2);
double ChessboardDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2);
double EuclideanDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2);
double MetricDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2,
                      std::uint8_t metric);

// Worker body: border stage, distance stage (one object pixel per step), then
// the skeleton stage; hands the input grid to WorkerEnd.
int MedialAxisThread(std::unique_ptr<MedialAxisJob> job, WorkerContext& run);

}  // namespace ostrelo
