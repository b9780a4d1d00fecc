// The builders' attribute steps on the toolkit layer's own parameters and external data (the plain
// seam), on the Pro/TOOLKIT stand-in's template part: a document's identity, hidden attributes and
// typed attributes written into the new model (the saved part equals
// data/attributes/<case>.prt.expected; QUIL_RECORD_EXPECTED set writes it, to be read over), and a
// negative part stored by the assembly builder read back by the drilling's reader.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cad/proe/proeControl.h"
#include "geomcoreTestSupport.h"
#include "proe/BuildAssembly.h"
#include "proe/BuildDocumentSteps.h"
#include "proe/tkHole.h"
#include "proe/tkParameters.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using namespace proegeomtest;

const std::string attributesData = std::string(QUIL_SOURCE_DIR) + "/" + dataFolder + "/attributes/";

class documentAttributes : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ =
        (fs::path(testing::TempDir()) / ("attributes_" + name + "-" + std::to_string(getpid()))).string() +
        "/";
    fs::remove_all(root_);
    fs::create_directories(root_);
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_).c_str()), PRO_TK_NO_ERROR);
    fs::copy_file(std::string(QUIL_SOURCE_DIR) + "/platform/cad/proe/templates/part.prt.1",
                  root_ + "part.prt.1");
    ASSERT_EQ(ProMdlRetrieve(u"part", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
    document_ = metaObjectC::createFromString(mzComStringC(textOf(attributesData + "documents.psx").c_str()),
                                              true, 0);
    ASSERT_TRUE(document_.isValidObj());
  }
  void TearDown() override {
    quilProeControl()->reset();
    fs::remove_all(root_);
  }
  ::testing::AssertionResult savedAs(const std::string& name) const {
    if (ProMdlSave(model_) != PRO_TK_NO_ERROR) return ::testing::AssertionFailure() << "not saved";
    const std::string expected = attributesData + name + ".prt.expected";
    if (std::getenv("QUIL_RECORD_EXPECTED"))
      fs::copy_file(root_ + "part.prt.2", expected, fs::copy_options::overwrite_existing);
    return proetest::sameTrees(root_ + "part.prt.2", expected);
  }

  std::string root_;
  ProMdl model_ = nullptr;
  metaObjectC document_;
};

TEST_F(documentAttributes, IdentityHiddenAttributesAndParametersGoIntoTheModel) {
  proebuild::writeAttributes(model_, document_.getThis(),
                             "error = AddExternalParameter(model, \"QUIL\", \"GENERAL\", mident)");
  EXPECT_TRUE(savedAs("gear"));
  mzComStringC text;
  EXPECT_EQ(ReadExternalParameter(model_, "QUIL", "GENERAL", text), 0);
  EXPECT_EQ(text, mzComStringC("M-4711"));
  EXPECT_EQ(ReadExternalParameter(model_, "HIDDEN", "Origin", text), 0);
  EXPECT_EQ(text, mzComStringC("catalog"));
  // A second run: the identity's slot exists, the parameters are unchanged.
  ProModelitem item{};
  ASSERT_EQ(ProMdlToModelitem(model_, &item), PRO_TK_NO_ERROR);
  ProParamvalueType type = 0;
  EXPECT_EQ(GetParameterValueType(&item, mzComStringC("Teeth"), type), 0);
  EXPECT_EQ(type, PRO_PARAM_INTEGER);
}

TEST_F(documentAttributes, ANegativePartStoredByTheAssemblyBuilderIsReadBackByTheDrilling) {
  const metaObjectC negative = metaObjectC::createFromString(
      mzComStringC("PART( NAME(\"negative\") DRILLING( NAME(\"d1\") DIAMETER(6.0) DEPTH(12.0) ) )"), true, 0);
  matrixC4x4<double> transform = matrixC4x4<double>::identity();
  transform.m[12] = 25.0;
  EXPECT_EQ(AttachNegativePartAsAttribute(model_, "NegPart", "NegTrans", 3,
                                          m3dPartC(negative.getThis(), false), transform, nullptr),
            0);
  m3dPartC part;
  matrixC4x4<double> read;
  EXPECT_EQ(ReadDrillingFromAttribute(model_, "QUIL", "NegPart", "NegTrans", 3, &part, &read), 0);
  EXPECT_EQ(std::memcmp(read.m, transform.m, sizeof read.m), 0);
  EXPECT_EQ(part.toText(1, 0), negative.toText(1, 0));
  // Another index was never stored.
  EXPECT_EQ(ReadDrillingFromAttribute(model_, "QUIL", "NegPart", "NegTrans", 4, &part, &read), -23);
}

}  // namespace
