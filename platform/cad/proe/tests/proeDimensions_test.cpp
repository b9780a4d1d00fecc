// The Pro/TOOLKIT stand-in's dimension symbols and values, the variable dimensions of a UDF file
// and the dimensions of a placed group, on data/dimensions/ (the saved part compared with
// bracket.expected through the tree store).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::narrow;
using proetest::sameTrees;
using proetest::wide;

// Tests how dimensions behave on a saved part: their symbols and values, the variable dimensions a
// UDF file declares, and the dimensions of a placed group. Each test works in a temporary folder
// of its own, which SetUp fills with copies of the data files and makes the current directory
// before it retrieves the bracket part. The tests build item handles on that part, call the
// toolkit functions and compare both the returned status and what was written to the output
// arguments. Edits are checked last, by saving the part and comparing the new file with an
// expected one. TearDown resets the session and then deletes the folder.
class proeDimensions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(&proetest::store(), nullptr);
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-dims-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const char* name : {"bracket.prt.1", "shaft.gph", "plain.gph"})
      fs::copy_file(data + "dimensions/" + name, dir_ / name);
    // Models are asked for by bare name, so this must come before the retrieve. It also makes the
    // save land in dir_, as bracket.prt.2 beside the copied version 1.
    ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    // With an error code passed, remove_all reports a failure there instead of throwing out of
    // TearDown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Fills in the handle without checking it, which lets a test ask for an id that does not exist
  // or pair an id with the wrong type.
  ProDimension dimension(int type, int id) const { return {type, id, part_}; }

  fs::path dir_;
  ProMdl part_ = nullptr;
};

TEST_F(proeDimensions, SymbolsAndValuesAreTheFileItemsAndValuesAreKeptInTheFile) {
  // Two kinds of failure are kept apart: an item that exists but lacks the symbol or value gives
  // PRO_TK_E_NOT_FOUND, while a handle matching no item gives PRO_TK_BAD_INPUTS. Id 2 shows the
  // second kind: it reads as d0 when asked for as PRO_DIMENSION and is refused as
  // PRO_REF_DIMENSION.
  struct caseS {
    int type, id;
    ProError symbolStatus;
    const char* symbol;
    ProError valueStatus;
    double value;
  };
  for (const caseS& c : {
           caseS{PRO_DIMENSION, 2, PRO_TK_NO_ERROR, "d0", PRO_TK_NO_ERROR, 12.5},
           caseS{PRO_REF_DIMENSION, 3, PRO_TK_NO_ERROR, "rd1", PRO_TK_NO_ERROR, 4.0},
           caseS{PRO_DIMENSION, 4, PRO_TK_E_NOT_FOUND, "", PRO_TK_E_NOT_FOUND, 0},    // neither
           caseS{PRO_DIMENSION, 5, PRO_TK_NO_ERROR, "d3", PRO_TK_E_NOT_FOUND, 0},     // no value
           caseS{PRO_REF_DIMENSION, 2, PRO_TK_BAD_INPUTS, "", PRO_TK_BAD_INPUTS, 0},  // another type
           caseS{PRO_DIMENSION, 99, PRO_TK_BAD_INPUTS, "", PRO_TK_BAD_INPUTS, 0},
       }) {
    ProDimension item = dimension(c.type, c.id);
    ProName symbol{};
    double value = -1;
    EXPECT_EQ(ProDimensionSymbolGet(&item, symbol), c.symbolStatus) << c.id;
    EXPECT_EQ(narrow(symbol), c.symbol) << c.id;
    EXPECT_EQ(ProDimensionValueGet(&item, &value), c.valueStatus) << c.id;
    // A failed read must leave the caller's variable alone. Id 5 has the symbol d3 but no value,
    // so value must still be the -1 it started with.
    EXPECT_EQ(value, c.valueStatus == PRO_TK_NO_ERROR ? c.value : -1) << c.id;
  }
  ProDimension d0 = dimension(PRO_DIMENSION, 2), unnamed = dimension(PRO_DIMENSION, 4);
  EXPECT_EQ(ProDimensionValueSet(&d0, 0.75), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProDimensionValueSet(&unnamed, -3.0), PRO_TK_NO_ERROR);
  // The refused infinity comes after the accepted 0.75, so the file comparison below would also
  // notice if it had reached the model.
  EXPECT_EQ(ProDimensionValueSet(&d0, std::numeric_limits<double>::infinity()), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProDimensionValueGet(&d0, nullptr), PRO_TK_BAD_INPUTS);
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameTrees((dir_ / "bracket.prt.2").string(), data + "dimensions/bracket.expected"));
}

