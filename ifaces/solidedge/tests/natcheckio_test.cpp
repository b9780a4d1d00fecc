// The seam to the native check-in library, as the stand-in answers it until that library is
// built: the document's identity in a new project-shell tree.
#include "natcheckio/natcheckio.h"

#include <gtest/gtest.h>

#include "cad/automation/automationObject.h"
#include "selinkTestSupport.h"

namespace {

using win32::automationObjectC;

class natCheckInTest : public solidEdgeApplicationTest {};

TEST_F(natCheckInTest, CheckInDocumentWritesTheSystemAndTheFullNameIntoANewHeader) {
  metaFixtureC fixture(selinkData, "checkin.psx");
  automationObjectC* document = automationObjectC::create();
  document->addProperty(u"FullName", 18, _variant_t("/parts/bolt.par"));
  struct caseS {
    IDispatch* document;
    const char* expected;
  };
  const caseS cases[] = {{document, "NAMED"}, {nullptr, "NONAME"}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.expected);
    natCheckIn checker(application_, mzComStringC("SolidEdge"));
    EXPECT_EQ(application_->references(), 2) << "the check-in holds the application";
    pShellHeaderC header;
    EXPECT_EQ(checker.checkInDocument(c.document, header), 1);
    EXPECT_TRUE(sameTree(header.getThis(), fixture.expected(c.expected)));
  }
  EXPECT_EQ(document->references(), 1) << "the document is only borrowed";
  document->Release();
}

}  // namespace
