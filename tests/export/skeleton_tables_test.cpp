/*
 * Checks the text forms of a skeleton analysis: how a format is chosen, how numbers are written,
 * and the CSV and GraphML output. BlockAndLine builds the small skeleton that both output tests
 * share and analyses it without a background. The CSV text is compared whole, while the GraphML is
 * only searched for fragments.
 */
#include "export/skeleton_tables.h"

#include <gtest/gtest.h>

namespace ostrelo::test {
namespace {

// A 2x2 block (a cycle) and, apart, a line of three with no background
// around it to measure widths from.
SkeletonAnalysis BlockAndLine() {
  // Coordinates are row, then column. Column 2 stays empty, which keeps the line from touching the
  // block.
  const PixelSet pixels(4, 6, {{0, 0}, {0, 1}, {0, 3}, {0, 4}, {0, 5}, {1, 0}, {1, 1}});
  return AnalyzeSkeleton(pixels, nullptr);
}

TEST(SkeletonTables, FormatsComeFromTheExtensionOrTheName) {
  EXPECT_EQ(AnalysisFormatOf("a/b.CSV"), AnalysisFormat::Csv);
  EXPECT_EQ(AnalysisFormatOf("b.json"), AnalysisFormat::Json);
  EXPECT_EQ(AnalysisFormatOf("b.GraphML"), AnalysisFormat::GraphMl);
  EXPECT_EQ(AnalysisFormatOf("b.xml"), std::nullopt);
  // A name that is nothing but ".csv" has no extension. Extensions match in either case, but
  // AnalysisFormatNamed takes only the lower-case spelling.
  EXPECT_EQ(AnalysisFormatOf(".csv"), std::nullopt);
  EXPECT_EQ(AnalysisFormatOf("csv"), std::nullopt);
  EXPECT_EQ(AnalysisFormatNamed("graphml"), AnalysisFormat::GraphMl);
  EXPECT_EQ(AnalysisFormatNamed("CSV"), std::nullopt);
}

TEST(SkeletonTables, NumbersReadBackAsTheyWere) {
  EXPECT_EQ(AnalysisNumber(3), "3");
  EXPECT_EQ(AnalysisNumber(-1), "-1");
  for (const double value : {1.4142135623730951, 2.0 / 3, 1e-7, 12345.678}) {
    // Compared exactly, not nearly: the text must carry enough digits to restore the same double.
    EXPECT_EQ(std::stod(AnalysisNumber(value)), value);
  }
}

TEST(SkeletonTables, CsvLeavesWidthsEmptyWithoutBackground) {
  // The three trailing commas leave the width fields empty. The line's ends appear as 3,0 and 5,0,
  // column before row, while the cycle repeats 0,0 because it starts and ends on one pixel.
  EXPECT_EQ(AnalysisCsv(BlockAndLine()),
            std::string(kBranchCsvHeader) +
                "\n0,0,3,4,0,0,0,0,0,4,,,\n"
                "1,1,0,2,2,3,0,5,0,3,,,\n");
}

TEST(SkeletonTables, GraphHasANodePerEndJunctionIsolatedPixelAndCycle) {
  const std::string xml = AnalysisGraphMl(BlockAndLine());
  // Ends are numbered before cycles here, so the block's node is n2 although its branch comes
  // first.
  EXPECT_NE(xml.find("<node id=\"n0\"><data key=\"kind\">end</data><data key=\"x\">3</data>"), std::string::npos);
  EXPECT_NE(xml.find("<node id=\"n2\"><data key=\"kind\">cycle</data><data key=\"x\">0</data>"), std::string::npos);
  // The cycle is a loop on its node.
  EXPECT_NE(xml.find("<edge id=\"e0\" source=\"n2\" target=\"n2\">"), std::string::npos);
  EXPECT_EQ(xml.find("width_mean\">"), std::string::npos);
}

}  // namespace
}  // namespace ostrelo::test
