// The native check-in's reverse mappings on the Pro/TOOLKIT stand-in (data/checkin/bracket.prt.1,
// shaft.gph) into fresh project-shell documents, compared with the cases of
// data/checkin/mappings.psx through the tree store; the log read back for the skipped dimensions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "QuilMetaApi/pshell/pShellHeader.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "cad/proe/proeControl.h"
#include "proe/nativeCheckin.h"
#include "proeTestSupport.h"
#include "tkproeLogSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string checkinData = "ifaces/proe/libs/geomcore/tests/data/checkin";

class reverseMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ =
        (fs::path(testing::TempDir()) / ("checkin_" + name + "-" + std::to_string(getpid()))).string() + "/";
    fs::remove_all(root_);
    fs::create_directories(root_);
    quilProeControl()->reset();
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_).c_str()), PRO_TK_NO_ERROR);
    for (const char* file : {"bracket.prt.1", "shaft.gph"})
      fs::copy_file(std::string(QUIL_SOURCE_DIR) + "/" + checkinData + "/" + file, root_ + file);
    ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    fs::remove_all(root_);
  }
  // The DOCUMENT of the header equals the case's.
  ::testing::AssertionResult documentIs(const char* name) const {
    return sameTree(doc_.getThis(), cases_.expected(name));
  }

  const metaFixtureC cases_{checkinData, "mappings.psx"};
  const pShellHeaderC header_ = pShellHeaderC::create(true);
  const pShellDocCheckinC doc_ = header_.getDocument();
  const pShellVariableSetC varSet_ = doc_.getVariableSet();
  const pShellCurVarSetC values_ = doc_.getCurVarSet();
  std::string root_;
  ProMdl model_ = nullptr;
};

TEST_F(reverseMapping, DimensionsAreNumbersAndParametersTexts) {
  EXPECT_EQ(ProENativeCheckin::PerformReverseDimensionMapping(model_, varSet_, values_), 0);
  EXPECT_TRUE(documentIs("DIMENSIONS"));

  const pShellHeaderC other = pShellHeaderC::create(true);
  const pShellDocCheckinC doc = other.getDocument();
  const pShellVariableSetC varSet = doc.getVariableSet();
  const pShellCurVarSetC values = doc.getCurVarSet();
  EXPECT_EQ(ProENativeCheckin::PerformReverseParameterMapping(model_, varSet, values), 0);
  EXPECT_TRUE(sameTree(doc.getThis(), cases_.expected("PARAMETERS")));
}

TEST_F(reverseMapping, OneModelMappedTwiceSharesTheDescriptions) {
  const pShellVarTabLineC line = doc_.getVarTable().addLine();
  // Two column values of a family table: the dimension is appended again, the parameter skipped.
  for (const auto& [name, value] : {std::pair{"d0", "7"}, std::pair{"COUNT", "9"}}) {
    const pShellVarValueC column = line.addVar();
    column.setVarName(name);
    column.setVarValue(value);
  }
  for (const pShellVarValueSetBaseC& set : {pShellVarValueSetBaseC(values_), pShellVarValueSetBaseC(line)}) {
    EXPECT_EQ(ProENativeCheckin::PerformReverseDimensionMapping(model_, varSet_, set), 0);
    EXPECT_EQ(ProENativeCheckin::PerformReverseParameterMapping(model_, varSet_, set), 0);
  }
  EXPECT_TRUE(documentIs("TWICE"));
}

