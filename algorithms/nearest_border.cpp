// Nearest border pixels found without walking the whole border list, with
// exactly the walk's answer.
//
// Why only a few border pixels matter. The walk keeps a float `nearest` and
// a count; a distance d within 0.01 of nearest is a tie, a smaller one
// becomes the new nearest (rounded to float) with count 1, any other changes
// nothing. Split the border pixels of one pixel at a gap: every pixel of the
// near part N lies at distance <= a, every other at >= b, where
// b - a >= 0.01 + 2^-22 b. Then the walk over the whole list and the walk over
// N alone, in list order, end in the same state:
//   - Before the first pixel of N, nearest is the start value rows x cols
//     (above every distance by more than 1) or the float of a distance >= b,
//     so at least b (1 - 2^-24), a float being within 2^-24 of its double. The
//     first pixel of N lies more than 0.01 below it: it becomes nearest with
//     count 1 in both walks, whatever came before.
//   - From then on nearest is the float of a distance <= a, at most
//     a (1 + 2^-24), and every pixel outside N lies more than 0.01 above it:
//     neither tie nor lower, it changes nothing. Pixels of N meet the same
//     state in both walks.
// So it is enough to find every border pixel up to the first such gap above
// the true minimum and replay them in list order. That gap can lie far above
// the minimum: a chain of near ties, each within 0.01 of the next, carries
// the answer past any fixed margin. No margin is assumed: a window holds
// every border pixel whose key is <= limit, so no distance lies strictly
// between its last one and the distance of key limit + 1, and the window
// widens until a gap is confirmed inside it (narrow, then the tile's reach,
// then the whole border).
//
// Keys. Distances are ordered by a whole number per metric: dr + dc,
// max(dr, dc), dr^2 + dc^2. The distance of key k is the walk's own double
// (k, k, sqrt(k)), so the gap tests and the replay use the very values the
// walk compares; distinct keys give distinct distances.
//
// Tiles. Pixels are answered from the candidates of their 8 x 8 tile: the
// border pixels whose key from the tile's box is at most `completeKey`. With
// p0 the nearest border pixel of the tile's centre, every pixel of the tile
// has a border pixel (p0) within the largest key from a tile corner to p0
// (the metrics are convex, so the farthest point of a box is a corner), and
// completeKey is at least that. The key from a pixel of the tile is never
// below the key from the tile's box (each axis gap is no larger), so for
// every pixel the tile holds every border pixel up to completeKey, its
// nearest among them.
#include "algorithms/nearest_border.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace ostrelo {
namespace {

constexpr std::int64_t kNoKey = std::numeric_limits<std::int64_t>::max();
// Keys never grow past this while a window widens. Every key between cells
// lies below: with three or more rows and columns and rows x cols within 32
// bits, no side exceeds 7.2e8, so dr^2 + dc^2 stays under 1.04e18.
constexpr std::int64_t kKeyCeiling = kNoKey / 8;
constexpr int kTileShift = 3;
constexpr std::int32_t kNarrowSide = 32767;
constexpr std::size_t kScanBlock = 16;

// A float is within this fraction of the double it was rounded from (2^-24);
// the gap test asks for four times that, covering both sides of the gap and
// the rounding of the test itself.
constexpr double kFloatRounding = 0x1p-22;

// Nothing at distance >= b can change a walk whose nearest is the float of
// a distance <= a, nor keep one at >= b from being replaced (see the top).
bool GapSeparates(double a, double b) { return b - a >= kTieTolerance + kFloatRounding * b; }

// The second window's reach beyond the nearest distance: room for a chain of
// some twenty near ties, which at large Euclidean distances are common.
constexpr double kChainReach = 0.25;

// The largest whole key at or below `key`, kept below the ceiling.
std::int64_t KeyFloor(double key) {
  return key >= static_cast<double>(kKeyCeiling) ? kKeyCeiling : static_cast<std::int64_t>(std::floor(key));
}

struct CityBlock {
  static constexpr int kId = METRIC_CITYBLOCK;
  template <typename K>
  static K Key(K dr, K dc) { return dr + dc; }
  static double Distance(std::int64_t key) { return static_cast<double>(key); }
  static std::int64_t KeyWithin(double distance) { return KeyFloor(distance); }
};

struct Chessboard {
  static constexpr int kId = METRIC_CHESSBOARD;
  template <typename K>
  static K Key(K dr, K dc) { return std::max(dr, dc); }
  static double Distance(std::int64_t key) { return static_cast<double>(key); }
  static std::int64_t KeyWithin(double distance) { return KeyFloor(distance); }
};

struct Euclidean {
  static constexpr int kId = METRIC_EUCLIDEAN;
  template <typename K>
  static K Key(K dr, K dc) { return dr * dr + dc * dc; }
  static double Distance(std::int64_t key) { return std::sqrt(static_cast<double>(key)); }
  static std::int64_t KeyWithin(double distance) { return KeyFloor(distance * distance); }
};

// The largest key whose next key lies a confirmed gap away, as every key
// below it does: the gap between neighbouring keys only narrows, and the
// float rounding only grows, as keys grow.
template <typename Metric>
std::int64_t SeparatedUpTo() {
  std::int64_t low = 0;  // separated from key 1 under every metric
  std::int64_t high = kKeyCeiling;
  while (low < high) {
    const std::int64_t middle = low + (high - low + 1) / 2;
    if (GapSeparates(Metric::Distance(middle), Metric::Distance(middle + 1))) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

// A function built twice, for AVX2 and for any x86-64, the one to run chosen
// when the program loads. Not under the thread sanitizer, whose runtime is
// not ready when that choice is made; not where the compiler cannot.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OSTRELO_NO_VECTOR_CLONES
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define OSTRELO_NO_VECTOR_CLONES
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__EMSCRIPTEN__) && \
    !defined(OSTRELO_NO_VECTOR_CLONES)
#define OSTRELO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define OSTRELO_VECTOR_CLONES
#endif

// Each candidate's key from (r, c), and the smallest.
template <typename Metric, typename Key>
Key KeysAndNearest(const std::int32_t* rows, const std::int32_t* cols, std::size_t n, std::int32_t r,
                   std::int32_t c, Key* keys) {
  Key nearest = std::numeric_limits<Key>::max();
  for (std::size_t i = 0; i < n; ++i) {
    const Key dr = static_cast<Key>(rows[i] > r ? rows[i] - r : r - rows[i]);
    const Key dc = static_cast<Key>(cols[i] > c ? cols[i] - c : c - cols[i]);
    const Key key = Metric::Key(dr, dc);
    keys[i] = key;
    nearest = std::min(nearest, key);
  }
  return nearest;
}

// The loop above in 32 bits, also built for processors with wider vectors.
OSTRELO_VECTOR_CLONES
std::int32_t NarrowKeys(int metric, const std::int32_t* rows, const std::int32_t* cols, std::size_t n,
                        std::int32_t r, std::int32_t c, std::int32_t* keys) {
  switch (metric) {
    case METRIC_CITYBLOCK: return KeysAndNearest<CityBlock, std::int32_t>(rows, cols, n, r, c, keys);
    case METRIC_CHESSBOARD: return KeysAndNearest<Chessboard, std::int32_t>(rows, cols, n, r, c, keys);
    default: return KeysAndNearest<Euclidean, std::int32_t>(rows, cols, n, r, c, keys);
  }
}

// How many of the keys equal `key`; counted in 32 bits (a tile never holds
// 2^31 candidates), so that the vector code needs no widening.
OSTRELO_VECTOR_CLONES
std::int64_t NarrowTies(const std::int32_t* keys, std::size_t n, std::int32_t key) {
  std::uint32_t ties = 0;
  for (std::size_t i = 0; i < n; ++i) ties += keys[i] == key ? 1U : 0U;
  return ties;
}

// Rows top..bottom and columns left..right, inclusive.
struct Box {
  std::int32_t top, bottom, left, right;
};

// How far apart two ranges lie along one axis; 0 when they meet.
std::int64_t AxisGap(std::int32_t lo1, std::int32_t hi1, std::int32_t lo2, std::int32_t hi2) {
  return std::max<std::int64_t>({0, std::int64_t{lo1} - hi2, std::int64_t{lo2} - hi1});
}

template <typename Metric>
std::int64_t KeyBetween(const Box& a, const Box& b) {
  return Metric::Key(AxisGap(a.top, a.bottom, b.top, b.bottom), AxisGap(a.left, a.right, b.left, b.right));
}

template <typename Metric>
std::int64_t KeyBetween(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  return Metric::Key(std::int64_t{std::llabs(std::int64_t{r1} - r2)}, std::int64_t{std::llabs(std::int64_t{c1} - c2)});
}

}  // namespace

// Each 8 x 8 bucket keeps its border pixels as one byte each (row and column
// within the bucket), in scan order; level l of the pyramid counts the
// pixels of 2^l x 2^l buckets, up to one node over the whole grid. A search
// descends only into nodes that hold pixels and lie within its reach.
class BorderBuckets {
 public:
  static constexpr int kShift = 3;

