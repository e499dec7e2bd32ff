// The ring table compiled into a decision diagram. See ring_rule.h.
#include "algorithms/ring_rule.h"

#include <map>
#include <tuple>

namespace ostrelo {
namespace {

// A rule over the neighbours from `first` on: entry i holds the rule where
// bit m of i is neighbour first + m.
using Truth = std::vector<bool>;

class DiagramBuilder {
 public:
  explicit DiagramBuilder(std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>>& nodes)
      : nodes_(nodes) {}

  std::uint16_t Build(const Truth& truth, std::uint8_t first) {
    bool anyTrue = false, anyFalse = false;
    for (const bool entry : truth) (entry ? anyTrue : anyFalse) = true;
    if (!anyTrue) return 0;
    if (!anyFalse) return 1;
    // Splitting on neighbour `first` halves the truth by its lowest bit.
    Truth low(truth.size() / 2), high(truth.size() / 2);
    for (std::size_t i = 0; i < low.size(); ++i) {
      low[i] = truth[2 * i];
      high[i] = truth[2 * i + 1];
    }
    const auto next = static_cast<std::uint8_t>(first + 1);
    const std::uint16_t lowNode = Build(low, next);
    const std::uint16_t highNode = Build(high, next);
    if (lowNode == highNode) return lowNode;  // the neighbour does not matter here
    const auto key = std::make_tuple(first, lowNode, highNode);
    const auto known = unique_.find(key);
    if (known != unique_.end()) return known->second;
    const auto index = static_cast<std::uint16_t>(nodes_.size() + 2);
    nodes_.push_back(key);
    unique_.emplace(key, index);
    return index;
  }

 private:
  std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>>& nodes_;
  std::map<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>, std::uint16_t> unique_;
};

}  // namespace

RingRule::RingRule(const RingTable& table) {
  std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>> built;
  DiagramBuilder builder(built);
  const std::uint16_t root = builder.Build(Truth(table.begin(), table.end()), 0);
  nodes_.push_back({0, 0, 0});  // false
  nodes_.push_back({0, 1, 1});  // true
  for (const auto& [neighbour, low, high] : built) nodes_.push_back({neighbour, low, high});
  // A constant rule still ends on its root: a node reading anything that
  // selects the constant either way.
  if (root < 2) nodes_.push_back({0, root, root});
}

void RingRule::Evaluate(const std::array<Words, 8>& ring, Words& result, std::size_t count) const {
  // Children come first, so one walk in order fills every node.
  // No diagram over eight inputs has more nodes than this.
  std::array<Words, 260> values;
  values[0].fill(0);
  values[1].fill(~std::uint64_t{0});
  for (std::size_t n = 2; n < nodes_.size(); ++n) {
    const Node node = nodes_[n];
    const Words& low = values[node.low];
    const Words& high = values[node.high];
    const Words& neighbour = ring[node.neighbour];
    Words& value = values[n];
    for (std::size_t i = 0; i < kBatch; ++i) value[i] = low[i] ^ ((low[i] ^ high[i]) & neighbour[i]);
  }
  for (std::size_t i = 0; i < count; ++i) result[i] = values[nodes_.size() - 1][i];
}

}  // namespace ostrelo
