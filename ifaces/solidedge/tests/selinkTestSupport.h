// Shared helpers of the Solid Edge link's tests: the fixture folder, readings of the plug-in's
// description, of files and journals, and the environment of a host program run.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "cad/automation/automationObject.h"
#include "hostRunTree.h"
#include "translatorTestSupport.h"

inline const std::string selinkData = "ifaces/solidedge/tests/data";

// The file's whole content.
inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The prefix of a host program run in the folder: the installation tree of the build, the folder's
// temp/ and user/ as the temporary and user's folders, the machine registry of the installation
// tree and the folder's control.psx as the stand-in's control file.
inline std::string hostEnvironment(const std::string& folder) {
  return "cd '" + folder + "' && env TAVORIN='" QUIL_INST_DIR "' TEMP='" + folder + "/temp' TAVORIN_USER='" +
         folder +
         "/user' QUIL_REGISTRY_MACHINE='" QUIL_INST_DIR
         "/cad/HKEY_LOCAL_MACHINE.reg' QUIL_SOLIDEDGE_CONTROL='" +
         folder + "/control.psx'";
}

// The child elements of the element with the name, in order.
inline std::vector<metaTreePtrT> childrenNamed(metaTreePtrT parent, const std::string& name) {
  std::vector<metaTreePtrT> found;
  for (metaTreePtrT child = metaops::firstChild(parent); child; child = metaops::nextSibling(child)) {
    if (keyOf(child) == name) found.push_back(child);
  }
  return found;
}

// The description's DATE is the build's date, a colon and its time in the compiler's form
// ("Sep 25 2011:04:31:56", a day below 10 padded with a blank); it is checked for that form and
// then emptied, so the description can be compared with the expected one.
inline void blankDate(metaTreePtrT description) {
  const metaTreePtrT date = metaops::firstChild(childNamed(childNamed(description, "INFO"), "DATE"));
  ASSERT_NE(date, nullptr);
  std::string stamp;
  EXPECT_EQ(store().getStringText(date, &stamp), 0u);
  static const std::regex form(
      "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] "
      "[0-9]{4}:[0-2][0-9]:[0-5][0-9]:[0-6][0-9]");
  EXPECT_TRUE(std::regex_match(stamp, form)) << stamp;
  ASSERT_EQ(store().setStringText(date, ""), 0u);
}

// The host started, with a Solid Edge application object of the Windows stand-in that the test
// hands to what it tests; at the end that object must be held by the test alone.
class solidEdgeApplicationTest : public translatorHostTest {
 protected:
  void SetUp() override {
    translatorHostTest::SetUp();
    application_ = win32::automationObjectC::create();
  }
  void TearDown() override {
    EXPECT_EQ(application_->references(), 1) << "the application object was let go";
    application_->Release();
    translatorHostTest::TearDown();
  }
  win32::automationObjectC* application_ = nullptr;
};