  // `forEach(visit)` calls visit(row, col) for every border pixel in scan
  // order; it is called twice.
  template <typename ForEach>
  BorderBuckets(std::int32_t rows, std::int32_t cols, ForEach forEach) : rows_(rows), cols_(cols) {
    std::int32_t levelRows = BucketsAlong(rows);
    std::int32_t levelCols = BucketsAlong(cols);
    counts_.push_back(Level{levelRows, levelCols, std::vector<std::uint32_t>(Cells(levelRows, levelCols))});
    std::size_t total = 0;
    forEach([&](std::int32_t row, std::int32_t col) {
      ++counts_[0].At(row >> kShift, col >> kShift);
      ++total;
    });
    first_.assign(counts_[0].counts.size() + 1, 0);
    for (std::size_t b = 0; b < counts_[0].counts.size(); ++b) first_[b + 1] = first_[b] + counts_[0].counts[b];
    offsets_.resize(total);
    listed_.resize(counts_[0].counts.size());
    listedTwice_.resize(counts_[0].counts.size());
    std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
    forEach([&](std::int32_t row, std::int32_t col) {
      const std::size_t bucket = counts_[0].Index(row >> kShift, col >> kShift);
      const auto offset = static_cast<std::uint8_t>(((row & 7) << kShift) | (col & 7));
      offsets_[next[bucket]++] = offset;
      const std::uint64_t bit = std::uint64_t{1} << offset;
      if ((listed_[bucket] & bit) != 0) listedTwice_[bucket] = 1;
      listed_[bucket] |= bit;
    });
    while (levelRows > 1 || levelCols > 1) {
      const Level& below = counts_.back();
      levelRows = (levelRows + 1) / 2;
      levelCols = (levelCols + 1) / 2;
      Level level{levelRows, levelCols, std::vector<std::uint32_t>(Cells(levelRows, levelCols))};
      for (std::int32_t i = 0; i < below.rows; ++i) {
        for (std::int32_t j = 0; j < below.cols; ++j) level.At(i / 2, j / 2) += below.At(i, j);
      }
      counts_.push_back(std::move(level));
    }
  }

