// Thinning passes decided 64 pixels at a time, on a copy of the grid that
// keeps one bit per pixel.
//
// Why a pass here marks exactly what a scan of every interior pixel marks,
// on a grid of 0, 50 and 255:
// - A pass of a parallel thinning decides every pixel on the grid as it
//   stood when the pass began (each method makes sure a mark changes no later
//   outcome of its pass). So all pixels of a pass may be decided together,
//   from two bit planes: "not background" and "object" (exactly 0). Marks
//   are the cells in the first and not the second.
// - The rule of a pass is its ring table, evaluated word-wide (RingRule),
//   over the eight neighbours read as "background or not"; the centre must be
//   object; a pass may ask one neighbour to be object exactly as well (a
//   Stentiford template's object cell).
// - A word's pixels fail pass k again until a cell of their 3x3
//   neighbourhoods is swept: a mark can only spoil a test (it leaves "not
//   background" as it was and turns "object" false). So each word waits, as
//   a pixel of the frontier does, for the passes it has not yet been decided
//   by since the last sweep near it, and a pass looks only at those words:
//   a silhouette costs its changing edge, a texture its words.
// - The marks of a pass are listed row by row, left to right.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "algorithms/pixel_grid.h"
#include "algorithms/ring_rule.h"
#include "algorithms/worker_context.h"

namespace ostrelo {

class BitThinning {
 public:
  // A neighbour, one step away, that the pass asks to be object exactly.
  struct ObjectNeighbour {
    int dr;
    int dc;
  };
  struct PassRule {
    RingTable ring;
    std::optional<ObjectNeighbour> objectNeighbour;
  };

  // Null when the grid holds a value other than 0, 50 and 255, or memory
  // runs out: such grids are scanned plainly. Null too once `stopped`
  // answers yes, the grid untouched. 1 to 8 passes.
  template <class Stopped>
  static std::unique_ptr<BitThinning> For(PixelGrid& grid, std::span<const PassRule> passes, Stopped stopped);

  // Marks (50) every pixel that pass `pass` marks, and lists them in
  // `marks`, row by row. False, with the grid untouched, when `stopped`
  // answered yes before the pass was decided: the object is then spent.
  template <class Stopped>
  bool MarkPass(int pass, MarkList& marks, Stopped stopped);

  // Turns every mark into background (the grid's own first marks too,
  // wherever they lie) and returns how many there were.
  std::int64_t Sweep();

  // Object pixels on the planes.
  std::size_t ObjectCount() const;
  // visit(row, column of bit 0, byPass) for each interior word that waits
  // for some pass, row by row, left to right: byPass[k] holds the word's
  // interior object pixels whose rings the table of pass k allows, if the
  // word waits for pass k, and none if not. Every other object pixel has
  // failed each pass its word no longer waits for, and nothing near it has
  // changed since.
  using WaitingWordVisitor =
      std::function<void(std::int32_t row, std::int32_t col, const std::array<std::uint64_t, 8>& byPass)>;
  void ForEachWaitingWord(const WaitingWordVisitor& visit) const;

  // Gives back the room the passes' lists grew to (a word of most of the
  // picture in a texture's first passes); they grow again as needed.
  void LetGoOfPassLists();

  // Marks per word decided by the passes before the last sweep: where few
  // pixels of a word change at a time, a list of pixels does less work.
  double MarksPerWord() const { return marksPerWord_; }

