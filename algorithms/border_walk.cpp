// The metrics and the plain walk over the border list: the rule the indexed
// search must reproduce exactly.
#include "algorithms/border_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ostrelo {
namespace {

constexpr std::int64_t kCountCeiling = 255;
constexpr std::int64_t kChessboardCountDivisor = 8;

}  // namespace

double CityBlockDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  // Widening one operand before subtracting makes the whole difference 64-bit, so it cannot
  // overflow for any pair of 32-bit coordinates.
  return static_cast<double>(std::llabs(std::int64_t{r2} - r1) + std::llabs(std::int64_t{c2} - c1));
}

double ChessboardDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  return static_cast<double>(std::max(std::llabs(std::int64_t{r2} - r1), std::llabs(std::int64_t{c2} - c1)));
}

double EuclideanDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  // Summed in 64 bits: a 32-bit sum would wrap negative beyond 46340 pixels.
  const std::int64_t dr = std::int64_t{r2} - r1;
  const std::int64_t dc = std::int64_t{c2} - c1;
  // For coordinates from 0 up, each difference stays below 2^31, so the two squares add up to less
  // than 2^63 and fit.
  return std::sqrt(static_cast<double>(dr * dr + dc * dc));
}

double MetricDistance(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2,
                      std::uint8_t metric) {
  // A code that is none of the named metrics is measured as Euclidean rather than rejected.
  switch (metric) {
    case METRIC_CITYBLOCK: return CityBlockDistance(r1, c1, r2, c2);
    case METRIC_CHESSBOARD: return ChessboardDistance(r1, c1, r2, c2);
    default: return EuclideanDistance(r1, c1, r2, c2);
  }
}

// The same distances can end differently in another order. From 10, a 9.995 ties (count 2, nearest
// still 10), then 9.985 is 0.015 below and restarts the count at 1. Arriving as 9.985, 9.995, 10,
// they give nearest 9.985 with count 2.
NearestSoFar::Outcome NearestSoFar::Visit(double d) {
  if (std::fabs(d - static_cast<double>(nearest_)) < kTieTolerance) {
    ++count_;
    return Outcome::Tie;
  }
  if (d < nearest_) {
    nearest_ = static_cast<float>(d);
    count_ = 1;
    return Outcome::Nearer;
  }
  return Outcome::Farther;
}

std::uint8_t StoredNearestCount(std::int64_t count, std::uint8_t metric) {
  // Dividing must come before the cap: 2048 ties give 256, stored as 255, while capping first
  // could never store more than 31. Fewer than 8 ties store 0, so a chessboard 0 does not mean
  // that no border pixel was found.
  if (metric == METRIC_CHESSBOARD) count /= kChessboardCountDivisor;
  return static_cast<std::uint8_t>(std::min(count, kCountCeiling));
}

void StoreNearestCount(PixelGrid& counts, std::int32_t r, std::int32_t c, std::int64_t count,
                       std::uint8_t metric) {
  counts[r][c] = StoredNearestCount(count, metric);
}

NearestSoFar WalkBorder(const PixelGrid& grid, std::int32_t r, std::int32_t c, const BorderList& border,
                        std::uint8_t metric, BorderList* nearest) {
  NearestSoFar walk(grid);
  for (auto point = border.rbegin(); point != border.rend(); ++point) {
    const NearestSoFar::Outcome outcome = walk.Visit(MetricDistance(point->row, point->col, r, c, metric));
    if (!nearest || outcome == NearestSoFar::Outcome::Farther) continue;
    // Ties with the old distance no longer count once a nearer one restarts the count, so they
    // leave the list too.
    if (outcome == NearestSoFar::Outcome::Nearer) nearest->clear();
    nearest->push_back(*point);
  }
  return walk;
}

float NearestBorder(const PixelGrid& grid, PixelGrid& counts, std::int32_t r, std::int32_t c,
                    const BorderList& border, std::uint8_t metric) {
  // An empty border list leaves the walk at its start: the result is rows x cols, and the stored
  // count is 0.
  const NearestSoFar walk = WalkBorder(grid, r, c, border, metric);
  StoreNearestCount(counts, r, c, walk.Count(), metric);
  return walk.Nearest();
}

}  // namespace ostrelo
