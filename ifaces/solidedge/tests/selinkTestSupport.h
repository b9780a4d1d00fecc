// Shared helpers of the Solid Edge link's tests: the fixture folder and readings of the plug-in's
// description.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "cad/automation/automationObject.h"
#include "translatorTestSupport.h"

inline const std::string selinkData = "ifaces/solidedge/tests/data";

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
