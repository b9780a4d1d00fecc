// A fixture for the cases of the 3D driver's tests that run with the simulated host in-process,
// each in a folder of its own below the test programs (the cases of one program run at the same
// time) with the files it needs copied beside it, and that folder as the working directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seBuildData.h"
#include "solidedge/segen3d.h"
#include "zentrova/tests/hostTestSupport.h"

class seCaseFolderTest : public seStandinTest {
 protected:
  // A file copied into the case's folder under the name `to`.
  struct copiedS {
    std::filesystem::path from;
    const char* to;
  };
  // A file of data/ under its own name.
  static copiedS fromData(const char* name) { return {std::filesystem::path(dataFolder) / name, name}; }

  // Makes the case's folder group/<suite>.<case> (group/<case> without the suite), empty, copies
  // the files into it and makes it the working directory until TearDown. Called before
  // seStandinTest::SetUp.
  void enterOwnFolder(const char* group, std::initializer_list<copiedS> files, bool suiteInName = true) {
    if (suiteInName) {
      dir_ = ownFolder(group);
    } else {
      dir_ = std::filesystem::path(QUIL_TEST_BIN_DIR) / group /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
    }
    for (const copiedS& file : files) std::filesystem::copy_file(file.from, dir_ / file.to);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  // The folder of the message log's file, which is named after the case, whose name holds a folder.
  static void makeMessageLogFolder() {
    std::filesystem::create_directories(
        (std::filesystem::path(::testing::TempDir()) /
         (std::string("m3d_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
            .parent_path());
  }
  // The case's folder QUIL_TEST_BIN_DIR/<group>/<test name> with a copy of the template from data/.
  void enterCaseFolder(const char* group, const char* templateFile) {
    enterOwnFolder(group, {fromData(templateFile)}, false);
  }
  // The driver over the case's part (IN) with handlers: its answer and error text are the case's
  // ERROR ("" for success).
  void runCase(const metaFixtureC& cases, const char* name, const seGen3dHandlerTableT& handlers) {
    const metaObjectC document = copyTree(cases.part(name, "IN"));
    runOver(cases, name, document.getThis(), handlers);
  }
  // The same over document, the case's part as the test prepared it.
  void runOver(const metaFixtureC& cases, const char* name, metaTreePtrT document,
               const seGen3dHandlerTableT& handlers) {
    seGenContextC context;
    context.application = app_;
    context.cadInterface = mzComStringC("seiface");
    adjustableFlags occProps;
    const std::string error = textsOf(childNamed(cases.caseNode(name), "ERROR")).at(0);
    EXPECT_EQ(seGen3d(context, document, occProps, handlers), error.empty() ? 1 : 0);
    EXPECT_EQ(context.errorText.toLocal8Bit(), error);
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    seStandinTest::TearDown();
    if (!previous_.empty()) std::filesystem::current_path(previous_);
  }

  zentrovaHostC host_;
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};
