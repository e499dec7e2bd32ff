// The one table of methods: every front end finds a method by its id or its
// batch name, so two rows must never share either.
#include "algorithms/method_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ostrelo {
namespace {

TEST(MethodTable, EveryMethodIsFoundByItsIdAndItsBatchName) {
  ASSERT_FALSE(Methods().empty());
  std::set<std::string> batchNames;
  for (const MethodInfo& method : Methods()) {
    EXPECT_EQ(FindMethod(method.id), &method);
    EXPECT_EQ(FindMethodByBatchName(method.batchName), &method);
    EXPECT_TRUE(batchNames.insert(method.batchName).second) << method.batchName;
    EXPECT_NE(method.run, nullptr) << method.batchName;
    EXPECT_NE(method.explain, nullptr) << method.batchName;
  }
}

TEST(MethodTable, UnknownIdsAndNamesFindNothing) {
  EXPECT_EQ(FindMethod(-1), nullptr);
  EXPECT_EQ(FindMethod(static_cast<int>(Methods().size())), nullptr);
  EXPECT_EQ(FindMethodByBatchName("none"), nullptr);  // the batch tool's threshold-only choice
  EXPECT_EQ(FindMethodByBatchName(""), nullptr);
}

// The medial axis's three rows differ only in their metric, which its
// explanations and the window's distances read.
TEST(MethodTable, EachMedialAxisHasItsOwnMetric) {
  std::set<int> metrics;
  for (const MethodInfo& method : Methods()) {
    if (method.kind != MethodKind::MedialAxis) continue;
    EXPECT_TRUE(method.needsBorder);
    EXPECT_TRUE(metrics.insert(method.metric).second) << method.batchName;
  }
  EXPECT_EQ(metrics, (std::set<int>{METRIC_CITYBLOCK, METRIC_CHESSBOARD, METRIC_EUCLIDEAN}));
}

}  // namespace
}  // namespace ostrelo