TEST_F(reverseMapping, FailuresSkipTheItemOrEndTheCall) {
  // No model item: -1 with nothing written; no dimensions to collect: 0.
  EXPECT_EQ(ProENativeCheckin::PerformReverseParameterMapping(nullptr, varSet_, values_), -1);
  EXPECT_EQ(ProENativeCheckin::PerformReverseDimensionMapping(nullptr, varSet_, values_), 0);
  // A parameter whose value cannot be read at all.
  quilProeControl()->addRule("ProParameterValueGet", 0, PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(ProENativeCheckin::PerformReverseParameterMapping(model_, varSet_, values_), 0);
  EXPECT_TRUE(documentIs("EMPTY"));
}

TEST_F(reverseMapping, ADimensionWithoutSymbolIsSkippedAfterTheFlushLine) {
  const std::vector<tkproetest::entryS> entries = tkproetest::logOf(true, [&] {
    EXPECT_EQ(ProENativeCheckin::PerformReverseDimensionMapping(model_, varSet_, values_), 0);
  });
  EXPECT_TRUE(documentIs("DIMENSIONS"));
  std::vector<std::string> texts;
  for (const tkproetest::entryS& entry : entries) texts.push_back(entry.text);
  // The third dimension (item 4) has no symbol: its status, the flush line, then the next symbol.
  const std::string symbolCall = "error = ProDimensionSymbolGet(&dimension, dimSymbol)";
  std::vector<size_t> calls;
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == symbolCall) calls.push_back(i);
  ASSERT_EQ(calls.size(), 7u);
  const auto between = [&](size_t from, size_t to, const std::string& text) {
    return std::find(texts.begin() + from, texts.begin() + to, text) != texts.begin() + to;
  };
  EXPECT_EQ(texts[calls[2] + 1], "-4");
  EXPECT_TRUE(between(calls[2], calls[3], "*** flush because of error state ***"));
  EXPECT_FALSE(between(calls[2], calls[3], "error = ProDimensionValueGet(&dimension, &dimValue)"));
  EXPECT_FALSE(between(calls[0], calls[2], "*** flush because of error state ***"));
  // The fourth (d3) keeps its description: its value read fails without a flush.
  EXPECT_TRUE(between(calls[3], calls[4], "error = ProDimensionValueGet(&dimension, &dimValue)"));
  EXPECT_FALSE(between(calls[3], calls[4], "*** flush because of error state ***"));
}

TEST_F(reverseMapping, UdfVariableDimensionsAreAlwaysNewDescriptions) {
  ProUdfdata udf = nullptr;
  ASSERT_EQ(ProUdfdataAlloc(&udf), PRO_TK_NO_ERROR);
  // No reachable definition: 0 and nothing written.
  ASSERT_EQ(ProUdfdataNameSet(udf, u"missing.gph", nullptr), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProENativeCheckin::PerformReverseUdfDimensionMapping(udf, varSet_, values_), 0);
  EXPECT_TRUE(documentIs("EMPTY"));
  ASSERT_EQ(ProUdfdataNameSet(udf, u"shaft.gph", nullptr), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProENativeCheckin::PerformReverseUdfDimensionMapping(udf, varSet_, values_), 0);
  EXPECT_TRUE(documentIs("UDF"));
  // A list whose size cannot be read ends the call with -1.
  quilProeControl()->addRule("ProArraySizeGet", 0, PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(ProENativeCheckin::PerformReverseUdfDimensionMapping(udf, varSet_, values_), -1);
  EXPECT_TRUE(documentIs("UDF"));
  EXPECT_EQ(ProUdfdataFree(udf), PRO_TK_NO_ERROR);
}

#if QUIL_WILDFIRE_VERSION == 3
TEST_F(reverseMapping, TheWildfire3FormMapsTheDimensionsOfThePlacedGroup) {
  const ProGroup group{PRO_GROUP, 12, model_};
  EXPECT_EQ(ProENativeCheckin::PerformReverseUdfDimensionMapping3(group, varSet_, values_), 0);
  EXPECT_TRUE(documentIs("GROUP"));
  // A group that gives no dimensions: 0 and nothing more.
  EXPECT_EQ(ProENativeCheckin::PerformReverseUdfDimensionMapping3(ProGroup{PRO_GROUP, 99, model_}, varSet_,
                                                                  values_),
            0);
  EXPECT_TRUE(documentIs("GROUP"));
}
#endif

}  // namespace
