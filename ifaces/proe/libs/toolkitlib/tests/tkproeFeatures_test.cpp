// The toolkit layer's lookup of a feature by name, against a part of the Pro/TOOLKIT stand-in.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "cad/proe/proeControl.h"
#include "proe/tkproe.h"

namespace {

namespace fs = std::filesystem;

const std::string data = std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/libs/toolkitlib/tests/data/";

std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A fresh session in a folder of its own with a part holding two named datum features.
class tkproeFeatures : public ::testing::Test {
 protected:
  void SetUp() override {
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-tkproe-features-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::copy_file(data + "features/bracket.prt.1", dir_ / "bracket.prt.1");
    ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
  ProMdl part_ = nullptr;
};

TEST_F(tkproeFeatures, FindsTheFeatureOfTheNameAndAnswersTheFindersStatusOtherwise) {
  struct caseS {
    const char* name;
    ProError status;
    int id;  // the record's id afterwards
  };
  const caseS cases[] = {
      {"CP1_ZAXS", PRO_TK_NO_ERROR, 2},
      {"cp1_zpln", PRO_TK_NO_ERROR, 1},  // names compare in any case
      {"CP1_XPLN", PRO_TK_E_NOT_FOUND, -1},
      // Cut to the name buffer before the search, so a long name never matches past its cut.
      {"CP1_ZAXS_AND_A_NAME_LONGER_THAN_ANY_BUFFER", PRO_TK_E_NOT_FOUND, -1},
  };
  for (const caseS& one : cases) {
    SCOPED_TRACE(one.name);
    ProFeature feature{PRO_FEATURE, -1, nullptr};
    EXPECT_EQ(getFeatureByName(part_, one.name, &feature), one.status);
    EXPECT_EQ(feature.id, one.id);
    if (one.status == PRO_TK_NO_ERROR) {
      EXPECT_EQ(feature.owner, part_);
    }
  }
}

}  // namespace
