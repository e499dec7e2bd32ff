// Thinning passes on bit planes. See the header for why they mark what the
// plain scans mark.
#include "algorithms/bit_thinning.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrelo {
namespace {

constexpr std::uint64_t kAll = ~std::uint64_t{0};

// Bit j of the result is the neighbour east (west) of bit j: the word's
// bits shifted, the next (previous) word's edge bit brought in.
std::uint64_t EastOf(std::uint64_t word, std::uint64_t next) { return (word >> 1) | (next << 63); }
std::uint64_t WestOf(std::uint64_t word, std::uint64_t previous) { return (word << 1) | (previous >> 63); }

// What 64 cells are, as bits: object, not background, and whether any holds
// a value other than the three.
struct PackedCells {
  std::uint64_t object = 0;
  std::uint64_t nonBackground = 0;
  bool other = false;
};

// Eight cells at a time, as the bytes of one word: the high bit of each byte
// says whether that byte is zero, exactly (no carry crosses a byte), and one
// multiplication gathers the eight high bits into a byte, cell j at bit j.
constexpr std::uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;

std::uint64_t ZeroBytes(std::uint64_t x) { return ~(((x & kLowSeven) + kLowSeven) | x | kLowSeven); }
std::uint64_t GatherHighBits(std::uint64_t highs) { return ((highs >> 7) * 0x0102040810204080ULL) >> 56; }

#if defined(__SSE2__)
// Sixteen cells a comparison: loading the planes of a large picture is
// otherwise a good part of a short run.
PackedCells PackWholeWord(const std::uint8_t* cells) {
  const __m128i object = _mm_setzero_si128();
  const __m128i background = _mm_set1_epi8(static_cast<char>(PIXEL_BACKGROUND));
  const __m128i marked = _mm_set1_epi8(static_cast<char>(PIXEL_MARKED));
  std::uint64_t objects = 0, backgrounds = 0, marks = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 16 * i));
    const auto bits = [&x](__m128i value) {
      return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, value))));
    };
    objects |= bits(object) << (16 * i);
    backgrounds |= bits(background) << (16 * i);
    marks |= bits(marked) << (16 * i);
  }
  return {objects, ~backgrounds, (objects | backgrounds | marks) != kAll};
}
#endif

PackedCells PackCells(const std::uint8_t* cells, std::int32_t count) {
#if defined(__SSE2__)
  if (count == 64) return PackWholeWord(cells);
#endif
  static_assert(std::endian::native == std::endian::little, "cell j is byte j of a word");
  PackedCells packed;
  std::int32_t j = 0;
  std::uint64_t others = 0;
  for (; j + 8 <= count; j += 8) {
    std::uint64_t x;
    std::memcpy(&x, cells + j, sizeof x);
    const std::uint64_t object = ZeroBytes(x);
    const std::uint64_t background = ZeroBytes(~x);
    const std::uint64_t marked = ZeroBytes(x ^ (kEachByte * PIXEL_MARKED));
    others |= ~(object | background | marked) & kHighBits;
    packed.object |= GatherHighBits(object) << j;
    packed.nonBackground |= GatherHighBits(~background & kHighBits) << j;
  }
  for (; j < count; ++j) {
    const std::uint8_t value = cells[j];
    others |= value != PIXEL_OBJECT && value != PIXEL_MARKED && value != PIXEL_BACKGROUND;
    packed.object |= static_cast<std::uint64_t>(value == PIXEL_OBJECT) << j;
    packed.nonBackground |= static_cast<std::uint64_t>(value != PIXEL_BACKGROUND) << j;
  }
  packed.other = others != 0;
  return packed;
}

}  // namespace

