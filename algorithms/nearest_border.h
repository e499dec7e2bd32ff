// The indexed nearest-border search: the same answer as walking the whole
// border list (border_walk.h), found among the few border pixels that can
// matter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "algorithms/border_walk.h"
#include "algorithms/pixel_grid.h"

namespace ostrelo {

// Border pixels sorted into 8 x 8 buckets, with a pyramid of counts above
// them so that empty regions are passed over whole.
class BorderBuckets;

class NearestBorderSearch;

// For the tests only.
namespace detail {

// How far beyond the nearest border pixel a tile gathers candidates, and a
// pixel's first window reaches (in pixels). They decide only how often a
// window must widen, never the answer: tests shrink them to 0 to make every
// widening happen.
struct SearchReach {
  double tile = 0.5;
  double pixel = 0.015;
};

// NearestBorderSearch::Create with other reaches than a run uses.
std::optional<NearestBorderSearch> CreateSearch(std::int32_t rows, std::int32_t cols, const BorderList& border,
                                                std::uint8_t metric, SearchReach reach);

}  // namespace detail

// Answers NearestBorder's question for the border list it was made from,
// pixel after pixel; fastest when the pixels come in scan order, since the
// candidates of each 8 x 8 tile are gathered once for its whole tile row.
class NearestBorderSearch {
 public:
  // `border` in scan order, as FindBorderPoints gives it, on a grid of
  // `rows` x `cols`. None when memory runs out or when rows x cols does not
  // fit 32 bits (the walk's start value would then wrap).
  static std::optional<NearestBorderSearch> Create(std::int32_t rows, std::int32_t cols,
                                                   const BorderList& border, std::uint8_t metric);
  // The same search for the border pixels that `forEachRow` gives, with no
  // list in between: it calls its argument with (r, flags) for every row r
  // in order, flags[c] being 1 where (r, c) is a border pixel and 0 else,
  // and is called twice.
  using BorderRows = std::function<void(std::int32_t r, const std::uint8_t* flags)>;
  static std::optional<NearestBorderSearch> CreateFromRows(std::int32_t rows, std::int32_t cols,
                                                           const std::function<void(const BorderRows&)>& forEachRow,
                                                           std::uint8_t metric);

  NearestBorderSearch(NearestBorderSearch&&) noexcept;
  NearestBorderSearch& operator=(NearestBorderSearch&&) noexcept;
  ~NearestBorderSearch();

  // Same result and count cell as NearestBorder (grid of the same size,
  // counts, r, c, the whole list, the metric).
  float Nearest(const PixelGrid& grid, PixelGrid& counts, std::int32_t r, std::int32_t c);

  // The nearest distance and the raw count, before the chessboard division
  // and saturation.
  struct Answer {
    float nearest;
    std::int64_t count;
  };
  Answer Find(const PixelGrid& grid, std::int32_t r, std::int32_t c);

 private:
  struct Candidate {
    std::int64_t key;
    std::int32_t row;
    std::int32_t col;
  };
  // Every border pixel whose key from some pixel of the tile is at most
  // `completeKey`; row-major tiles of one tile row.
  struct Tile {
    bool gathered = false;
    std::int64_t completeKey = 0;
    std::vector<std::int32_t> rows;
    std::vector<std::int32_t> cols;
  };

  friend std::optional<NearestBorderSearch> detail::CreateSearch(std::int32_t, std::int32_t, const BorderList&,
                                                                 std::uint8_t, detail::SearchReach);
  static std::optional<NearestBorderSearch> WithBuckets(std::int32_t rows, std::int32_t cols, std::uint8_t metric,
                                                        detail::SearchReach reach,
                                                        const std::function<std::unique_ptr<BorderBuckets>()>& make);

  NearestBorderSearch() = default;
  template <typename Metric, typename Key>
  Answer FindIn(const PixelGrid& grid, std::int32_t r, std::int32_t c);
  template <typename Key>
  std::vector<Key>& KeysOf() {
    if constexpr (sizeof(Key) == sizeof(std::int32_t)) {
      return narrow_;
    } else {
      return wide_;
    }
  }
  template <typename Metric>
  Tile& TileOf(std::int32_t r, std::int32_t c);
  template <typename Metric>
  std::optional<std::size_t> ClusterEnd(std::int64_t limit);
  Answer Replay(const PixelGrid& grid, std::int32_t r, std::int32_t c, std::size_t clusterSize);

  std::uint8_t metric_ = METRIC_CITYBLOCK;
  detail::SearchReach reach_;
  std::unique_ptr<BorderBuckets> buckets_;
  std::int32_t tileRow_ = -1;
  std::optional<BorderPoint> lastNearest_;  // the last gathered tile's p0
  std::vector<Tile> tiles_;
  // Every key fits 32 bits (no side above 32767): the keys per candidate
  // of the current tile go into narrow_, else into wide_.
  bool narrowKeys_ = false;
  // No chain of near ties starts at or below this key.
  std::int64_t separatedUpTo_ = -1;
  std::vector<std::int32_t> narrow_;
  std::vector<std::int64_t> wide_;
  std::vector<Candidate> window_;        // the pixel's nearest candidates, by key
};

}  // namespace ostrelo
