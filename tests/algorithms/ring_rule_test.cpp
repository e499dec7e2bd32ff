// A ring table evaluated word-wide gives, bit by bit, what the table gives
// for each pixel's ring: on the thinning rules, on tables of every kind of
// density and on constant tables.
#include <gtest/gtest.h>

#include <random>

#include "algorithms/ring_rule.h"
#include "algorithms/zhang_suen.h"

namespace ostrelo {
namespace {

void ExpectRuleMatchesTable(const RingTable& table, std::mt19937_64& random) {
  const RingRule rule(table);
  for (int round = 0; round < 64; ++round) {
    std::array<RingRule::Words, 8> ring{};
    for (auto& neighbour : ring) {
      for (auto& word : neighbour) word = random();
    }
    RingRule::Words result{};
    rule.Evaluate(ring, result, RingRule::kBatch);
    for (std::size_t i = 0; i < RingRule::kBatch; ++i) {
      for (int bit = 0; bit < 64; ++bit) {
        unsigned code = 0;
        for (unsigned k = 0; k < 8; ++k) code |= static_cast<unsigned>((ring[k][i] >> bit) & 1U) << k;
        ASSERT_EQ((result[i] >> bit) & 1U, table[code] ? 1U : 0U) << "ring code " << code;
      }
    }
  }
}

TEST(RingRuleTest, ZhangSuenPassesBitForBit) {
  std::mt19937_64 random(3);
  for (const auto pass : {detail::ZhangSuenPass::NorthWest, detail::ZhangSuenPass::SouthEast}) {
    ExpectRuleMatchesTable(TabulateRing([pass](const PixelGrid& grid, std::int32_t r, std::int32_t c) {
                             return detail::ZhangSuenShouldDelete(pass, grid, r, c);
                           }),
                           random);
  }
}

TEST(RingRuleTest, RandomAndConstantTables) {
  std::mt19937_64 random(5);
  for (double density : {0.0, 0.02, 0.5, 0.98, 1.0}) {
    std::bernoulli_distribution chance(density);
    RingTable table{};
    for (bool& entry : table) entry = chance(random);
    ExpectRuleMatchesTable(table, random);
  }
}

}  // namespace
}  // namespace ostrelo