BitThinning::BitThinning(PixelGrid& grid, std::span<const PassRule> passes)
    : grid_(grid),
      passes_(passes.begin(), passes.end()),
      words_((grid.cols + 63) / 64),
      everyPass_(static_cast<std::uint8_t>((1U << passes.size()) - 1)) {
  for (const PassRule& pass : passes_) {
    rules_.emplace_back(pass.ring);
    // Neighbours every ring the table allows has as background, or as not.
    std::uint8_t background = 0xFF, nonBackground = 0xFF;
    for (unsigned code = 0; code < 256; ++code) {
      if (!pass.ring[code]) continue;
      background = static_cast<std::uint8_t>(background & ~code);
      nonBackground = static_cast<std::uint8_t>(nonBackground & code);
    }
    // As word masks, so that the test below takes no branch: a neighbour
    // that must be background is read inverted, one that may be anything
    // reads as all ones.
    RingMasks masks{};
    for (std::size_t k = 0; k < 8; ++k) {
      const bool mustBeBackground = (background >> k) & 1U;
      const bool mustBeObject = (nonBackground >> k) & 1U;
      masks.invert[k] = mustBeBackground ? kAll : 0;
      masks.free[k] = mustBeBackground || mustBeObject ? 0 : kAll;
    }
    ringMasks_.push_back(masks);
  }
  const std::size_t words = static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(words_);
  planes_ = LargeArray<std::uint64_t>(2 * words);
  nonBackground_ = planes_.data();
  object_ = planes_.data() + words;
  waitsFor_ = std::make_unique<std::uint8_t[]>(words);
  // Only interior pixels are ever marked: columns 1 to cols-2.
  interiorColumns_.assign(static_cast<std::size_t>(words_), 0);
  for (std::int32_t c = 1; c < grid.cols - 1; ++c) {
    interiorColumns_[static_cast<std::size_t>(c / 64)] |= std::uint64_t{1} << (c % 64);
  }
}

bool BitThinning::Load() {
  for (std::int32_t r = 0; r < grid_.rows; ++r) {
    const std::uint8_t* row = grid_[r];
    for (std::int32_t w = 0; w < words_; ++w) {
      const PackedCells packed = PackCells(row + static_cast<std::ptrdiff_t>(w) * 64, std::min(64, grid_.cols - w * 64));
      // Any value but the three is left to the plain scan.
      if (packed.other) return false;
      const std::size_t index = Index(r, w);
      nonBackground_[index] = packed.nonBackground;
      object_[index] = packed.object;
      if (nonBackground_[index] & ~object_[index]) markedWords_.push_back({r, w});
      const bool interiorRow = r > 0 && r < grid_.rows - 1;
      if (interiorRow && object_[index] != 0) waitsFor_[index] = everyPass_;
    }
  }
  return true;
}

namespace {

// Up to this many pixels of a word are decided one by one, by the table:
// the word-wide rule costs about as much as that.
constexpr int kPixelsDecidedAlone = 4;

// The ring code of pixel `bit` of a word, from the word's eight ring words.
RingCode RingCodeOfBit(const std::uint64_t (&ring)[8], int bit) {
  unsigned code = 0;
  for (unsigned k = 0; k < 8; ++k) code |= static_cast<unsigned>((ring[k] >> bit) & 1U) << k;
  return static_cast<RingCode>(code);
}

// Without a population-count instruction in the baseline instruction set,
// the library call costs more than this.
std::size_t BitsSet(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555ULL;
  bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<std::size_t>((bits * 0x0101010101010101ULL) >> 56);
}

bool FewBits(std::uint64_t bits) {
  for (int i = 0; i < kPixelsDecidedAlone && bits != 0; ++i) bits &= bits - 1;
  return bits == 0;
}

}  // namespace

void BitThinning::RingOf(std::int32_t r, std::int32_t w, std::uint64_t (&ring)[8]) const {
  const auto rowWords = static_cast<std::size_t>(words_);
  const std::size_t index = Index(r, w);
  const bool first = w == 0;
  const bool last = w == words_ - 1;
  // Rows above, at and below: the word, the one before and the one after.
  std::uint64_t plane[3][3];
  for (int dr = 0; dr < 3; ++dr) {
    const std::size_t at = index + static_cast<std::size_t>(dr) * rowWords - rowWords;
    plane[dr][0] = first ? 0 : nonBackground_[at - 1];
    plane[dr][1] = nonBackground_[at];
    plane[dr][2] = last ? 0 : nonBackground_[at + 1];
  }
  ring[0] = plane[0][1];                       // N
  ring[1] = EastOf(plane[0][1], plane[0][2]);  // NE
  ring[2] = EastOf(plane[1][1], plane[1][2]);  // E
  ring[3] = EastOf(plane[2][1], plane[2][2]);  // SE
  ring[4] = plane[2][1];                       // S
  ring[5] = WestOf(plane[2][1], plane[2][0]);  // SW
  ring[6] = WestOf(plane[1][1], plane[1][0]);  // W
  ring[7] = WestOf(plane[0][1], plane[0][0]);  // NW
}