 private:
  BitThinning(PixelGrid& grid, std::span<const PassRule> passes);
  // Fills the planes from the grid; false for a grid it cannot take.
  bool Load();
  std::size_t Index(std::int32_t r, std::int32_t w) const {
    return static_cast<std::size_t>(r) * words_ + static_cast<std::size_t>(w);
  }
  // The word's eight neighbours as "not background", one word each, in ring order.
  void RingOf(std::int32_t r, std::int32_t w, std::uint64_t (&ring)[8]) const;
  // The word's object pixels that a pass may mark: interior ones.
  std::uint64_t CentreOf(std::size_t index, std::int32_t w) const {
    return object_[index] & interiorColumns_[static_cast<std::size_t>(w)];
  }
  // Decides pass `pass` for word `index`, which waits for it: at once when
  // it has few pixels to decide, else with the next batch. Either way its
  // marks take their place in hits_, in the order the words come.
  void DecideWord(int pass, std::int32_t r, std::int32_t w);
  // The words waiting in the batch, decided together.
  void DecideBatch(int pass);
  void ApplyHits(MarkList& marks);
  // Bits `swept` of word `index` turned into background: the words around
  // them wait for every pass again.
  void Touch(std::int32_t r, std::int32_t w, std::uint64_t swept);

  static std::uint64_t Load8(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  }

  struct WordAt {
    std::int32_t r;
    std::int32_t w;
  };
  struct Hit {
    std::int32_t r;
    std::int32_t w;
    std::uint64_t bits;
  };

  PixelGrid& grid_;
  std::vector<PassRule> passes_;
  std::vector<RingRule> rules_;
  std::int32_t words_;  // per row
  std::uint8_t everyPass_;
  // Both planes in one block, so that even a small picture's come in a huge
  // page rather than page fault by page fault.
  LargeArray<std::uint64_t> planes_;
  std::uint64_t* nonBackground_;
  std::uint64_t* object_;
  std::unique_ptr<std::uint8_t[]> waitsFor_;   // per word, bit k: pass k
  std::vector<std::uint64_t> interiorColumns_;  // per word of a row
  std::vector<WordAt> markedWords_;            // words holding marks, each once
  // Per pass, the neighbours every ring its table allows has as background
  // (inverted) or as not background (neither inverted nor free).
  struct RingMasks {
    std::array<std::uint64_t, 8> invert;
    std::array<std::uint64_t, 8> free;
  };
  std::vector<RingMasks> ringMasks_;
  std::int64_t wordsDecided_ = 0;     // since the last sweep
  std::int64_t marksSinceSweep_ = 0;
  double marksPerWord_ = 0;
  LargeVector<Hit> hits_;
  // Words whose many pixels wait for the rule's evaluation, their rings, the
  // pixels that may be marked, and their entries in hits_.
  std::array<RingRule::Words, 8> batchRing_{};
  RingRule::Words batchMayMark_{};
  std::array<std::size_t, RingRule::kBatch> batchHit_{};
  std::size_t batchSize_ = 0;
};

template <class Stopped>
std::unique_ptr<BitThinning> BitThinning::For(PixelGrid& grid, std::span<const PassRule> passes,
                                              Stopped stopped) {
  if (passes.empty() || passes.size() > 8) return nullptr;
  if (stopped()) return nullptr;
  try {
    std::unique_ptr<BitThinning> thinning(new BitThinning(grid, passes));
    if (!thinning->Load()) return nullptr;
    if (stopped()) return nullptr;
    return thinning;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

template <class Stopped>
bool BitThinning::MarkPass(int pass, MarkList& marks, Stopped stopped) {
  marks.clear();
  hits_.clear();
  batchSize_ = 0;
  // Asked before every pass, however small, as the plain scans do.
  if (stopped()) return false;
  const auto bit = static_cast<std::uint8_t>(1U << pass);
  for (std::int32_t r = 1; r < grid_.rows - 1; ++r) {
    if (r > 1 && stopped()) return false;
    const std::uint8_t* waits = &waitsFor_[Index(r, 0)];
    for (std::int32_t w = 0; w < words_; ++w) {
      // On a silhouette most words wait for nothing: eight are skipped at once.
      if (w % 8 == 0 && w + 8 <= words_ && (Load8(waits + w) & (0x0101010101010101ULL * bit)) == 0) {
        w += 7;
        continue;
      }
      if (waits[w] & bit) DecideWord(pass, r, w);
    }
  }
  DecideBatch(pass);
  ApplyHits(marks);
  return true;
}

}  // namespace ostrelo