  bool Empty() const { return offsets_.empty(); }

  // How many times (r, c) itself is listed. Asked of every pixel: a bit per
  // cell answers it, and the bucket is read only when it lists a cell twice.
  std::int64_t CopiesOf(std::int32_t r, std::int32_t c) const {
    const std::size_t bucket = counts_[0].Index(r >> kShift, c >> kShift);
    const std::uint64_t listed = listed_[bucket];
    if (((listed >> (((r & 7) << kShift) | (c & 7))) & 1U) == 0) return 0;
    if (!listedTwice_[bucket]) return 1;
    std::int64_t copies = 0;
    ForEachInBucket(r >> kShift, c >> kShift, [&](std::int32_t row, std::int32_t col) {
      if (row == r && col == c) ++copies;
    });
    return copies;
  }

  // Calls visit(row, col, key) for every border pixel whose key from `box`
  // is at most maxKey.
  template <typename Metric, typename Visit>
  void ForEachWithin(const Box& box, std::int64_t maxKey, Visit visit) const {
    Within<Metric>(Top(), 0, 0, box, maxKey, visit);
  }

  // The border pixel nearest to (r, c), if any lies below `key`, which then
  // becomes its key.
  template <typename Metric>
  std::optional<BorderPoint> NearestTo(std::int32_t r, std::int32_t c, std::int64_t& key) const {
    std::optional<BorderPoint> best;
    Nearest<Metric>(Top(), 0, 0, Box{r, r, c, c}, key, best);
    return best;
  }

 private:
  struct Level {
    std::int32_t rows, cols;
    std::vector<std::uint32_t> counts;
    std::size_t Index(std::int32_t i, std::int32_t j) const {
      return static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(j);
    }
    std::uint32_t& At(std::int32_t i, std::int32_t j) { return counts[Index(i, j)]; }
    std::uint32_t At(std::int32_t i, std::int32_t j) const { return counts[Index(i, j)]; }
  };

