// What the medial axis and the nearest-border search share: the metrics, the
// border point, and the walk over the border list with its update rule.
//
// Contents:
//   Metric, MetricDistance   the three distances, in 64 bits
//   BorderPoint, BorderList  border pixels in scan order
//   NearestSoFar             the walk's update rule for one distance at a time
//   StoreNearestCount        the count as the count grid keeps it
//   WalkBorder, NearestBorder  the plain walk over the whole list
#pragma once

#include <cstdint>
#include <vector>

#include "algorithms/pixel_grid.h"

namespace ostrelo {

enum Metric : std::uint8_t {
  METRIC_CITYBLOCK = 0,
  METRIC_CHESSBOARD = 1,
  METRIC_EUCLIDEAN = 2,
};

double CityBlockDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2);
double ChessboardDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2);
double EuclideanDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2);
double MetricDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2,
                      std::uint8_t metric);

struct BorderPoint {
  std::int32_t row = 0;
  std::int32_t col = 0;
};

// Border pixels in scan order. Every walk goes from the back, last scanned
// first: that order decides which of two nearly equal distances is kept.
using BorderList = std::vector<BorderPoint>;

// Distinct city-block and chessboard distances differ by at least 1, so the
// tolerance only merges Euclidean distances, which beyond about 50 pixels can
// lie closer than this.
inline constexpr double kTieTolerance = 0.01;

// The nearest distance and its count while distances arrive one at a time in
// walk order. The tie test comes first: a distance just below the nearest so
// far is a tie and does not lower it, so the order decides which one is kept.
class NearestSoFar {
 public:
  // Starts at rows x cols of `grid`, a 32-bit product above every distance.
  explicit NearestSoFar(const PixelGrid& grid)
      : nearest_(static_cast<float>(static_cast<std::int32_t>(std::int64_t{grid.rows} * grid.cols))) {}

  enum class Outcome { Farther, Tie, Nearer };
  Outcome Visit(double d);
  float Nearest() const { return nearest_; }
  std::int64_t Count() const { return count_; }

 private:
  float nearest_;
  std::int64_t count_ = 0;
};

// Chessboard counts are divided by 8 (a flat edge alone puts 2d+1 border
// pixels at distance d); every count saturates at 255 rather than wrapping
// a crowd of ties to a lone one.
void StoreNearestCount(PixelGrid& counts, std::int32_t r, std::int32_t c, std::int64_t count,
                       std::uint8_t metric);
std::uint8_t StoredNearestCount(std::int64_t count, std::uint8_t metric);

// The plain walk behind NearestBorder: the whole list from its back. When
// `nearest` is given it ends holding the border pixels the final count
// counts, in walk order.
NearestSoFar WalkBorder(const PixelGrid& grid, std::int32_t r, std::int32_t c, const BorderList& border,
                        std::uint8_t metric, BorderList* nearest = nullptr);

// Distance from (r, c) to the nearest listed border pixel, by walking the
// whole list; writes how many are nearest (chessboard: that number div 8,
// at most 255) into `counts` at (r, c). Of `grid` only the size is used.
float NearestBorder(const PixelGrid& grid, PixelGrid& counts, std::int32_t r, std::int32_t c,
                    const BorderList& border, std::uint8_t metric);

}  // namespace ostrelo
