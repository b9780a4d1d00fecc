// The native check-in as the link carries it: the application held for the check-in's life, the
// document only borrowed, the identity of the top in a new project-shell tree.
#include "natcheckio/natcheckio.h"

#include <gtest/gtest.h>

#include "cad/automation/automationObject.h"
#include "selinkTestSupport.h"

namespace {

using win32::automationObjectC;

class natCheckInTest : public solidEdgeApplicationTest {};

TEST_F(natCheckInTest, TheLinkChecksInThroughTheCheckInLibrary) {
  metaFixtureC fixture(selinkData, "checkin.psx");
  {
    natCheckIn checker(application_, mzComStringC("SolidEdge"));
    EXPECT_EQ(application_->references(), 2) << "the check-in holds the application";
    pShellHeaderC header;
    EXPECT_EQ(checker.checkInDocument(nullptr, header), 0) << "no document";
    EXPECT_TRUE(sameTree(header.getThis(), fixture.expected("EMPTY")));
  }
  EXPECT_EQ(application_->references(), 1) << "and lets it go";

  // An object that is no Solid Edge document: its file name cannot be read, and the COM error
  // leaves the check-in.
  automationObjectC* document = automationObjectC::create();
  document->addProperty(u"FullName", 18, _variant_t("/parts/bolt.par"));
  {
    natCheckIn checker(application_, mzComStringC("SolidEdge"));
    pShellHeaderC header;
    EXPECT_THROW((void)checker.checkInDocument(document, header), _com_error);
  }
  EXPECT_EQ(document->references(), 1) << "the document is only borrowed";
  document->Release();
}

}  // namespace