  // In 64 bits: pixels + 7 overflows 32 bits for a side near the largest int.
  static std::int32_t BucketsAlong(std::int32_t pixels) {
    return static_cast<std::int32_t>(std::max<std::int64_t>((std::int64_t{pixels} + 7) >> kShift, 1));
  }
  static std::size_t Cells(std::int32_t rows, std::int32_t cols) {
    return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  }
  int Top() const { return static_cast<int>(counts_.size()) - 1; }

  Box NodeBox(int level, std::int32_t i, std::int32_t j) const {
    const int shift = level + kShift;
    const std::int64_t top = std::int64_t{i} << shift;
    const std::int64_t left = std::int64_t{j} << shift;
    return Box{static_cast<std::int32_t>(top),
               static_cast<std::int32_t>(std::min<std::int64_t>(top + (std::int64_t{1} << shift) - 1, rows_ - 1)),
               static_cast<std::int32_t>(left),
               static_cast<std::int32_t>(std::min<std::int64_t>(left + (std::int64_t{1} << shift) - 1, cols_ - 1))};
  }

  template <typename Visit>
  void ForEachInBucket(std::int32_t i, std::int32_t j, Visit visit) const {
    const std::size_t bucket = counts_[0].Index(i, j);
    for (std::uint32_t k = first_[bucket]; k < first_[bucket + 1]; ++k) {
      visit((i << kShift) + (offsets_[k] >> kShift), (j << kShift) + (offsets_[k] & 7));
    }
  }

  template <typename Visit>
  void ForEachChild(int level, std::int32_t i, std::int32_t j, Visit visit) const {
    const Level& below = counts_[static_cast<std::size_t>(level) - 1];
    for (std::int32_t ci = 2 * i; ci <= std::min(2 * i + 1, below.rows - 1); ++ci) {
      for (std::int32_t cj = 2 * j; cj <= std::min(2 * j + 1, below.cols - 1); ++cj) visit(ci, cj);
    }
  }

  template <typename Metric, typename Visit>
  void Within(int level, std::int32_t i, std::int32_t j, const Box& box, std::int64_t maxKey, Visit& visit) const {
    if (counts_[static_cast<std::size_t>(level)].At(i, j) == 0) return;
    if (KeyBetween<Metric>(NodeBox(level, i, j), box) > maxKey) return;
    if (level == 0) {
      ForEachInBucket(i, j, [&](std::int32_t row, std::int32_t col) {
        const std::int64_t key = KeyBetween<Metric>(Box{row, row, col, col}, box);
        if (key <= maxKey) visit(row, col, key);
      });
      return;
    }
    ForEachChild(level, i, j, [&](std::int32_t ci, std::int32_t cj) { Within<Metric>(level - 1, ci, cj, box, maxKey, visit); });
  }

  // Branch and bound, nearer children first.
  template <typename Metric>
  void Nearest(int level, std::int32_t i, std::int32_t j, const Box& at, std::int64_t& key,
               std::optional<BorderPoint>& best) const {
    if (level == 0) {
      ForEachInBucket(i, j, [&](std::int32_t row, std::int32_t col) {
        const std::int64_t k = KeyBetween<Metric>(row, col, at.top, at.left);
        if (k < key) {
          key = k;
          best = BorderPoint{row, col};
        }
      });
      return;
    }
    std::array<std::pair<std::int64_t, std::pair<std::int32_t, std::int32_t>>, 4> children;
    std::size_t n = 0;
    ForEachChild(level, i, j, [&](std::int32_t ci, std::int32_t cj) {
      if (counts_[static_cast<std::size_t>(level) - 1].At(ci, cj) == 0) return;
      children[n++] = {KeyBetween<Metric>(NodeBox(level - 1, ci, cj), at), {ci, cj}};
    });
    for (std::size_t k = 1; k < n; ++k) {  // at most four: insertion
      for (std::size_t m = k; m > 0 && children[m].first < children[m - 1].first; --m) std::swap(children[m], children[m - 1]);
    }
    for (std::size_t k = 0; k < n && children[k].first < key; ++k) {
      Nearest<Metric>(level - 1, children[k].second.first, children[k].second.second, at, key, best);
    }
  }

