// The NX option page class over page nodes of the test's own.
#include <gtest/gtest.h>

#include "mNXOptionsAttr.h"
#include "nxlinkTestSupport.h"

TEST(mNXOptionsAttr, FillsAPageWithoutIdAndLeavesAPageWithOneAsItIs) {
  metaFixtureC fixture(nxlinkData, "optionpage.psx");
  for (const char* name : {"EMPTY", "OTHER", "EMPTYID", "OWNPAGE", "BARE"}) {
    const metaObjectC page = fixture.input(name);
    (void)mNXOptionsAttrC(page.getThis(), false);
    EXPECT_TRUE(sameTree(page.getThis(), fixture.expected(name))) << name;
    // Built again over the filled page, it stays.
    (void)mNXOptionsAttrC(page.getThis(), false);
    EXPECT_TRUE(sameTree(page.getThis(), fixture.expected(name))) << name << ", the second time";
  }
}

TEST(mNXOptionsAttr, AViewWithoutNodeDoesNothing) {
  const mNXOptionsAttrC page(nullptr, false);
  EXPECT_FALSE(page.isValidObj());
}
