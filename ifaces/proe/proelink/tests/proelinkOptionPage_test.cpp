// The plug-in's option page class over page nodes of the test's own.
#include <gtest/gtest.h>

#include "ProEWildfireOptionPage.h"
#include "proelinkTestSupport.h"

TEST(ProEWildfireOptionPage, FillsAPageWithoutIdAndLeavesAPageWithOneAsItIs) {
  metaFixtureC fixture(proelinkData, "optionpage.psx");
  for (const char* name : {"EMPTY", "OTHER", "EMPTYID", "OWNPAGE", "BARE"}) {
    const metaObjectC page = fixture.input(name);
    (void)ProEWildfireOptionPage(page.getThis(), false);
    EXPECT_TRUE(sameTree(page.getThis(), fixture.expected(name))) << name;
    // Built again over the filled page, it stays.
    (void)ProEWildfireOptionPage(page.getThis(), false);
    EXPECT_TRUE(sameTree(page.getThis(), fixture.expected(name))) << name << ", the second time";
  }
}

TEST(ProEWildfireOptionPage, AViewWithoutNodeDoesNothing) {
  const ProEWildfireOptionPage page(nullptr, false);
  EXPECT_FALSE(page.isValidObj());
}