  std::int32_t rows_, cols_;
  std::vector<Level> counts_;         // level 0: the buckets
  std::vector<std::uint32_t> first_;  // each bucket's first entry in offsets_, and one past the last
  std::vector<std::uint8_t> offsets_;
  std::vector<std::uint64_t> listed_;      // per bucket, a bit per cell listed
  std::vector<std::uint8_t> listedTwice_;  // per bucket, whether it lists a cell more than once
};

std::optional<NearestBorderSearch> NearestBorderSearch::Create(std::int32_t rows, std::int32_t cols,
                                                               const BorderList& border, std::uint8_t metric) {
  return detail::CreateSearch(rows, cols, border, metric, {});
}

std::optional<NearestBorderSearch> detail::CreateSearch(std::int32_t rows, std::int32_t cols,
                                                        const BorderList& border, std::uint8_t metric,
                                                        SearchReach reach) {
  return NearestBorderSearch::WithBuckets(rows, cols, metric, reach, [&] {
    return std::make_unique<BorderBuckets>(rows, cols, [&border](const auto& visit) {
      for (const BorderPoint& p : border) visit(p.row, p.col);
    });
  });
}

std::optional<NearestBorderSearch> NearestBorderSearch::CreateFromRows(
    std::int32_t rows, std::int32_t cols, const std::function<void(const BorderRows&)>& forEachRow,
    std::uint8_t metric) {
  return WithBuckets(rows, cols, metric, {}, [&] {
    return std::make_unique<BorderBuckets>(rows, cols, [&](const auto& visit) {
      forEachRow([&](std::int32_t r, const std::uint8_t* flags) {
        for (std::int32_t c = 0; c < cols; ++c) {
          if (flags[c] != 0) visit(r, c);
        }
      });
    });
  });
}

std::optional<NearestBorderSearch> NearestBorderSearch::WithBuckets(
    std::int32_t rows, std::int32_t cols, std::uint8_t metric, detail::SearchReach reach,
    const std::function<std::unique_ptr<BorderBuckets>()>& make) {
  if (rows < 0 || cols < 0 || std::int64_t{rows} * cols > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  try {
    NearestBorderSearch search;
    search.metric_ = metric;
    search.reach_ = reach;
    // The largest key, dr^2 + dc^2 with both at 32766, stays below 2^31.
    search.narrowKeys_ = rows <= kNarrowSide && cols <= kNarrowSide;
    switch (metric) {
      case METRIC_CITYBLOCK: search.separatedUpTo_ = SeparatedUpTo<CityBlock>(); break;
      case METRIC_CHESSBOARD: search.separatedUpTo_ = SeparatedUpTo<Chessboard>(); break;
      default: search.separatedUpTo_ = SeparatedUpTo<Euclidean>(); break;
    }
    search.buckets_ = make();
    search.tiles_.resize(static_cast<std::size_t>((cols >> kTileShift) + 1));
    return search;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

NearestBorderSearch::NearestBorderSearch(NearestBorderSearch&&) noexcept = default;
NearestBorderSearch& NearestBorderSearch::operator=(NearestBorderSearch&&) noexcept = default;
NearestBorderSearch::~NearestBorderSearch() = default;

float NearestBorderSearch::Nearest(const PixelGrid& grid, PixelGrid& counts, std::int32_t r, std::int32_t c) {
  const Answer answer = Find(grid, r, c);
  StoreNearestCount(counts, r, c, answer.count, metric_);
  return answer.nearest;
}

NearestBorderSearch::Answer NearestBorderSearch::Find(const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  // A border pixel is its own nearest, and nothing else ties with it: every
  // other cell lies at least 1 away. The walk ends on distance 0 and one
  // count per copy of it in the list. Where most object pixels are border
  // pixels (noise), this spares the search nearly all its work.
  if (const std::int64_t copies = buckets_->CopiesOf(r, c)) return {0.0f, copies};
  if (narrowKeys_) {
    switch (metric_) {
      case METRIC_CITYBLOCK: return FindIn<CityBlock, std::int32_t>(grid, r, c);
      case METRIC_CHESSBOARD: return FindIn<Chessboard, std::int32_t>(grid, r, c);
      default: return FindIn<Euclidean, std::int32_t>(grid, r, c);
    }
  }
  switch (metric_) {
    case METRIC_CITYBLOCK: return FindIn<CityBlock, std::int64_t>(grid, r, c);
    case METRIC_CHESSBOARD: return FindIn<Chessboard, std::int64_t>(grid, r, c);
    default: return FindIn<Euclidean, std::int64_t>(grid, r, c);
  }
}

template <typename Metric>
NearestBorderSearch::Tile& NearestBorderSearch::TileOf(std::int32_t r, std::int32_t c) {
  const std::int32_t tileRow = r >> kTileShift;
  if (tileRow != tileRow_) {
    for (Tile& tile : tiles_) tile.gathered = false;
    tileRow_ = tileRow;
  }
  Tile& tile = tiles_[static_cast<std::size_t>(c >> kTileShift)];
  if (tile.gathered) return tile;
  tile.gathered = true;
  tile.rows.clear();
  tile.cols.clear();
  tile.completeKey = kNoKey;
  if (buckets_->Empty()) return tile;

  const std::int32_t top = tileRow << kTileShift;
  const std::int32_t left = (c >> kTileShift) << kTileShift;
  const Box box{top, top + (1 << kTileShift) - 1, left, left + (1 << kTileShift) - 1};
  // The previous tile's nearest bounds the search from the start (any border
  // pixel would do for p0 below; the nearest keeps the reach small).
  const std::int32_t centreRow = (box.top + box.bottom) / 2;
  const std::int32_t centreCol = (box.left + box.right) / 2;
  std::int64_t centreKey = kNoKey;
  if (lastNearest_) centreKey = KeyBetween<Metric>(centreRow, centreCol, lastNearest_->row, lastNearest_->col) + 1;
  // The bound is one above the previous nearest's own key, so a pixel is found.
  if (const std::optional<BorderPoint> found = buckets_->NearestTo<Metric>(centreRow, centreCol, centreKey)) {
    lastNearest_ = found;
  }
  const BorderPoint p0 = *lastNearest_;
  std::int64_t farthest = 0;
  for (const std::int32_t row : {box.top, box.bottom}) {
    for (const std::int32_t col : {box.left, box.right}) {
      farthest = std::max(farthest, KeyBetween<Metric>(row, col, p0.row, p0.col));
    }
  }
  tile.completeKey = std::max(farthest, Metric::KeyWithin(Metric::Distance(farthest) + reach_.tile));
  buckets_->ForEachWithin<Metric>(box, tile.completeKey, [&](std::int32_t row, std::int32_t col, std::int64_t) {
    tile.rows.push_back(row);
    tile.cols.push_back(col);
  });
  return tile;
}

template <typename Metric, typename Key>
NearestBorderSearch::Answer NearestBorderSearch::FindIn(const PixelGrid& grid, std::int32_t r, std::int32_t c) {
  window_.clear();
  const Tile& tile = TileOf<Metric>(r, c);
  const std::size_t n = tile.rows.size();
  if (n == 0) return Replay(grid, r, c, 0);

  // The tile's candidates are most of a run's work: a plain loop over
  // separate arrays, in 32 bits where every key fits, which the compiler
  // turns into vector code.
  std::vector<Key>& keys = KeysOf<Key>();
  keys.resize(n);
  Key* const keyOut = keys.data();
  const std::int32_t* const rows = tile.rows.data();
  const std::int32_t* const cols = tile.cols.data();
  Key nearestOf = std::numeric_limits<Key>::max();
  if constexpr (std::is_same_v<Key, std::int32_t>) {
    nearestOf = NarrowKeys(Metric::kId, rows, cols, n, r, c, keyOut);
  } else {
    nearestOf = KeysAndNearest<Metric, Key>(rows, cols, n, r, c, keyOut);
  }
  const std::int64_t nearestKey = nearestOf;
  // Up to a key where the next one is always a confirmed gap away (every key
  // for city-block and chessboard on any real picture, distances below about
  // 50 for Euclidean), the cluster is exactly the candidates at the smallest
  // key, in any order: the walk ends on that distance, once per candidate.
  if (nearestKey <= separatedUpTo_) {
    std::int64_t ties = 0;
    if constexpr (std::is_same_v<Key, std::int32_t>) {
      ties = NarrowTies(keyOut, n, nearestOf);
    } else {
      for (std::size_t i = 0; i < n; ++i) ties += keyOut[i] == nearestOf ? 1 : 0;
    }
    return {static_cast<float>(Metric::Distance(nearestKey)), ties};
  }
  // A narrow window settles a lone nearest pixel or a short chain; a longer
  // chain takes a wider one, and at last the tile's whole reach. Every
  // window but the last is small, so sorting it costs little.
  const double nearest = Metric::Distance(nearestKey);
  const auto within = [&](double beyond) {
    return std::clamp(Metric::KeyWithin(nearest + beyond), nearestKey, tile.completeKey);
  };
  std::int64_t tried = kNoKey;
  for (const std::int64_t limit : {within(reach_.pixel), within(kChainReach), tile.completeKey}) {
    if (limit == tried) continue;
    tried = limit;
    window_.clear();
    // A window holds few of the tile's candidates: blocks without one are
    // passed over by a test the compiler makes in vector code.
    const auto bound = static_cast<Key>(std::min<std::int64_t>(limit, std::numeric_limits<Key>::max()));
    std::size_t i = 0;
    for (; i + kScanBlock <= n; i += kScanBlock) {
      bool any = false;
      for (std::size_t j = 0; j < kScanBlock; ++j) any |= keyOut[i + j] <= bound;
      if (!any) continue;
      for (std::size_t j = i; j < i + kScanBlock; ++j) {
        if (keyOut[j] <= bound) window_.push_back({keyOut[j], rows[j], cols[j]});
      }
    }
    for (; i < n; ++i) {
      if (keyOut[i] <= bound) window_.push_back({keyOut[i], rows[i], cols[i]});
    }
    if (const auto end = ClusterEnd<Metric>(limit)) return Replay(grid, r, c, *end);
  }
  // A chain longer than the tile reaches: ask the whole border, wider and wider.
  for (std::int64_t limit = tile.completeKey;;) {
    limit = std::max(limit + 1, Metric::KeyWithin(2 * Metric::Distance(limit) + 1));
    window_.clear();
    buckets_->ForEachWithin<Metric>(Box{r, r, c, c}, limit, [&](std::int32_t row, std::int32_t col, std::int64_t key) {
      window_.push_back({key, row, col});
    });
    if (const auto end = ClusterEnd<Metric>(limit)) return Replay(grid, r, c, *end);
  }
}

// How many of the window's candidates, nearest first, lie below the first
// confirmed gap; none when the gap may lie beyond the window.
template <typename Metric>
std::optional<std::size_t> NearestBorderSearch::ClusterEnd(std::int64_t limit) {
  const auto byKey = [](const Candidate& a, const Candidate& b) { return a.key < b.key; };
  // A window of equal keys, the common case of a crowd of ties, is in order already.
  if (std::adjacent_find(window_.begin(), window_.end(), [](const Candidate& a, const Candidate& b) {
        return a.key != b.key;
      }) != window_.end()) {
    std::sort(window_.begin(), window_.end(), byKey);
  }
  for (std::size_t j = 0; j + 1 < window_.size(); ++j) {
    if (window_[j].key == window_[j + 1].key) continue;
    if (GapSeparates(Metric::Distance(window_[j].key), Metric::Distance(window_[j + 1].key))) return j + 1;
  }
  // Nothing outside the window lies nearer than key limit + 1.
  if (limit < kKeyCeiling && !GapSeparates(Metric::Distance(window_.back().key), Metric::Distance(limit + 1))) {
    return std::nullopt;
  }
  return window_.size();
}

// The walk over the first `clusterSize` candidates in list order: scan order
// walked from the back.
NearestBorderSearch::Answer NearestBorderSearch::Replay(const PixelGrid& grid, std::int32_t r, std::int32_t c,
                                                        std::size_t clusterSize) {
  const auto end = window_.begin() + static_cast<std::ptrdiff_t>(clusterSize);
  // Equal distances are the same step of the walk in any order; only a
  // cluster of several distances needs the list's order.
  if (clusterSize > 1 && window_.front().key != window_[clusterSize - 1].key) {
    std::sort(window_.begin(), end, [](const Candidate& a, const Candidate& b) {
      return std::pair(a.row, a.col) > std::pair(b.row, b.col);
    });
  }
  NearestSoFar walk(grid);
  for (auto candidate = window_.begin(); candidate != end; ++candidate) {
    walk.Visit(MetricDistance(candidate->row, candidate->col, r, c, metric_));
  }
  return {walk.Nearest(), walk.Count()};
}

}  // namespace ostrelo