void BitThinning::DecideWord(int pass, std::int32_t r, std::int32_t w) {
  const PassRule& rule = passes_[static_cast<std::size_t>(pass)];
  const auto rowWords = static_cast<std::size_t>(words_);
  const std::size_t index = Index(r, w);
  const bool first = w == 0;
  const bool last = w == words_ - 1;
  std::uint64_t ring[8];
  RingOf(r, w, ring);
  const std::uint64_t centre = CentreOf(index, w);
  std::uint64_t required = kAll;
  if (rule.objectNeighbour) {
    const std::size_t at = index + static_cast<std::size_t>(rule.objectNeighbour->dr) * rowWords;
    const std::uint64_t word = object_[at];
    if (rule.objectNeighbour->dc > 0) required = EastOf(word, last ? 0 : object_[at + 1]);
    else if (rule.objectNeighbour->dc < 0) required = WestOf(word, first ? 0 : object_[at - 1]);
    else required = word;
  }
  // A pixel whose eight neighbours are all object passes only where the
  // table allows that ring.
  const std::uint64_t enclosed = ring[0] & ring[1] & ring[2] & ring[3] & ring[4] & ring[5] & ring[6] & ring[7];
  const std::uint64_t mayMark = centre & required & (rule.ring[0xFF] ? kAll : ~enclosed);
  // The word is decided for this pass, and for every pass that none of its
  // pixels' rings can satisfy: until a sweep nearby, nothing changes that.
  // A word without object can gain none: it waits for nothing.
  std::uint8_t waits = static_cast<std::uint8_t>(waitsFor_[index] & ~(1U << pass));
  for (std::size_t other = 0; other < passes_.size(); ++other) {
    if ((waits >> other) & 1U) {
      const RingMasks& masks = ringMasks_[other];
      std::uint64_t possible = centre;
      for (std::size_t k = 0; k < 8; ++k) possible &= (ring[k] ^ masks.invert[k]) | masks.free[k];
      if (possible == 0) waits = static_cast<std::uint8_t>(waits & ~(1U << other));
    }
  }
  waitsFor_[index] = centre == 0 ? 0 : waits;
  ++wordsDecided_;
  if (mayMark == 0) return;
  if (FewBits(mayMark)) {
    std::uint64_t marked = 0;
    for (std::uint64_t bits = mayMark; bits != 0; bits &= bits - 1) {
      const int j = std::countr_zero(bits);
      if (rule.ring[RingCodeOfBit(ring, j)]) marked |= std::uint64_t{1} << j;
    }
    if (marked != 0) hits_.push_back({r, w, marked});
    return;
  }
  for (std::size_t k = 0; k < 8; ++k) batchRing_[k][batchSize_] = ring[k];
  batchMayMark_[batchSize_] = mayMark;
  batchHit_[batchSize_] = hits_.size();
  hits_.push_back({r, w, 0});
  if (++batchSize_ == RingRule::kBatch) DecideBatch(pass);
}

void BitThinning::DecideBatch(int pass) {
  if (batchSize_ == 0) return;
  RingRule::Words result{};
  rules_[static_cast<std::size_t>(pass)].Evaluate(batchRing_, result, batchSize_);
  for (std::size_t i = 0; i < batchSize_; ++i) hits_[batchHit_[i]].bits = result[i] & batchMayMark_[i];
  batchSize_ = 0;
}

void BitThinning::ApplyHits(MarkList& marks) {
  // Room for the marks exactly: grown by doubling, a texture's first pass
  // would hold up to twice the room it needs, at 8 bytes a mark.
  std::size_t count = 0;
  for (const Hit& hit : hits_) count += BitsSet(hit.bits);
  MakeRoomForMarks(marks, count);
  for (const Hit& hit : hits_) {
    if (hit.bits == 0) continue;
    const std::size_t index = Index(hit.r, hit.w);
    // Cells marked and not yet swept are those not background and not object.
    if ((nonBackground_[index] & ~object_[index]) == 0) markedWords_.push_back({hit.r, hit.w});
    object_[index] &= ~hit.bits;
    std::uint8_t* row = grid_[hit.r];
    for (std::uint64_t bits = hit.bits; bits != 0; bits &= bits - 1) {
      const std::int32_t c = hit.w * 64 + std::countr_zero(bits);
      row[c] = PIXEL_MARKED;
      marks.push_back({hit.r, c});
    }
  }
  marksSinceSweep_ += static_cast<std::int64_t>(marks.size());
}

