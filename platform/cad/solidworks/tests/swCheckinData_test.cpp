// What the SolidWorks stand-in answers a check-in: copies by extension (and none for another),
// the access mode of a reserved file kept, units, configuration parameters of a name the document
// has not, display dimensions of another feature, and documents made active and closed by path.
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "cad/automation/autoValue.h"
#include "solidWorksTest.h"

namespace swtest {
namespace {

class swCheckinDataTest : public solidWorksTest {
 protected:
  void SetUp() override {
    solidWorksTest::SetUp();
    const std::string file =
        std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/tests/data/dimensioned.sldprt";
    LONG errors = -1, warnings = -1;
    ASSERT_EQ(app_->OpenDocument(_bstr_t(file.c_str()).GetBSTR(), 1, 1, _bstr_t(u"").GetBSTR(), &errors,
                                 &warnings, doc_.out()),
              S_OK);
    ASSERT_TRUE(doc_);
    path_ = file;
  }
  heldC<ISwModelDoc> doc_;
  std::string path_;
};

TEST_F(swCheckinDataTest, CopiesFollowTheExtensionAndKeepTheModeOfAReservedFile) {
  struct caseS {
    const char* name;
    bool saved;
    const char* starts;  // the file's first bytes
  };
  const caseS cases[] = {
      {"copy.stl", true, "solid Dimensioned"},
      {"copy.SAT", true, "SAT Dimensioned"},
      {"copy.step", true, "STEP Dimensioned"},
      {"copy.igs", false, ""},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = at(c.name);
    VARIANT_BOOL saved = 0;
    ASSERT_EQ(doc_->SaveCopyAs(_bstr_t(file.c_str()).GetBSTR(), -1, &saved), S_OK);
    EXPECT_EQ(saved != 0, c.saved);
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.rfind(c.starts, 0), 0u) << first;
    EXPECT_EQ(in.is_open() || fs::exists(file), c.saved);
  }
  // A name reserved owner-only keeps its mode when the bitmap is written over it.
  const std::string reserved = at("reserved.bmp");
  std::ofstream(reserved).close();
  ASSERT_EQ(::chmod(reserved.c_str(), 0600), 0);
  VARIANT_BOOL saved = 0;
  ASSERT_EQ(doc_->SaveBitmap(_bstr_t(reserved.c_str()).GetBSTR(), 300, 300, &saved), S_OK);
  EXPECT_NE(saved, 0);
  struct stat mode {};
  ASSERT_EQ(::stat(reserved.c_str(), &mode), 0);
  EXPECT_EQ(mode.st_mode & 0777, 0600u);
  EXPECT_GT(mode.st_size, 300 * 300 * 3);
}

TEST_F(swCheckinDataTest, UnitsParametersAndDimensionsAnswerWhatTheDocumentHolds) {
  _variant_t units;
  ASSERT_EQ(doc_->GetLengthUnits(&units), S_OK);
  EXPECT_EQ(units.vt, VT_ARRAY | VT_I2) << "0 0 when the document gives none";
  heldC<ISwConfigurationParamSource> source;
  ASSERT_EQ(doc_->ConfigurationParamSource(source.out()), S_OK);
  _variant_t names, values;
  VARIANT_BOOL found = -1;
  ASSERT_EQ(source->GetConfigurationParams(_bstr_t(u"Default").GetBSTR(), &names, &values, &found), S_OK);
  EXPECT_NE(found, 0);
  _variant_t none, noValues;
  ASSERT_EQ(source->GetConfigurationParams(_bstr_t(u"Other").GetBSTR(), &none, &noValues, &found), S_OK);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(none.vt, VT_ARRAY | VT_BSTR);
  // The next display dimension of one that is not the feature's is none.
  heldC<ISwFeature> feature;
  ASSERT_EQ(doc_->FirstFeature(feature.out()), S_OK);
  heldC<IDispatch> first, next;
  ASSERT_EQ(feature->GetFirstDisplayDimension(first.out()), S_OK);
  ASSERT_TRUE(first);
  ASSERT_EQ(feature->GetNextDisplayDimension(feature.p, next.out()), S_OK);
  EXPECT_FALSE(next);
  heldC<IDispatch> after;
  ASSERT_EQ(feature->GetNextDisplayDimension(first.p, after.out()), S_OK);
  EXPECT_FALSE(after) << "the feature's only one";
}

TEST_F(swCheckinDataTest, DocumentsAreMadeActiveAndClosedByPath) {
  heldC<ISwModelDoc> active, unknown, again;
  ASSERT_EQ(app_->ActivateDocument(_bstr_t(path_.c_str()).GetBSTR(), active.out()), S_OK);
  EXPECT_EQ(active.p, doc_.p);
  ASSERT_EQ(app_->ActivateDocument(_bstr_t(at("none.sldprt").c_str()).GetBSTR(), unknown.out()), S_OK);
  EXPECT_FALSE(unknown);
  ASSERT_EQ(app_->CloseDocument(_bstr_t(path_.c_str()).GetBSTR()), S_OK);
  EXPECT_EQ(swControl().documentCount(), 0);
  ASSERT_EQ(app_->ActiveDoc(again.out()), S_OK);
  EXPECT_FALSE(again) << "no document is open";
}

}  // namespace
}  // namespace swtest
