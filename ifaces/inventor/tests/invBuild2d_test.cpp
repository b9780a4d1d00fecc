// The 2D build against the Inventor stand-in in process: the trees of build2d.psx written to a
// file and built by startCreation2D into a drawing that is the active document; the drawing saved
// and its definitions compared with the case's.
#include <gtest/gtest.h>
#include <langinfo.h>

#include <locale.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

#include "QuilMetaApi/mbase/mBaseShape2d.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "cadWinTestSupport.h"
#include "invToolsTestSupport.h"
#include "inventor/build2d.h"
#include "threadLocaleTestSupport.h"

namespace {

using invcomtools::dispPtrT;
using invtoolstest::invToolsTest;
namespace ids = invcomtools;

constexpr int32_t drawingType = 12292;

const metaFixtureC& fixture() {
  static const metaFixtureC held(invlinkData, "build2d.psx");
  return held;
}

// What the locale probe saw while the build ran: the code set of the building thread and of a
// thread it started.
std::string probedCodeset;
std::string probedOtherThread;

// A shape the 2D build converts (its name is none the figure command keeps), which notes the
// locales while it is converted and converts into nothing.
class localeProbeC : public metaViewT<localeProbeC, mBaseShape2dC> {
 public:
  static constexpr const char* classKey = "LOCALEPROBE";
  using metaViewT::metaViewT;
  int32_t collectInto(double, double, const metaObjectVirtualDataBaseC&) const override {
    probedCodeset = nl_langinfo(CODESET);
    std::thread([] { probedOtherThread = nl_langinfo(CODESET); }).join();
    return 0;
  }
};
const metaPrototypeHolderT<localeProbeC> localeProbe(metaRegistry2dShapes, 3);

class invBuild2dTest : public invToolsTest {
 protected:
  // The case's IN trees in a file of the test's folder.
  std::string inputFile(const std::string& name) const {
    const std::string path = at(name + ".psx");
    std::ofstream out(path);
    for (metaTreePtrT node = fixture().part(name, "IN"); node; node = metaops::nextSibling(node))
      out << canon(node) << "\n";
    return path;
  }
  // The definitions the drawing saves against the case's; a case without DEFINITIONS expects none.
  ::testing::AssertionResult savedDefinitionsAre(IDispatch* drawing, const std::string& name) const {
    const metaObjectC file = saved(drawing, name + ".idw");
    const metaTreePtrT definitions = childNamed(file.getThis(), "DEFINITIONS");
    metaTreePtrT expected = nullptr;
    if (const metaTreePtrT part = childNamed(fixture().caseNode(name), "DEFINITIONS"))
      expected = metaops::firstChild(part);
    if (!expected) {
      if (!definitions) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "no definitions expected: " << canon(definitions);
    }
    if (!definitions) return ::testing::AssertionFailure() << "the drawing saves no definitions";
    return sameTreeWithin(definitions, expected, 1e-12);
  }
};

TEST_F(invBuild2dTest, DrawingsAndFiguresBecomeDefinitionsOfTheActiveDrawing) {
  for (const char* name : {"TWO_FIGURES", "OUTSIDE_AND_AFTER", "NAMELESS", "NO_SHAPES", "SHAPES", "TEXTS"}) {
    SCOPED_TRACE(name);
    const dispPtrT drawing = newDocument(drawingType);
    EXPECT_TRUE(startCreation2D(mzComStringC(inputFile(name).c_str())));
    EXPECT_TRUE(savedDefinitionsAre(drawing.get(), name));
    // The saved drawing opens again with the same definitions.
    const dispPtrT reopened =
        method(documents_.get(), ids::documents::open, {_variant_t(at(std::string(name) + ".idw").c_str())});
    EXPECT_TRUE(savedDefinitionsAre(reopened.get(), name));
    for (IDispatch* document : {drawing.get(), reopened.get()})
      (void)ids::callById(document, ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
  }
}

TEST_F(invBuild2dTest, TheSketchIsOpenedBeforeAndClosedAfterTheShapes) {
  const dispPtrT drawing = newDocument(drawingType);
  control().reset();
  control().addJournalFilter("DrawingDefinition", "");
  control().addJournalFilter("DrawingSketchLines", "");
  EXPECT_TRUE(startCreation2D(mzComStringC(inputFile("SECOND_ADD_FAILS").c_str())));
  const metaObjectC calls = journal();
  std::string members;
  for (metaTreePtrT call = metaops::firstChild(calls.getThis()); call; call = metaops::nextSibling(call))
    for (const std::string& member : textsOf(childNamed(call, "MEMBER"))) members += member + " ";
  EXPECT_EQ(members, "Edit Add ExitEdit Edit Add ExitEdit ");
}

TEST_F(invBuild2dTest, AFailingDefinitionEndsTheBuildAndKeepsWhatWasMade) {
  const dispPtrT drawing = newDocument(drawingType);
  control().addRule("DrawingDefinitions", "Add", 2, E_FAIL);
  EXPECT_FALSE(startCreation2D(mzComStringC(inputFile("SECOND_ADD_FAILS").c_str())));
  EXPECT_TRUE(savedDefinitionsAre(drawing.get(), "SECOND_ADD_FAILS"));
}

TEST_F(invBuild2dTest, WithoutAnActiveDocumentTheBuildLogsItAndFails) {
  const logCaptureC log;
  const metaObjectC tree = copyTree(fixture().part("NAMELESS", "IN"));
  creation2dS context = creation2dS::createForLocal();
  ASSERT_TRUE(context.application);
  EXPECT_FALSE(build2d(tree.getThis(), context));
  EXPECT_EQ(log.messages(), std::vector<std::string>{"No active document"});
  EXPECT_EQ(control().documentCount(), 0);

  // A part as the active document has no definitions: the build fails without a message.
  const dispPtrT part = newDocument(12290);
  EXPECT_FALSE(build2d(tree.getThis(), context));
  const std::vector<std::string> messages = log.messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "No active document"), 1);

  // Without Inventor, or without a readable file, there is nothing to build.
  EXPECT_FALSE(startCreation2D(mzComStringC(at("missing.psx").c_str())));
  context.application.reset();
  EXPECT_FALSE(build2d(tree.getThis(), context));
}

TEST_F(invBuild2dTest, StartCreation2DSwitchesOnlyItsOwnThreadToC) {
  const dispPtrT drawing = newDocument(drawingType);
  const std::string path = inputFile("LOCALE_PROBE");
  const std::string process = setlocale(LC_ALL, nullptr);
  ASSERT_NE(setlocale(LC_ALL, "C.utf8"), nullptr);
  probedCodeset.clear();
  probedOtherThread.clear();
  {
    const threadLocaleC locale;
    EXPECT_TRUE(startCreation2D(mzComStringC(path.c_str())));
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), locale.own_) << "the thread's own locale is back";
  }
  EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C.utf8") << "the process locale is never switched";
  setlocale(LC_ALL, process.c_str());
  EXPECT_EQ(probedCodeset, "ANSI_X3.4-1968") << "the build's thread uses C";
  EXPECT_EQ(probedOtherThread, "UTF-8") << "another thread keeps the process locale";
}

}  // namespace
