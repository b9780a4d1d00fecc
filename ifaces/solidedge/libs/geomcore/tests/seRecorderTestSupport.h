// A handler for the 3D driver's tests that records what the reader hands it instead of building,
// and the folder of one driver run.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "geomcore/seBuildData.h"
#include "geomcore/segen3d.h"
#include "seStandinTestSupport.h"
#include "zentrova/tests/hostTestSupport.h"

// What the recorders saw: RECORDS( SEEN( ELEMENT CONTENT DOCUMENT ) ... ); DOCUMENT(1) when the
// data was the part under construction with its document. A test makes it before its run.
inline metaObjectC records;

class recorderC : public myMetaComC {
 public:
  explicit recorderC(const char* name) : myMetaComC(mzComStringC(name)) {}
  void execute(metaReaderC&, metaTreePtrT content, void* data) override {
    const metaObjectC seen(records.addAttr(mzComStringC("SEEN")), false);
    metaObjStrC(seen.addAttr(mzComStringC("ELEMENT")), false).set(getName());
    metaTreePtrT copied = seen.addAttr(mzComStringC("CONTENT"));
    for (metaTreePtrT child = content; child; child = metaops::nextSibling(child))
      (void)metaObjectC(copied, false).insertAttr(nullptr, nullptr, child, 1);
    const auto* built = static_cast<const gen3dPartC*>(data);
    metaObjIntC(seen.addAttr(mzComStringC("DOCUMENT")), false).set(built && built->document ? 1 : 0);
  }
};

// A recorder of the element Name, as a row of the driver's handler table.
template <const char* Name>
myMetaComC* makeRecorder() {
  return new recorderC(Name);
}

// A driver run of one case in a folder of its own: QUIL_TEST_BIN_DIR/<group>/<test name>, made
// afresh with a copy of the template from data/ and made the current folder for the test; the
// simulated host is stopped and the previous folder restored afterwards.
class seCaseFolderTest : public seStandinTest {
 protected:
  void enterCaseFolder(const char* group, const char* templateFile) {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(QUIL_TEST_BIN_DIR) / group / info->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(fs::path(dataFolder) / templateFile, dir_ / templateFile);
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  // The driver over the case's part (IN) with handlers: its answer and error text are the case's
  // ERROR ("" for success).
  void runCase(const metaFixtureC& cases, const char* name, const seGen3dHandlerTableT& handlers) {
    seGenContextC context;
    context.application = app_;
    context.cadInterface = mzComStringC("seiface");
    const metaObjectC document = copyTree(cases.part(name, "IN"));
    adjustableFlags occProps;
    const std::string error = textsOf(childNamed(cases.caseNode(name), "ERROR")).at(0);
    EXPECT_EQ(seGen3d(context, document.getThis(), occProps, handlers), error.empty() ? 1 : 0);
    EXPECT_EQ(context.errorText.toLocal8Bit(), error);
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    seStandinTest::TearDown();
    std::filesystem::current_path(previous_);
  }
  zentrovaHostC host_;
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};
