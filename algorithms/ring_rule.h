// A ring table turned into word-wide Boolean operations: one evaluation
// decides 64 pixels at once, each bit of a word being one pixel.
//
// The table (see ring_code.h) stays the one statement of the rule; it is
// compiled once into a reduced decision diagram over the eight neighbours in
// ring order, and the diagram is evaluated bottom-up, every node a select
// between its two children: low ^ ((low ^ high) & neighbour). Neighbours next
// to each other on the ring are next to each other in the order, which keeps
// rules made of crossing numbers and counts to a few dozen nodes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "algorithms/ring_code.h"

namespace ostrelo {

class RingRule {
 public:
  // How many words one evaluation takes; enough that the loops over a node's
  // words run in vector registers.
  static constexpr std::size_t kBatch = 8;
  using Words = std::array<std::uint64_t, kBatch>;

  explicit RingRule(const RingTable& table);

  // result[i] bit j = table[ring code of bit j of words i], where bit k-1 of
  // the code is bit j of ring[k-1][i]. Only the first `count` words are set.
  void Evaluate(const std::array<Words, 8>& ring, Words& result, std::size_t count) const;

  // Decision nodes, constants aside; for the notes on speed.
  std::size_t NodeCount() const { return nodes_.size() - 2; }

 private:
  struct Node {
    std::uint8_t neighbour;  // 0..7, the ring bit it reads
    std::uint16_t low;       // index of the node taken when the neighbour is background
    std::uint16_t high;
  };
  // 0 is false and 1 is true; every other node comes after its children, the
  // root last.
  std::vector<Node> nodes_;
};

}  // namespace ostrelo