void BitThinning::ForEachWaitingWord(const WaitingWordVisitor& visit) const {
  std::array<WordAt, RingRule::kBatch> batch;
  std::size_t size = 0;
  // The rules are evaluated word-wide, a batch at a time, as a pass does.
  const auto decideBatch = [&] {
    std::array<RingRule::Words, 8> ring{};
    for (std::size_t i = 0; i < size; ++i) {
      std::uint64_t words[8];
      RingOf(batch[i].r, batch[i].w, words);
      for (std::size_t k = 0; k < 8; ++k) ring[k][i] = words[k];
    }
    std::array<RingRule::Words, 8> allowed{};
    for (std::size_t pass = 0; pass < passes_.size(); ++pass) rules_[pass].Evaluate(ring, allowed[pass], size);
    for (std::size_t i = 0; i < size; ++i) {
      const std::size_t index = Index(batch[i].r, batch[i].w);
      const std::uint64_t centre = CentreOf(index, batch[i].w);
      std::array<std::uint64_t, 8> byPass{};
      for (std::size_t pass = 0; pass < passes_.size(); ++pass) {
        if ((waitsFor_[index] >> pass) & 1U) byPass[pass] = allowed[pass][i] & centre;
      }
      visit(batch[i].r, batch[i].w * 64, byPass);
    }
    size = 0;
  };
  for (std::int32_t r = 1; r < grid_.rows - 1; ++r) {
    for (std::int32_t w = 0; w < words_; ++w) {
      const std::size_t index = Index(r, w);
      if (waitsFor_[index] == 0 || CentreOf(index, w) == 0) continue;
      batch[size++] = {r, w};
      if (size == RingRule::kBatch) decideBatch();
    }
  }
  decideBatch();
}

std::size_t BitThinning::ObjectCount() const {
  std::size_t count = 0;
  const std::size_t words = static_cast<std::size_t>(grid_.rows) * static_cast<std::size_t>(words_);
  for (std::size_t i = 0; i < words; ++i) count += BitsSet(object_[i]);
  return count;
}

void BitThinning::Touch(std::int32_t r, std::int32_t w, std::uint64_t swept) {
  for (std::int32_t near = std::max(1, r - 1); near <= std::min(grid_.rows - 2, r + 1); ++near) {
    std::uint8_t* waits = &waitsFor_[Index(near, 0)];
    waits[w] = everyPass_;
    // A swept cell at a word's edge is a neighbour of the next word's edge.
    if ((swept & 1) && w > 0) waits[w - 1] = everyPass_;
    if ((swept >> 63) && w + 1 < words_) waits[w + 1] = everyPass_;
  }
}

void BitThinning::LetGoOfPassLists() {
  hits_ = LargeVector<Hit>();
  markedWords_ = std::vector<WordAt>();
}

std::int64_t BitThinning::Sweep() {
  std::int64_t swept = 0;
  for (const WordAt word : markedWords_) {
    const std::size_t index = Index(word.r, word.w);
    const std::uint64_t marked = nonBackground_[index] & ~object_[index];
    nonBackground_[index] &= ~marked;
    std::uint8_t* row = grid_[word.r];
    for (std::uint64_t bits = marked; bits != 0; bits &= bits - 1) {
      row[word.w * 64 + std::countr_zero(bits)] = PIXEL_BACKGROUND;
      ++swept;
    }
    Touch(word.r, word.w, marked);
  }
  markedWords_.clear();
  LetGoOfRoomBeyond(hits_, hits_.size());
  marksPerWord_ = wordsDecided_ == 0 ? 0 : static_cast<double>(marksSinceSweep_) / static_cast<double>(wordsDecided_);
  wordsDecided_ = 0;
  marksSinceSweep_ = 0;
  return swept;
}

}  // namespace ostrelo
