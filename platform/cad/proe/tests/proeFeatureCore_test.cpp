// The stand-in's feature core: features made through the control carry their ids and types, the
// type query answers them and refuses records that name no feature of a live model, and the
// query is journaled.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "cad/proe/proeControl.h"
#include "cad/proe/proeFeatureCore.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(proeFeatureCore, FeaturesMadeByTheControlAnswerTheirTypesUntilTheirModelIsErased) {
  quilProeControl()->reset();
  char pattern[] = "/tmp/quil-proe-feature-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  quilProeControl()->setRoot(dir.c_str());
  fs::copy_file(proetest::data + "session/bracket.prt.1", dir / "bracket.prt.1");
  ASSERT_EQ(ProDirectoryChange(proetest::wide(dir.string()).c_str()), PRO_TK_NO_ERROR);
  ProMdl part = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &part), PRO_TK_NO_ERROR);

  const proeFeatureControlS* control = quilProeFeatureControl();
  ProFeature sketch{};
  ProFeature protrusion{};
  ASSERT_EQ(control->addFeature(part, 949, &sketch), PRO_TK_NO_ERROR);
  ASSERT_EQ(control->addFeature(part, 917, &protrusion), PRO_TK_NO_ERROR);
  EXPECT_EQ(sketch.type, PRO_FEATURE);
  EXPECT_EQ(sketch.owner, part);
  EXPECT_EQ(sketch.id, 1);
  EXPECT_EQ(protrusion.id, 2);
  EXPECT_EQ(control->addFeature(nullptr, 917, &protrusion), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(control->addFeature(part, 917, nullptr), PRO_TK_BAD_INPUTS);

  ProFeattype type = 0;
  ASSERT_EQ(ProFeatureTypeGet(&protrusion, &type), PRO_TK_NO_ERROR);
  EXPECT_EQ(type, 917);
  ASSERT_EQ(ProFeatureTypeGet(&sketch, &type), PRO_TK_NO_ERROR);
  EXPECT_EQ(type, 949);
  // An id the model does not have, a record of another item type, no record, no output place.
  const ProFeature unknown{PRO_FEATURE, 3, part};
  const ProFeature model{PRO_MDL_PART, 1, part};
  EXPECT_EQ(ProFeatureTypeGet(&unknown, &type), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProFeatureTypeGet(&model, &type), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProFeatureTypeGet(nullptr, &type), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProFeatureTypeGet(&sketch, nullptr), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(type, 949);

  ASSERT_EQ(ProMdlErase(part), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProFeatureTypeGet(&protrusion, &type), PRO_TK_BAD_INPUTS);

  const fs::path journal = dir / "calls.journal";
  ASSERT_EQ(quilProeControl()->writeJournal(journal.c_str()), 0);
  EXPECT_TRUE(proetest::sameTrees(journal.string(), proetest::data + "features/types.expected"));
  quilProeControl()->reset();
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
