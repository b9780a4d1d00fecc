// Access to the catalog application against the simulated host: its window, its projects and
// its export, with the journals of the calls and the reports shown.
#include "QuilCadXchg/catalogApplication.h"

#include <gtest/gtest.h>

#include "xchgTestSupport.h"

namespace {

using namespace QuilCadXchg;
using heldT = QuilCadComm::mzComApiPtrT<mzIDispatchC>;

const mzComStringC first("psx");
const mzComStringC second("1");
const mzComStringC third("/tmp/project.psx");

class catalogTest : public xchgHostTest {};

TEST_F(catalogTest, ReachesTheWindowTheProjectsAndTheActiveDocumentOfTheApplication) {
  startWith("catalog.psx");
  EXPECT_TRUE(getZentrova(true).isValid());
  EXPECT_TRUE(raiseZentrova());
  EXPECT_TRUE(lowerZentrova());
  // any non-zero answer opens
  EXPECT_FALSE(openZentrovaProjectByMIdent(mzComStringC("M1"), false));
  EXPECT_TRUE(openZentrovaProjectByMIdent(mzComStringC("M2"), false));
  EXPECT_TRUE(exportCurrentProject(first, second, third));
  // on a held reference only 1 counts; the activation follows a successful open of any answer
  const heldT held(getZentrova(false));
  EXPECT_FALSE(openProjectFile(held, mzComStringC("M3"), true));
  EXPECT_TRUE(openProjectFile(held, mzComStringC("M4"), false));
  EXPECT_TRUE(exportProjectFile(held, first, second, third));
  EXPECT_FALSE(exportProjectFile(held, first, second, third));
  EXPECT_TRUE(activateApplication(held));
  EXPECT_TRUE(journalIsCase(simulation(), "catalog.journals.psx", "catalog"));
}

TEST_F(catalogTest, WithoutMainWindowOrActiveDocumentTheApplicationStillAnswers) {
  startWith("plain.psx");
  // the host's own application: no main window, no active document, no integer answers
  EXPECT_TRUE(getZentrova(true).isValid());
  EXPECT_TRUE(lowerZentrova());
  EXPECT_FALSE(exportCurrentProject(first, second, third));
  EXPECT_FALSE(openZentrovaProjectByMIdent(mzComStringC("M1"), false));
  // on a held reference an answer that is no integer is shown
  const heldT held(getZentrova(false));
  EXPECT_FALSE(exportProjectFile(held, first, second, third));
  EXPECT_TRUE(journalIsCase(simulation(), "catalog.journals.psx", "defaultApplication"));
}

TEST_F(catalogTest, WithoutARunningApplicationNothingIsReached) {
  startWith("noapplication.psx");
  EXPECT_FALSE(getZentrova(true).isValid());
  EXPECT_FALSE(lowerZentrova());
  EXPECT_FALSE(raiseZentrova());
  EXPECT_FALSE(openZentrovaProjectByMIdent(mzComStringC("M1"), true));
  EXPECT_FALSE(exportCurrentProject(first, second, third));
  // an empty held reference: the failed call is shown, no activation follows
  const heldT held;
  EXPECT_FALSE(openProjectFile(held, mzComStringC("M1"), true));
  EXPECT_TRUE(journalIsCase(simulation(), "catalog.journals.psx", "noApplication"));
}

TEST_F(catalogTest, AFailedCallOnAHeldReferenceIsShownAndNotFollowedByTheActivation) {
  startWith("catalogfails.psx");
  const heldT held(getZentrova(false));
  ASSERT_TRUE(held.isValid());
  EXPECT_FALSE(openProjectFile(held, mzComStringC("M1"), true));
  EXPECT_FALSE(activateApplication(held));
  EXPECT_TRUE(journalIsCase(simulation(), "catalog.journals.psx", "refused"));
}

}  // namespace
