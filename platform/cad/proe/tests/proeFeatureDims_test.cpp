// The Pro/TOOLKIT stand-in's dimension visit of one feature (a coordinate system without
// dimensions of its own is given its six) and the control's counts of live selections and trees.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

class proeFeatureDims : public ::testing::Test {
 protected:
  void SetUp() override {
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-dims-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    quilProeControl()->setRoot(dir_.string().c_str());
    fs::copy_file(proetest::data + "dims/dims.prt.1", dir_ / "dims.prt.1");
    ASSERT_EQ(ProDirectoryChange(proetest::wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"dims", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  ProFeature feature(int id) const { return {PRO_FEATURE, id, model_}; }
  // The ids visited; the filter skips the ids in skipped.
  std::vector<int> visit(int id, ProError* status = nullptr, std::vector<int> skipped = {}) const {
    struct dataS {
      std::vector<int> ids, skipped;
    } data{{}, skipped};
    const ProFeature f = feature(id);
    const ProError answered = ProFeatureDimensionVisit(
        &f,
        [](ProDimension* dimension, ProError, ProAppData d) {
          static_cast<dataS*>(d)->ids.push_back(dimension->id);
          return ProError{PRO_TK_NO_ERROR};
        },
        [](ProDimension* dimension, ProAppData d) {
          for (const int skip : static_cast<dataS*>(d)->skipped)
            if (skip == dimension->id) return ProError{PRO_TK_CONTINUE};
          return ProError{PRO_TK_NO_ERROR};
        },
        &data);
    if (status) *status = answered;
    return data.ids;
  }
  fs::path dir_;
  ProMdl model_ = nullptr;
};

// A file's dimensions in item order, reference dimensions too; a coordinate system without any is
// given six new items on its first visit and keeps them; another feature without any has none.
TEST_F(proeFeatureDims, AFeatureVisitsItsOwnDimensionsInItemOrder) {
  EXPECT_EQ(visit(3), (std::vector<int>{6, 7, 5}));
  EXPECT_EQ(visit(3, nullptr, {7}), (std::vector<int>{6, 5}));
  EXPECT_EQ(visit(1), (std::vector<int>{10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(visit(1), (std::vector<int>{10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(visit(8), std::vector<int>{});
  ProError status = PRO_TK_NO_ERROR;
  EXPECT_EQ(visit(99, &status), std::vector<int>{});
  EXPECT_EQ(status, PRO_TK_BAD_INPUTS);
  const ProFeature cs = feature(1);
  EXPECT_EQ(ProFeatureDimensionVisit(&cs, nullptr, nullptr, nullptr), PRO_TK_BAD_INPUTS);
  // The six are items of the model: the next item made takes the id after them, and the saved
  // file keeps them, so the part read again visits the same.
  ASSERT_EQ(ProMdlSave(model_), PRO_TK_NO_ERROR);
  quilProeControl()->reset();
  quilProeControl()->setRoot(dir_.string().c_str());
  ASSERT_EQ(ProDirectoryChange(proetest::wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlRetrieve(u"dims", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
  EXPECT_EQ(visit(1), (std::vector<int>{10, 11, 12, 13, 14, 15}));
}

// Selections (references too) and element trees count until freed; an element added to a tree
// and rows added below a base are part of that tree.
TEST_F(proeFeatureDims, TheControlCountsLiveSelectionsAndTrees) {
  const auto counts = [] {
    return std::vector<int32_t>{quilProeControl()->liveSelections(), quilProeControl()->liveElementTrees()};
  };
  EXPECT_EQ(counts(), (std::vector<int32_t>{0, 0}));
  const ProFeature boss = feature(8);
  ProSelection selection = nullptr, copy = nullptr;
  ASSERT_EQ(ProSelectionAlloc(nullptr, &boss, &selection), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProSelectionCopy(selection, &copy), PRO_TK_NO_ERROR);
  ProReference reference = nullptr;
  ASSERT_EQ(ProSelectionToReference(selection, &reference), PRO_TK_NO_ERROR);
  const ProUtilElemtreeRow rows[] = {proetest::row(0, 604), proetest::row(1, 369)};
  ProElement tree = nullptr, below = nullptr, child = nullptr, loose = nullptr;
  ASSERT_EQ(ProUtilElemtreeCreate(rows, 2, nullptr, &tree), PRO_TK_NO_ERROR);
  const ProUtilElemtreeRow more[] = {proetest::integerRow(1, 893, 1)};
  ASSERT_EQ(ProUtilElemtreeCreate(more, 1, tree, &below), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProElementAlloc(560, &child), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProElementAlloc(561, &loose), PRO_TK_NO_ERROR);
  EXPECT_EQ(counts(), (std::vector<int32_t>{3, 3}));
  ASSERT_EQ(ProElemtreeElementAdd(tree, nullptr, child), PRO_TK_NO_ERROR);
  EXPECT_EQ(counts(), (std::vector<int32_t>{3, 2}));
  ASSERT_EQ(ProSelectionFree(&selection), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProReferenceFree(reference), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProElementFree(&tree), PRO_TK_NO_ERROR);
  EXPECT_EQ(counts(), (std::vector<int32_t>{1, 1}));
  quilProeControl()->reset();
  EXPECT_EQ(counts(), (std::vector<int32_t>{0, 0}));
}

}  // namespace