TEST_F(proeDimensions, TheVariableDimensionsOfAUdfFileComeWithTheirPromptsAndDefaults) {
  ProUdfdata udf = nullptr;
  ASSERT_EQ(ProUdfdataAlloc(&udf), PRO_TK_NO_ERROR);
  ProUdfvardim* vardims = nullptr;
  // Without a file, nothing is reachable.
  EXPECT_EQ(ProUdfdataVardimsGet(udf, &vardims), PRO_TK_E_NOT_FOUND);
  // The same data object is pointed at one file and then at another, and each VardimsGet has to
  // answer for the file named last.
  ASSERT_EQ(ProUdfdataNameSet(udf, u"plain.gph", nullptr), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProUdfdataVardimsGet(udf, &vardims), PRO_TK_E_NOT_FOUND);  // none declared
  ASSERT_EQ(ProUdfdataNameSet(udf, u"shaft.gph", nullptr), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProUdfdataVardimsGet(udf, &vardims), PRO_TK_NO_ERROR);
  int count = 0;
  ASSERT_EQ(ProArraySizeGet(vardims, &count), PRO_TK_NO_ERROR);
  ASSERT_EQ(count, 3);
  // The name is no key: LEN occurs twice, with different prompts and values, so the entries are
  // matched by position. DIA reads its own name as its prompt.
  const struct {
    const char* name;
    const char* prompt;
    double value;
  } expected[] = {
      {"LEN", "Length of the shaft", 10.0}, {"LEN", "Length of the collar", 20.0}, {"DIA", "DIA", 5.0}};
  for (int i = 0; i < count; ++i) {
    ProName name{};
    ProLine prompt{};
    ProUdfVardimType type = -1;
    // None of the expected values is 0, so a call that reports success without writing anything
    // fails the comparison.
    double value = 0;
    EXPECT_EQ(ProUdfvardimNameGet(vardims[i], name), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProUdfvardimPromptGet(vardims[i], prompt), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProUdfvardimDefaultvalueGet(vardims[i], &type, &value), PRO_TK_NO_ERROR);
    EXPECT_EQ(narrow(name), expected[i].name);
    EXPECT_EQ(narrow(prompt), expected[i].prompt);
    EXPECT_EQ(type, PROUDFVARTYPE_DIM);
    EXPECT_EQ(value, expected[i].value);
  }
  // One the caller allocated has a name and a value but no prompt.
  ProUdfvardim own = nullptr;
  ASSERT_EQ(ProUdfvardimAlloc(u"LEN", 7.0, PROUDFVARTYPE_DIM, &own), PRO_TK_NO_ERROR);
  ProLine prompt{};
  EXPECT_EQ(ProUdfvardimPromptGet(own, prompt), PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(ProUdfdataUdfvardimAdd(udf, own), PRO_TK_NO_ERROR);
  // The handle is copied out before the array is freed, because vardims[0] cannot be read after
  // that.
  const ProUdfvardim first = vardims[0];
  EXPECT_EQ(ProArrayFree(reinterpret_cast<ProArray*>(&vardims)), PRO_TK_NO_ERROR);
  // The handles belong to the data: readable until it is freed, refused afterwards.
  ProName name{};
  EXPECT_EQ(ProUdfvardimNameGet(first, name), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProUdfdataFree(udf), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProUdfvardimNameGet(first, name), PRO_TK_BAD_INPUTS);
}

TEST_F(proeDimensions, APlacedGroupAnswersTheDimensionsOfItsFeaturesByName) {
  ProGroup group{PRO_GROUP, 10, part_};
  ProDimension* dimensions = nullptr;
  ASSERT_EQ(ProUdfDimensionsCollect(&group, &dimensions), PRO_TK_NO_ERROR);
  int count = 0;
  ASSERT_EQ(ProArraySizeGet(dimensions, &count), PRO_TK_NO_ERROR);
  ASSERT_EQ(count, 2);
  // The order counts as well, since the name at index i is compared with the dimension collected
  // at index i.
  const char* names[] = {"THLEN", "THDIA"};
  for (int i = 0; i < count; ++i) {
    ProName name{};
    EXPECT_EQ(ProUdfDimensionNameGet(&group, &dimensions[i], name), PRO_TK_NO_ERROR);
    EXPECT_EQ(narrow(name), names[i]);
  }
  EXPECT_EQ(ProArrayFree(reinterpret_cast<ProArray*>(&dimensions)), PRO_TK_NO_ERROR);
  // A dimension outside the group, and a group that is none.
  ProDimension outside = dimension(PRO_DIMENSION, 2);
  ProName name{};
  // Id 2 is a real dimension of the part, d0 in the first test, so it is refused for not belonging
  // to this group.
  EXPECT_EQ(ProUdfDimensionNameGet(&group, &outside, name), PRO_TK_BAD_INPUTS);
  ProGroup none{PRO_GROUP, 1, part_};
  EXPECT_EQ(ProUdfDimensionsCollect(&none, &dimensions), PRO_TK_BAD_INPUTS);
}

}  // namespace
