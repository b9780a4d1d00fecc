// The datum plane handler through the generator's reader: a part whose items hold PLANE nodes
// builds the same model (saved model and the scripted seam's record, compared as trees) as the
// same part without them, and each PLANE node leaves one trace entry and one exit
// (data/pattern/plane-traced.log). The sketch and body rows of the reader's table are left empty,
// so the items of the part that this build does not make are skipped.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "patternTestSupport.h"
#include "proe/ProE3dBuilders.h"

namespace {

using namespace proegeomtest;

class planeHandler : public patternModelC {
 protected:
  // The case's items run by a reader of the driver's table without its SKETCH and BASE rows (made
  // within the work, so that its construction is traced too); the model saved as the file.
  void build(const char* name, const std::string& savedAs) {
    restart();
    tkseamScript::answer("CreateCoordinatePattern", PRO_TK_NO_ERROR);
    tkseamScript::answer("CreateReferencePattern", PRO_TK_NO_ERROR);
    const metaObjectC partNode = fixture().input(name);
    const m3dPartC part(partNode.getThis(), false);
    ProEPartDataC partData(part);
    partData.handle = model_;
    addRecord(partData, part.getItems().findFeatureByName(mzComStringC("BOSS")).getThis(),
              {"SK_BOSS", "BOSS_CS", "BOSS_DTM"});
    ProE3dHandlerTableT table = ProE3dHandlers();
    table[3] = nullptr;  // SKETCH
    table[4] = nullptr;  // BASE
    ProEReaderC reader(table);
    reader.setUserData(&global_);
    reader.exeNode(part.getItems().getThis(), &partData, 0);
    ASSERT_EQ(ProMdlSave(model_), PRO_TK_NO_ERROR);
    fs::copy_file(root_ + "pattern.prt.2", root_ + savedAs, fs::copy_options::overwrite_existing);
  }
};

TEST_F(planeHandler, PlaneItemsChangeNothingAndAreTracedOnceEach) {
  build("WITHOUT_PLANES", "without.prt");
  const metaObjectC withoutCalls = copyTree(tkseamScript::calls());
  EXPECT_TRUE(logIs(
      "BuildPlane.cpp", [&] { build("WITH_PLANES", "with.prt"); }, "plane-traced.log"));
  EXPECT_TRUE(proetest::sameTrees(root_ + "with.prt", root_ + "without.prt"));
  EXPECT_TRUE(sameTree(tkseamScript::calls(), withoutCalls.getThis()));
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

}  // namespace
