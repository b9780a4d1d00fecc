// The Pro/TOOLKIT stand-in's user-defined features: the installation's UDF files placed on the
// block with a bore (data/geometry/bore.prt.1), the placement's records saved and read back
// (compared with data/udf through the tree store), and the placements refused with nothing made.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::sameTrees;
using proetest::wide;

// Places UDF files on a part with ProUdfCreate and checks the outcome in the session, in the saved
// model file and in the messages on stderr. place() carries a whole placement from allocating the
// data to freeing it and hands back the status, so a test varies only the file name, the
// references and the dimensions. A successful placement is judged by its group and by comparing
// the saved file with an expected tree. A refused one must leave the part at the feature count it
// had.
const fs::path templates = fs::path(QUIL_INST_DIR) / "cad/proe/templates";

// The bore fixture's faces: the bore's cylinder and the block's top.
constexpr int boreFace = 23, topFace = 4;

// Pairs a prompt with a face id instead of a selection. The id is resolved against part_ inside
// place(), so the shared tables below hold no handle that a reset or a new retrieval could make
// stale.
struct referenceS {
  std::u16string prompt;
  int face;
};
struct vardimS {
  std::u16string name;
  double value;
};

// The session works in the subfolder "work" and not in dir_ itself, which leaves room beside it
// for files that the lookup by name must not find.
class proeUdf : public ::testing::Test {
 protected:
  // The part and both UDF files are copied before the directory change, because the tests name
  // them without a folder and the session looks for them in its working directory.
  void SetUp() override {
    ASSERT_NE(&proetest::store(), nullptr);
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-udf-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directory(dir_ / "work");
    fs::copy_file(data + "geometry/bore.prt.1", dir_ / "work/bore.prt.1");
    for (const char* name : {"thread.gph", "mass.gph"}) fs::copy_file(templates / name, dir_ / "work" / name);
    ASSERT_EQ(ProDirectoryChange(wide((dir_ / "work").string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"bore", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Places the named file with the references (faces of the part) and dimensions given.
  ProError place(const std::u16string& file, const std::vector<referenceS>& references,
                 const std::vector<vardimS>& vardims, ProGroup* group) {
    ProUdfdata udf = nullptr;
    EXPECT_EQ(ProUdfdataAlloc(&udf), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProUdfdataNameSet(udf, file.c_str(), nullptr), PRO_TK_NO_ERROR);
    for (const referenceS& reference : references) {
      // The prompt decides which role in the UDF the face plays; the face itself comes from the
      // current part.
      const ProModelitem face{PRO_SURFACE, reference.face, part_};
      ProSelection selection = nullptr;
      EXPECT_EQ(ProSelectionAlloc(nullptr, &face, &selection), PRO_TK_NO_ERROR);
      ProUdfreference made = nullptr;
      EXPECT_EQ(ProUdfreferenceAlloc(reference.prompt.c_str(), selection, PRO_B_FALSE, &made),
                PRO_TK_NO_ERROR);
      EXPECT_EQ(ProUdfdataReferenceAdd(udf, made), PRO_TK_NO_ERROR);
      // The selection is the helper's own and is freed right away, before the placement. The
      // reference is not freed here, because the data has taken it.
      EXPECT_EQ(ProSelectionFree(&selection), PRO_TK_NO_ERROR);
    }
    for (const vardimS& vardim : vardims) {
      ProUdfvardim made = nullptr;
      EXPECT_EQ(ProUdfvardimAlloc(vardim.name.c_str(), vardim.value, PROUDFVARTYPE_DIM, &made),
                PRO_TK_NO_ERROR);
      // After this call the dimension belongs to the data, so freeing it here as well would be
      // refused.
      EXPECT_EQ(ProUdfdataUdfvardimAdd(udf, made), PRO_TK_NO_ERROR);
    }
    const ProUdfCreateOption options[] = {2, 4};
    // The status is held back until the data is freed, so a refused placement releases its data
    // like a successful one. The helper expects only the building steps to succeed; judging the
    // status is left to the test.
    const ProError status = ProUdfCreate(part_, udf, nullptr, options, 2, group);
    EXPECT_EQ(ProUdfdataFree(udf), PRO_TK_NO_ERROR);
    return status;
  }
  int featureCount() {
    ProFeature* features = nullptr;
    EXPECT_EQ(ProUtilCollectSolidFeatures(part_, nullptr, &features), PRO_TK_NO_ERROR);
    // Starts at -1, a count no part can have, so a failed size query can't pass for an empty part.
    int count = -1;
    EXPECT_EQ(ProArraySizeGet(features, &count), PRO_TK_NO_ERROR);
    ProArrayFree(reinterpret_cast<ProArray*>(&features));
    return count;
  }

  fs::path dir_;
  ProMdl part_ = nullptr;
};

const std::vector<referenceS> bothReferences{{u"Thread Surface", boreFace}, {u"Start Surface", topFace}};
// These values replace the defaults in the UDF file; a test that passes an empty list gets the
// defaults instead. The names must be ones the file declares.
const std::vector<vardimS> bothDimensions{{u"THLEN", 8.5}, {u"THDIA", 5.25}};

TEST_F(proeUdf, PlacesTheThreadOnTheBoreAsOneGroupAndKeepsItsRecords) {
  ProGroup group{};
  ASSERT_EQ(place(u"thread.gph", bothReferences, bothDimensions, &group), PRO_TK_NO_ERROR);
  ProFeature* members = nullptr;
  ASSERT_EQ(ProGroupFeaturesCollect(&group, &members), PRO_TK_NO_ERROR);
  int count = 0;
  ASSERT_EQ(ProArraySizeGet(members, &count), PRO_TK_NO_ERROR);
  // The two features come in the order in which they stand on each other: the first is the one
  // compared below with the child of the bore.
  EXPECT_EQ(count, 2);
  // Each feature stands on its reference: the thread is a child of the bore's feature.
  ProFeature bore{};
  ASSERT_EQ(ProUtilFindFeatureByName(part_, u"BORE", &bore), PRO_TK_NO_ERROR);
  int* children = nullptr;
  int childCount = 0;
  ASSERT_EQ(ProFeatureChildrenGet(&bore, &children, &childCount), PRO_TK_NO_ERROR);
  ASSERT_EQ(childCount, 1);
  EXPECT_EQ(children[0], members[0].id);
  ProArrayFree(reinterpret_cast<ProArray*>(&children));
  ProArrayFree(reinterpret_cast<ProArray*>(&members));

  // The model file keeps the references by prompt and the values; read back, it saves the same.
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameTrees((dir_ / "work/bore.prt.2").string(), data + "udf/bore.expected"));
  // The reset empties the session, so the next retrieval must read the file. The working directory
  // and part_ are set again because neither outlives it. Comparing the second save with the same
  // expected tree shows that no record was lost in reading.
  quilProeControl()->reset();
  ASSERT_EQ(ProDirectoryChange(wide((dir_ / "work").string()).c_str()), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlRetrieve(u"bore", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameTrees((dir_ / "work/bore.prt.3").string(), data + "udf/bore.expected"));
}

TEST_F(proeUdf, PlacesAFileWithoutReferencesWithItsDefaults) {
  ProGroup group{};
  ASSERT_EQ(place(u"mass.gph", {}, {}, &group), PRO_TK_NO_ERROR);
  EXPECT_EQ(group.type, PRO_GROUP);
  // The fixture has three features and this file adds one.
  EXPECT_EQ(featureCount(), 4);
  // Defaults: the thread without dimensions takes the file's values.
  ASSERT_EQ(place(u"thread.gph", bothReferences, {}, &group), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  // The expected tree holds both placements, since the thread was added to the part that already
  // had the first group.
  EXPECT_TRUE(sameTrees((dir_ / "work/bore.prt.2").string(), data + "udf/defaults.expected"));
}

TEST_F(proeUdf, RefusedPlacementsMakeNothing) {
  // A thread file outside the working directory: the process's folder or a folder named in the name.
  fs::create_directory(dir_ / "elsewhere");
  // The content is a valid thread file under a name that "work" doesn't hold, so only its place
  // can be the reason for the refusal.
  fs::copy_file(templates / "thread.gph", dir_ / "elsewhere/other.gph");
  // The full path is kept here and the case table cuts off its last 19 characters, which are
  // exactly "elsewhere/other.gph": 9 for the folder, 1 for the slash and 9 for the file.
  const std::u16string elsewhere = wide((dir_ / "elsewhere/other.gph").string());
  struct caseS {
    const char* label;
    std::u16string file;
    std::vector<referenceS> references;
    std::vector<vardimS> vardims;
    ProError status;
  };
  // The two kinds of mismatch have different statuses: a prompt the file declares but the data
  // leaves out is a general error, while a name the file doesn't know, prompt or dimension, is bad
  // input.
  for (const caseS& c : {
           caseS{"a declared prompt without a reference",
                 u"thread.gph",
                 {bothReferences[0]},
                 bothDimensions,
                 PRO_TK_GENERAL_ERROR},
           caseS{"an undeclared prompt",
                 u"thread.gph",
                 {bothReferences[0], bothReferences[1], {u"End Surface", topFace}},
                 bothDimensions,
                 PRO_TK_BAD_INPUTS},
           caseS{"an undeclared dimension",
                 u"thread.gph",
                 bothReferences,
                 {{u"THPITCH", 1}},
                 PRO_TK_BAD_INPUTS},
           caseS{"a missing file", u"nothere.gph", bothReferences, bothDimensions, PRO_TK_E_NOT_FOUND},
           caseS{"a file of another folder", u"other.gph", bothReferences, bothDimensions,
                 PRO_TK_E_NOT_FOUND},
           caseS{"a name with its folder", elsewhere.substr(elsewhere.size() - 19), bothReferences,
                 bothDimensions, PRO_TK_E_NOT_FOUND},
       }) {
    // The -7 is a marker: if it is still there after the call, the refused placement did not write
    // to the caller's group.
    ProGroup group{PRO_TYPE_UNUSED, -7, nullptr};
    EXPECT_EQ(place(c.file, c.references, c.vardims, &group), c.status) << c.label;
    EXPECT_EQ(group.id, -7) << c.label;
    // The cases share one part, so a feature left behind by one of them would also throw off the
    // count of those after it.
    EXPECT_EQ(featureCount(), 3) << c.label;
  }
  // Nothing was added: the saved model equals the fixture.
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  EXPECT_TRUE(sameTrees((dir_ / "work/bore.prt.2").string(), data + "geometry/bore.prt.1"));
}

TEST_F(proeUdf, AFileTheStoreRefusesFailsTheCallAndIsNamed) {
  struct caseS {
    const char* label;
    const char* content;
    const char* message;
  };
  // In the contents a REFERENCE declares a prompt and a FEATURE may use it after its own name.
  // FEATURE(922 "F" "b") therefore asks for the prompt b, and with no REFERENCE("b") in the file
  // it is refused.
  for (const caseS& c : {
           caseS{"not a tree", "PROEUDF(", ""},
           caseS{"another element", "PROEMODEL(UNITS(\"mmKs\"))", "the element is not PROEUDF"},
           caseS{"no feature", "PROEUDF(REFERENCE(\"a\"))", "PROEUDF holds no FEATURE"},
           caseS{"a prompt nobody declared", "PROEUDF(FEATURE(922 \"F\" \"b\"))",
                 "the prompt b is not declared"},
           caseS{"a dimension without a default", "PROEUDF(VARDIM(\"D\") FEATURE(922 \"F\"))",
                 "VARDIM holds a name and a default value"},
           caseS{"a prompt that is no text", "PROEUDF(VARDIM(\"D\" 1.0 2.0) FEATURE(922 \"F\"))",
                 "VARDIM holds a name and a default value"},
       }) {
    const fs::path file = dir_ / "work/broken.gph";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // placement reads it. Truncating lets the cases reuse one file name.
    std::ofstream(file, std::ios::trunc) << c.content << "\n";
    ::testing::internal::CaptureStderr();
    ProGroup group{};
    EXPECT_EQ(place(u"broken.gph", {}, {}, &group), PRO_TK_BAD_FILE) << c.label;
    // Ends the capture begun just before the placement, so the text holds what was printed in
    // between.
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The message gives the full path, although the call was given only the bare name.
    EXPECT_NE(errors.find("proe: " + file.string() + ": "), std::string::npos) << c.label << ": " << errors;
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.label << ": " << errors;
    EXPECT_EQ(featureCount(), 3) << c.label;
  }
}

TEST_F(proeUdf, AVariableDimensionNoDataTookIsFreedByTheCaller) {
  ProUdfdata data = nullptr;
  ASSERT_EQ(ProUdfdataAlloc(&data), PRO_TK_NO_ERROR);
  ProUdfvardim first = nullptr, second = nullptr;
  ASSERT_EQ(ProUdfvardimAlloc(u"THLEN", 8.5, PROUDFVARTYPE_DIM, &first), PRO_TK_NO_ERROR);
  // Differs from the first name only in case, which makes it a second dimension of the same name.
  ASSERT_EQ(ProUdfvardimAlloc(u"thlen", 9.5, PROUDFVARTYPE_DIM, &second), PRO_TK_NO_ERROR);
  ProUdfvardim refused = nullptr;
  ASSERT_EQ(ProUdfvardimAlloc(u"WIDTH", 1.5, PROUDFVARTYPE_DIM, &refused), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProUdfdataUdfvardimAdd(data, first), PRO_TK_NO_ERROR);
  // A second dimension of the name is taken as well.
  ASSERT_EQ(ProUdfdataUdfvardimAdd(data, second), PRO_TK_NO_ERROR);
  // A dimension given to no data stays the caller's.
  ASSERT_EQ(ProUdfdataUdfvardimAdd(nullptr, refused), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProUdfvardimFree(refused), PRO_TK_NO_ERROR);
  // The first free ended the handle, so a repeated one is answered with a status.
  EXPECT_EQ(ProUdfvardimFree(refused), PRO_TK_BAD_INPUTS);
  // The ones the data took are the data's.
  EXPECT_EQ(ProUdfvardimFree(first), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProUdfvardimFree(second), PRO_TK_BAD_INPUTS);
  // Comes last, because the two dimensions above are checked while the data that took them still
  // exists.
  EXPECT_EQ(ProUdfdataFree(data), PRO_TK_NO_ERROR);
}

}  // namespace
