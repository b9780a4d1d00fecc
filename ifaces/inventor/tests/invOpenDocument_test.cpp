// openInvDocument against the Inventor stand-in and the simulated host, in process: the build
// with a test command for "PART", then the built document opened and its first view set up, as
// the stand-in's journal shows (open.psx).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cadWinTestSupport.h"
#include "inventor/build3d.h"
#include "invlinkTestSupport.h"

namespace {

namespace ids = invcomtools;

// The name the part command appends; empty: none.
std::string builtName;
int made = 0;
int destroyed = 0;

class partCommandC : public metaComC {
 public:
  partCommandC() : metaComC(mzComStringC("PART")) { ++made; }
  ~partCommandC() override { ++destroyed; }
  void execute(metaReaderC&, metaTreePtrT, void* data) override {
    if (builtName.empty()) return;
    EXPECT_TRUE(
        static_cast<invReaderDataC*>(data)->context->createdFileNames.add(mzComStringC(builtName.c_str())));
  }
};

metaComC* makePart() { return new partCommandC(); }

invCommandTableT testCommands() {
  invCommandTableT table = invCommands();
  table[1].make = makePart;
  return table;
}

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "open.psx");
  return f;
}

class openInvDocumentTest : public invStandinTest {
 protected:
  void SetUp() override {
    invStandinTest::SetUp();
    startHost("host.psx");
    context_ = createForLocal();
    ASSERT_TRUE(context_.application);
    // A part the stand-in saved, which the build names as its result.
    const ids::dispPtrT documents = ids::getObject(context_.application.get(), ids::application::documents);
    const ids::dispPtrT part = ids::dispatchOf(
        ids::callById(documents.get(), ids::documents::add, DISPATCH_METHOD, {ids::integer(12290)}));
    ASSERT_TRUE(part);
    (void)ids::callById(part.get(), ids::document::saveAs, DISPATCH_METHOD,
                        {_variant_t(at("bolt.ipt").c_str()), ids::vbool(false)});
    (void)ids::callById(part.get(), ids::document::close, DISPATCH_METHOD);
    builtName = at("bolt.ipt");
    made = destroyed = 0;
    control().reset();
  }
  void TearDown() override {
    context_ = creation3dS();
    invStandinTest::TearDown();
  }
  int32_t open() {
    const metaObjectC document = copyTree(fixture().part("PART", "IN"));
    return openInvDocument(context_, document.getThis(), testCommands());
  }
  // The journal is the case's JOURNAL, the test's folder left out of the names.
  ::testing::AssertionResult journalIs(const char* name) const {
    const metaObjectC shown = journalShowing(dir_.string() + "/", "");
    return sameTree(shown.getThis(), fixture().part(name, "JOURNAL"));
  }

  creation3dS context_;
};

TEST_F(openInvDocumentTest, OpensTheBuiltDocumentAndSetsUpItsFirstView) {
  const logCaptureC log;
  EXPECT_EQ(open(), 1);
  EXPECT_TRUE(journalIs("OPENED"));
  const std::vector<std::string> expected = {"Document object is valid", "Views object is valid",
                                             "First view is valid", "Camera object is valid"};
  std::vector<std::string> steps;
  for (const std::string& message : log.messages())
    if (message.find(" is valid") != std::string::npos) steps.push_back(message);
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(destroyed, made);
}

TEST_F(openInvDocumentTest, WithoutViewsTheCameraIsNotTouchedAndTheResultIsStillOne) {
  control().addNullResultRule("PartDocument", "Views", 0);
  EXPECT_EQ(open(), 1);
  EXPECT_TRUE(journalIs("NO_VIEWS"));
}

TEST_F(openInvDocumentTest, AFailingOpenIsLoggedAndTheResultIsStillOne) {
  control().addRule("Documents", "Open", 0, static_cast<int32_t>(E_FAIL));
  const logCaptureC log;
  EXPECT_EQ(open(), 1);
  EXPECT_TRUE(journalIs("OPEN_FAILS"));
  const std::vector<std::string> messages = log.messages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Exception while opening document"), messages.end());
}

TEST_F(openInvDocumentTest, ABuildWithoutResultOpensNothing) {
  builtName.clear();
  // The pool and the file name of the fixture's creation options are empty: no document name.
  EXPECT_EQ(open(), 0);
  EXPECT_TRUE(journalIs("NOTHING"));
}

TEST_F(openInvDocumentTest, WithoutApplicationTheCallRaisesAnInvalidPointer) {
  context_.application.reset();
  try {
    (void)open();
    ADD_FAILURE() << "no application raises";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
  EXPECT_EQ(made, 0) << "nothing was built";
  // With no Inventor running, attaching gives no application.
  control().setRunning(0);
  EXPECT_FALSE(createForLocal().application);
}

}  // namespace
