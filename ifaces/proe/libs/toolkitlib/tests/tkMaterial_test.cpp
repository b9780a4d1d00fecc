// Materials, the mass feature and surface properties against the Pro/TOOLKIT stand-in (the block
// with a bore, the installation's steel material and mass UDF files) and the scripted seam, which
// records the mass-property parameters written. Journals, logs and the seam's record are compared
// with expected files.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "proe/tkMaterial.h"
#include "proe/tkseamScript.h"
#include "tkproeSessionSupport.h"

namespace {

using namespace tkproetest;
namespace fs = std::filesystem;

// Exercises reading and assigning a material file, placing the mass feature, filling surface
// properties from creation options and turning a classification into mass-property parameters.
// Each test begins with a steel file in a lib folder below the working directory and the bore part
// loaded in mmKs. It then makes the library call and compares the session's state, the log, the
// journal or the seam's record with what is expected. The seam is static, so its answers and
// record are cleared before and after each test, and again for each row of the classification
// table.
const fs::path templates = fs::path(QUIL_INST_DIR) / "cad/proe/templates";
const std::string materialData = testData + "material/";

class tkMaterial : public sessionFixture {
 protected:
  void SetUp() override {
    sessionFixture::SetUp();
    tkseamScript::reset();
    fs::create_directories(root_ + "lib");
    // The file goes into lib and not into the working directory, so a read has to change folder to
    // find it. The copy throws if the target already exists, so root_ must not hold a
    // lib/steel.mtl from an earlier test.
    fs::copy_file(templates / "steel.mtl", root_ + "lib/steel.mtl");
    open("mmKs");
  }
  void TearDown() override {
    tkseamScript::reset();
    sessionFixture::TearDown();
  }
  // The block with a bore in the unit system, retrieved in a fresh session.
  void open(const std::string& units) {
    // Can be called again within a test: the part file is overwritten and part_ then points to the
    // newly retrieved model, so handles taken from the earlier one must not be used afterwards.
    fresh();
    std::ifstream in(proetest::data + "geometry/bore.prt.1");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 6 is the length of mmKs with its two quotes. The source part must contain that text:
    // otherwise find returns npos and replace throws std::out_of_range.
    content.replace(content.find("\"mmKs\""), 6, "\"" + units + "\"");
    // The stream is a temporary and closes at the end of this statement, so the part is completely
    // on disk before it is retrieved.
    std::ofstream(root_ + "bore.prt.1", std::ios::trunc) << content;
    ASSERT_EQ(ProMdlRetrieve(u"bore", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  }
  // The tests compare this with root_, which ends in a separator, so the text has to match to the
  // last character.
  std::string workingDirectory() const {
    ProPath path{};
    EXPECT_EQ(ProDirectoryCurrentGet(path), PRO_TK_NO_ERROR);
    return proetest::narrow(path);
  }
  std::string currentMaterial() const {
    ProMaterial material{};
    // Any failing status gives "(none)", not just the one for a part without a current material.
    if (ProMaterialCurrentGet(part_, &material) != PRO_TK_NO_ERROR) return "(none)";
    return proetest::narrow(material.matl_name);
  }
  int featureCount() const {
    ProFeature* features = nullptr;
    EXPECT_EQ(ProUtilCollectSolidFeatures(part_, nullptr, &features), PRO_TK_NO_ERROR);
    // The count stays -1 if the size cannot be read, which no real number of features equals. The
    // array was allocated by the collecting call and is released here.
    int count = -1;
    EXPECT_EQ(ProArraySizeGet(features, &count), PRO_TK_NO_ERROR);
    ProArrayFree(reinterpret_cast<ProArray*>(&features));
    return count;
  }
  // The seam's record equals the tree.
  ::testing::AssertionResult recordIs(metaTreePtrT expected) const {
    // Both trees are saved to files first, so that record and expectation pass through the same
    // writer and the same rounding before they are compared.
    const std::string written = root_ + "seam.psx";
    if (tkseamScript::writeCalls(mzComStringC(written.c_str())) != 0)
      return ::testing::AssertionFailure() << "the record cannot be written";
    const std::string wanted = root_ + "expected.psx";
    // The two calls report success differently: writeCalls by 0, saveToFile by 1.
    if (metaObjectC(expected, false).saveToFile(mzComStringC(wanted.c_str()), 1, 1) != 1)
      return ::testing::AssertionFailure() << "the expected record cannot be written";
    return proetest::sameTrees(rounded(written), rounded(wanted));
  }
  // A copy of the file with every decimal number written to 12 significant digits: the unit
  // factors of the stand-in's conversion chains are exact only to the last few bits.
  static std::string rounded(const std::string& path) {
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A number needs a decimal point or an exponent to match: 7850.0 and 2e-3 are rewritten, while
    // a plain 12 is copied as it stands, so whole numbers still have to agree exactly.
    static const std::regex decimal(R"(-?[0-9]+\.[0-9]+(e[-+]?[0-9]+)?|-?[0-9]+e[-+]?[0-9]+)");
    std::string out;
    auto at = text.cbegin();
    // The position at marks the end of the last match. Each pass copies the text between it and
    // the next number, then the number in its new form; the rest after the last match follows
    // below the loop.
    for (std::sregex_iterator match(text.begin(), text.end(), decimal), end; match != end; ++match) {
      out.append(at, (*match)[0].first);
      char number[40];
      // Twelve digits follow the point, so 7850.0 becomes 7.850000000000e+03. The longest result
      // is 20 characters (sign, digit, point, 12 digits, e, sign, three exponent digits), which
      // fits the buffer.
      std::snprintf(number, sizeof number, "%.12e", std::stod(match->str()));
      out += number;
      at = (*match)[0].second;
    }
    out.append(at, text.cend());
    std::ofstream(path + ".rounded", std::ios::trunc) << out;
    return path + ".rounded";
  }

  // Set by open and replaced each time open runs again.
  ProMdl part_ = nullptr;
};

TEST_F(tkMaterial, AMaterialFileIsReadFromItsFolderAndAssigned) {
  ProModelitem item{};
  std::string log = logText([&] {
    // The path names a folder other than the working directory; the check below that the directory
    // is root_ again shows that the read changed back.
    EXPECT_EQ(ReadMaterialFile(part_, mzComStringC((root_ + "lib/steel.mtl").c_str()), &item), 0);
    EXPECT_EQ(AssignMaterial(&item), 0);
  });
  EXPECT_EQ(log, expected("material-read-assign.log"));
  EXPECT_EQ(item.type, PRO_RP_MATERIAL);
  EXPECT_EQ(workingDirectory(), root_);
  EXPECT_EQ(currentMaterial(), "steel");
  EXPECT_TRUE(journalIs("material-read-assign.journal"));
}

TEST_F(tkMaterial, AFailedReadLeavesTheWorkingDirectoryWhereItWas) {
  // This file exists but cannot be read as a material, so the directory change succeeds and the
  // read itself is what fails.
  std::ofstream(root_ + "lib/broken.mtl") << "PROEMATERIAL( NAME(\"broken\") )";
  struct caseS {
    const char* label;
    std::string path;
  };
  for (const caseS& c : {
           // The directory change fails: nothing is read and nothing changed back.
           caseS{"a folder that does not exist", root_ + "nothere/steel.mtl"},
           // The read fails: the change back is made all the same.
           caseS{"a file the stand-in cannot read", root_ + "lib/broken.mtl"},
           caseS{"no such material in the folder", root_ + "lib/brass.mtl"},
       }) {
    // The id -7 is a marker: finding it again after the call shows that a failed read leaves the
    // caller's item alone.
    ProModelitem item{PRO_TYPE_UNUSED, -7, nullptr};
    // GoogleTest allows one stderr capture at a time, so the capture has to be fetched in the same
    // pass, before the next one starts; its text is not checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadMaterialFile(part_, mzComStringC(c.path.c_str()), &item), -1) << c.label;
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(item.id, -7) << c.label;
    EXPECT_EQ(workingDirectory(), root_) << c.label;
  }
  // Checked once after all three cases, and the journal likewise holds the calls of all three in
  // their order.
  EXPECT_EQ(currentMaterial(), "(none)");
  EXPECT_TRUE(journalIs("material-read-failing.journal"));
}

TEST_F(tkMaterial, AnAssignmentFailsWithTheFirstFailingCall) {
  ProModelitem item{};
  ASSERT_EQ(ReadMaterialFile(part_, mzComStringC((root_ + "lib/steel.mtl").c_str()), &item), 0);
  // A material the part does not have, and an item of no model.
  ProModelitem unknown = item;
  // The copy keeps the type and owner of a material that was really read, so only the id can make
  // the assignment fail.
  unknown.id = 5;
  EXPECT_EQ(AssignMaterial(&unknown), -1);
  ProModelitem orphan{PRO_RP_MATERIAL, 1, nullptr};
  EXPECT_EQ(AssignMaterial(&orphan), -1);
  // The rule is added after the two bad items have been tried, so their failures come from the
  // items themselves. From here on the item is good and the forced error of ProMaterialCurrentSet
  // is the only cause of the -1.
  quilProeControl()->addRule("ProMaterialCurrentSet", 0, PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(AssignMaterial(&item), -1);
  EXPECT_EQ(currentMaterial(), "(none)");
}

TEST_F(tkMaterial, TheMassFeatureIsPlacedUngroupedOrNotAtAll) {
  fs::create_directories(root_ + "udf");
  fs::copy_file(templates / "mass.gph", root_ + "udf/mass.gph");
  // Taken before any placement, so that the counts below measure just what the calls add.
  const int before = featureCount();
  // A file that does not exist: success, nothing placed, the directory as it was.
  EXPECT_EQ(CreateMassFeature(part_, mzComStringC((root_ + "udf/none.gph").c_str())), 0);
  EXPECT_EQ(featureCount(), before);
  const std::string log = logText(
      [&] { EXPECT_EQ(CreateMassFeature(part_, mzComStringC((root_ + "udf/mass.gph").c_str())), 0); });
  EXPECT_EQ(log, expected("mass-feature.log"));
  // Exactly one more feature: the UDF leaves its mass feature and nothing else behind.
  EXPECT_EQ(featureCount(), before + 1);
  EXPECT_EQ(workingDirectory(), root_);
  // The placed feature stands on its own: no group is left.
  ProFeature mass{};
  ASSERT_EQ(ProUtilFindFeatureByName(part_, u"MASS_PROPERTIES", &mass), PRO_TK_NO_ERROR);
  // Starts as PRO_GROUP_MEMBER so that the expected PRO_GROUP_NONE can only come from the call.
  ProGroupStatus status = PRO_GROUP_MEMBER;
  ASSERT_EQ(ProFeatureGroupStatusGet(&mass, &status), PRO_TK_NO_ERROR);
  EXPECT_EQ(status, PRO_GROUP_NONE);
  EXPECT_TRUE(journalIs("mass-feature.journal"));
}

TEST_F(tkMaterial, ALongMassFileNameIsCutAndAFailedPlacementReleasesItsData) {
  // The name as StringToProName cuts it (31 characters) is the file that is placed.
  const std::string longName = "mass_properties_of_the_catalog_part.gph";
  // The 39 characters of the long name are cut to "mass_properties_of_the_catalog_", which loses
  // the extension too. The template is copied under both names.
  const std::string cut = longName.substr(0, 31);
  fs::create_directories(root_ + "udf");
  fs::copy_file(templates / "mass.gph", root_ + "udf/" + longName);
  fs::copy_file(templates / "mass.gph", root_ + "udf/" + cut);
  const mzComStringC file = mzComStringC((root_ + "udf/" + longName).c_str());
  const std::string log = logText([&] { EXPECT_EQ(CreateMassFeature(part_, file), 0); });
  EXPECT_NE(log.find("truncate ProName:"), std::string::npos) << log;
  // A failing placement and a failing ungroup: -1, the data released, the directory back.
  quilProeControl()->addRule("ProUdfCreate", 2, PRO_TK_GENERAL_ERROR);
  quilProeControl()->addRule("ProGroupUngroup", 2, PRO_TK_GENERAL_ERROR);
  // The rules count calls from the start of the test, and the successful placement above used the
  // first ProUdfCreate and the first ProGroupUngroup. This call therefore fails on ProUdfCreate 2
  // and never gets to ungroup; the next one passes ProUdfCreate 3 and fails on ProGroupUngroup 2.
  EXPECT_EQ(CreateMassFeature(part_, file), -1);
  EXPECT_EQ(CreateMassFeature(part_, file), -1);
  EXPECT_EQ(workingDirectory(), root_);
  EXPECT_TRUE(journalIs("mass-feature-cut-and-failing.journal"));
}

TEST_F(tkMaterial, SurfacePropertiesTakeTheNineOptionsAndKeepTheColour) {
  const metaObjectC document =
      metaObjectC::createFromFile(mzComStringC((materialData + "colour-options.psx").c_str()), true, 0);
  ASSERT_TRUE(document.isValidObj());
  struct caseS {
    const char* label;
    const char* element;
    // In the order of the list built below: ambient, diffuse, shininess, highlite, the three
    // highlight colour components, reflection, transparency.
    std::vector<double> nine;
  };
  for (const caseS& c : {
           caseS{"no options at all", "NONE", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
           caseS{"options without a colour setting", "OTHER", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
           caseS{"every option, in the record's fields",
                 "ALL",
                 {0.35, 0.5, 0.25, 0.75, 0.1, 0.2, 0.3, 0.05, 0.125}},
           caseS{"an empty value and one without VAL", "SOME", {0.35, 0, 0, 0, 0, 0, 0, 0, 0}},
       }) {
    const metaTreePtrT node = document.findAttr(mzComStringC(c.element));
    ASSERT_NE(node, nullptr) << c.label;
    const mDocumentCreationOptionsC options(metaObjectC(node, false).findAttr(mzComStringC("CREAOPTS")),
                                            false);
    ProSurfaceProperties props{};
    // Fills the whole structure with 9.0, treating it as a run of doubles that starts at ambient.
    // A field that the options do not give must come back as 0, so one the function forgot would
    // show as 9.
    std::fill_n(&props.ambient, sizeof(props) / sizeof(double), 9.0);
    EXPECT_EQ(FillSurfacePropertiesFromCreationOptions(options, &props), 0) << c.label;
    const std::vector<double> nine{props.ambient,
                                   props.diffuse,
                                   props.shininess,
                                   props.highlite,
                                   props.highlight_color[0],
                                   props.highlight_color[1],
                                   props.highlight_color[2],
                                   props.reflection,
                                   props.transparency};
    EXPECT_EQ(nine, c.nine) << c.label;
    // The base colour is the caller's.
    EXPECT_EQ(std::vector<double>(props.color_rgb, props.color_rgb + 3), std::vector<double>(3, 9.0))
        << c.label;
  }
  // Reading creates nothing in the options.
  const std::string saved = root_ + "options.psx";
  // The options were read by four cases before this, so an attribute added by any of those reads
  // would show up in the comparison with the source file.
  ASSERT_EQ(document.saveToFile(mzComStringC(saved.c_str()), 1, 1), 1);
  EXPECT_TRUE(proetest::sameTrees(saved, materialData + "colour-options.psx"));
}

// One case of the classification table (data/material/classifications.psx): the part's
// attributes, the unit system of the part, the seam's answers, the result and the record.
TEST_F(tkMaterial, ClassificationsWriteTheMassPropertyParametersInOrder) {
  const metaObjectC table =
      metaObjectC::createFromFile(mzComStringC((materialData + "classifications.psx").c_str()), true, 0);
  ASSERT_TRUE(table.isValidObj());
  // Counted and compared with 13 at the end, so that a table that lost rows cannot pass unnoticed.
  int cases = 0;
  for (metaTreePtrT one = metaops::firstChild(table.getThis()); one;
       one = metaops::nextSibling(one), ++cases) {
    const metaObjectC row(one, false);
    std::string label;
    (void)metaops::keyTextInto(one, label);
    // A field that is absent or has no value gives an empty string, so a row without SKIPPED
    // expects that nothing is skipped.
    const auto text = [&](const char* key) {
      const metaTreePtrT field = row.findAttr(mzComStringC(key));
      const metaTreePtrT value = field ? metaops::firstChild(field) : nullptr;
      std::string out;
      if (value) (void)metaops::api()->getStringText(value, &out);
      return out;
    };
    // An absent field gives 0, so a row without RESULT expects success.
    const auto number = [&](const char* key) {
      const metaTreePtrT field = row.findAttr(mzComStringC(key));
      double out = 0;
      if (field && metaops::firstChild(field))
        (void)metaops::api()->getNumber(metaops::firstChild(field), &out);
      return static_cast<int>(out);
    };
    // Every row gets the part anew in its own unit system, so nothing set on the part by the row
    // before remains.
    open(text("UNITS"));
    tkseamScript::reset();
    const metaTreePtrT answers = row.findAttr(mzComStringC("ANSWERS"));
    // The statuses are queued in the order of the table, one for each parameter write expected; a
    // row without ANSWERS queues none.
    for (metaTreePtrT answer = answers ? metaops::firstChild(answers) : nullptr; answer;
         answer = metaops::nextSibling(answer)) {
      double status = 0;
      (void)metaops::api()->getNumber(answer, &status);
      tkseamScript::answer("SetOrCreateParameterValue", static_cast<ProError>(status));
    }
    const mDocumentAttrC attributes(row.findAttr(mzComStringC("PARTATTR")), false);
    std::string log;
    log = logText([&] {
      EXPECT_EQ(SetMaterialPropertiesFromClassification(attributes, part_), number("RESULT")) << label;
    });
    EXPECT_TRUE(recordIs(row.findAttr(mzComStringC("SEAMCALLS")))) << label;
    // No answer may be left over: one still waiting would mean that fewer parameters were written
    // than the row foresees.
    EXPECT_EQ(tkseamScript::pending("SetOrCreateParameterValue"), 0) << label;
    const std::string skipped = text("SKIPPED");
    // Only the skipped parameter is logged as skipped.
    const size_t at = log.find("Skipping ");
    // "Skipping " has 9 characters and the parameter's name runs from there to the next colon.
    // With the text found at 20 and the colon at 35, the name is the 6 characters from 29 on. If
    // the text is not in the log, the result is empty.
    EXPECT_EQ(at == std::string::npos ? std::string() : log.substr(at + 9, log.find(':', at) - at - 9),
              skipped)
        << label << log;
  }
  EXPECT_EQ(cases, 13);
}

TEST_F(tkMaterial, TheClassificationsLogFollowsTheCallTexts) {
  const metaObjectC table =
      metaObjectC::createFromFile(mzComStringC((materialData + "classifications.psx").c_str()), true, 0);
  ASSERT_TRUE(table.isValidObj());
  // Takes one row of the same table by its key and uses it with the mmKs part that SetUp loaded.
  const mDocumentAttrC attributes(
      metaObjectC(table.findAttr(mzComStringC("MASS_AND_DENSITY")), false).findAttr(mzComStringC("PARTATTR")),
      false);
  // Queues four successes, so that the log compared below is that of a run whose writes succeed.
  for (int i = 0; i < 4; ++i) tkseamScript::answer("SetOrCreateParameterValue", PRO_TK_NO_ERROR);
  const std::string log =
      logText([&] { EXPECT_EQ(SetMaterialPropertiesFromClassification(attributes, part_), 0); });
  // The whole log is compared here, while the table test looks only at the name after "Skipping".
  EXPECT_EQ(log, expected("classification-mass-and-density.log"));
}

}  // namespace
