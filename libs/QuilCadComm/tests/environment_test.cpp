// Loading the environment, the local context and the host's global options.
#include "QuilCadComm/environment.h"

#include <gtest/gtest.h>

#include "QuilCadComm/QuilCadComm.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComLastError.h"
#include "commTestSupport.h"
#include "testCadProxy.h"

namespace {

// Exercises the layer's environment functions against a simulated host and checks both the values
// they return and the calls the host noted in its journal. A test first starts the host, with a
// script of this folder or bare through host_.start, then calls the layer and compares. The layer
// keeps its local context, application pointer and application name between calls, so the order of
// steps inside a test matters. Journal entries add up over a whole test, even when the engine is
// stopped and started again in between.
class environmentTest : public commHostTest {
 protected:
  void TearDown() override {
    // The layer's pointer lets go of the proxies of these tests when the engine stops.
    commHostTest::TearDown();
    // The last error belongs to the thread and not to the fixture, so it is let go here, after the
    // base class has stopped the engine. Otherwise a later test could find an error of this one.
    mzComGetLastErrorSlot()->detach();
  }
  // How many calls of the member the journal holds.
  size_t calls(const char* member) {
    size_t n = 0;
    // The whole name must match, case included, so "activate" does not count the "Deactivate"
    // entries.
    for (const hostJournalEntryS& entry : simulation().journal()) n += entry.member == member ? 1 : 0;
    return n;
  }
};

TEST_F(environmentTest, OptionsAreReadInsideTheLocalContextAndGiveTheirDefaultsWhenNotSet) {
  startWith("options.psx");
  const QuilCadComm::mzComApiPtrT<mzIDispatchC> options = QuilCadComm::getGlobalOptions(mzComStringC());
  ASSERT_TRUE(options.isValid());
  const mzComVariantC noDefault;
  // The default passed is "1" and the expected answer is "0", so the value can only have come from
  // the host.
  EXPECT_EQ(QuilCadComm::getGlobalOption(options, mzComStringC("Placement"), mzComStringC("PL_DisplayDialog"),
                                         mzComVariantC("1"))
                .toString()
                .toStdString(),
            "0");
  // The same default with an option the host does not have: now the "1" comes back.
  EXPECT_EQ(QuilCadComm::getGlobalOption(options, mzComStringC("Placement"), mzComStringC("Unknown"),
                                         mzComVariantC("1"))
                .toString()
                .toStdString(),
            "1");
  // The empty default also lets the type check below show that a number arrives as a number and is
  // not turned into text.
  const mzComVariantC count =
      QuilCadComm::getGlobalOption(options, mzComStringC("Placement"), mzComStringC("Count"), noDefault);
  EXPECT_EQ(count.type(), mzVariantInt);
  EXPECT_EQ(count.toInt(), 12);
  // "Count" holds the single value 12. Asked for as an array it gives an empty array, not an array
  // of one element.
  EXPECT_EQ(
      QuilCadComm::getGlobalOptionArray(options, mzComStringC("Placement"), mzComStringC("Count")).count(),
      0);
  const mzComVariantArrayC parts =
      QuilCadComm::getGlobalOptionArray(options, mzComStringC("Placement"), mzComStringC("Parts"));
  // Asserted, because the element access below needs the array to be filled.
  ASSERT_EQ(parts.count(), 2);
  EXPECT_EQ(parts.at(1).toString().toStdString(), "nut");
  const QuilCadComm::mzComApiPtrT<mzIDispatchC> named =
      QuilCadComm::getGlobalOptions(mzComStringC("seiface"));
  // The name passed to getGlobalOptions chooses the option set; reading from a named set works
  // like reading from the one fetched with an empty name.
  EXPECT_EQ(QuilCadComm::getGlobalOption(named, mzComStringC("NativeCheckin"), mzComStringC("TemplateName"),
                                         noDefault)
                .toString()
                .toStdString(),
            "part.psm");
  // The expected file lists the host calls of all the steps above in their order, so a read added,
  // removed or moved here needs that file changed too.
  EXPECT_TRUE(journalIsFile(simulation(), commDataPath("options.journal.psx")));
}

TEST_F(environmentTest, AFailedReadGivesTheDefaultAfterOneReport) {
  startWith("optionfails.psx");
  const QuilCadComm::mzComApiPtrT<mzIDispatchC> options = QuilCadComm::getGlobalOptions(mzComStringC());
  // A failed read gives the same "1" as an option that is not set; only the journal compared below
  // tells the two apart.
  EXPECT_EQ(QuilCadComm::getGlobalOption(options, mzComStringC("Placement"), mzComStringC("PL_DisplayDialog"),
                                         mzComVariantC("1"))
                .toString()
                .toStdString(),
            "1");
  // The array form takes no default, so a failure shows as an empty array.
  EXPECT_EQ(
      QuilCadComm::getGlobalOptionArray(options, mzComStringC("Placement"), mzComStringC("Parts")).count(),
      0);
  EXPECT_TRUE(journalIsFile(simulation(), commDataPath("optionfails.journal.psx")));
}

TEST_F(environmentTest, WithoutTheHostsServicesNothingIsCalledOrShown) {
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));  // an engine without the host's services
  EXPECT_FALSE(QuilCadComm::getLocalContext().isValid());
  // Without a local context the option set comes back empty, and that empty set is then passed on
  // to the read on purpose.
  const QuilCadComm::mzComApiPtrT<mzIDispatchC> options = QuilCadComm::getGlobalOptions(mzComStringC());
  EXPECT_FALSE(options.isValid());
  // A missing option set: the read fails, is shown (the host offers no framework) and gives the
  // default.
  EXPECT_EQ(QuilCadComm::getGlobalOption(options, mzComStringC("Placement"), mzComStringC("PL_DisplayDialog"),
                                         mzComVariantC("1"))
                .toString()
                .toStdString(),
            "1");
}

TEST_F(environmentTest, TheLocalContextIsMadeOncePerEngineRun) {
  startWith("options.psx");
  const QuilCadComm::mzComApiPtrT<mzIDispatchC> first = QuilCadComm::getLocalContext();
  const QuilCadComm::mzComApiPtrT<mzIDispatchC> second = QuilCadComm::getLocalContext();
  ASSERT_TRUE(first.isValid());
  // Equal interface pointers show that the second call handed out the stored context instead of
  // making another.
  EXPECT_EQ(first.get().iface(), second.get().iface());
  EXPECT_EQ(calls("CreateContext"), 1u);
  // The engine stops (every copy lets go of the context) and starts again: a new context.
  ASSERT_EQ(host_.control()->stop(), 0u);
  // The test never resets its two copies; they become empty because the stopping engine makes each
  // pointer let go.
  EXPECT_FALSE(first.isValid());
  EXPECT_FALSE(second.isValid());
  ASSERT_EQ(host_.control()->start(), 0u);
  const QuilCadComm::mzComApiPtrT<mzIDispatchC> third = QuilCadComm::getLocalContext();
  EXPECT_TRUE(third.isValid());
  // The journal runs on over the restart, so the count is one context for each of the two engine
  // runs. The same goes for the one variable added to each context.
  EXPECT_EQ(calls("CreateContext"), 2u);
  EXPECT_EQ(calls("AddVariable"), 2u);
  {
    // An activation scope activates for its lifetime.
    const QuilCadComm::localContextScopeC scope;
    EXPECT_EQ(calls("activate"), 1u);
    // Still 0 while the scope object lives; its destructor at the closing brace makes the count 1.
    EXPECT_EQ(calls("Deactivate"), 0u);
  }
  EXPECT_EQ(calls("Deactivate"), 1u);
}

TEST_F(environmentTest, LoadEnvironmentRegistersTheApplicationAndKeepsPointerAndNameEvenWithoutAnEngine) {
  startWith("options.psx");
  const mzComPtrC proxy(static_cast<proxyObjectC*>(new testCadProxyC)->getControllingObject());
  const mzComStringC version = QuilCadComm::formatVersionString(9, 0, 3, 102381);
  EXPECT_EQ(version.toStdString(), "9.0.3 Build 102381");
  mzComStringC text("old");
  // The old content is replaced, not appended to.
  QuilCadComm::formatVersionString(text, 9, 0, 3, 102381);
  EXPECT_EQ(text.toStdString(), "9.0.3 Build 102381") << "the form with the text first";
  EXPECT_TRUE(QuilCadComm::loadEnvironment(proxy, "seiface", version));
  EXPECT_EQ(QuilCadComm::applicationName().toStdString(), "seiface");
  // The proxy is converted to mzIDispatchC first, so that both sides are the same kind of
  // interface. Pointers to different interfaces of one object need not be equal.
  EXPECT_EQ(QuilCadComm::applicationPointer().get().iface(), mzIDispatchC(proxy).iface());
  // Loading the environment does not bind by itself.
  EXPECT_FALSE(QuilCadComm::isBound());
  const std::vector<hostJournalEntryS> journal = simulation().journal();
  // The sizes are asserted before the entry and its arguments are indexed; the argument at index 1
  // is the version text.
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].member, "registerApplicationInfo");
  ASSERT_EQ(journal[0].arguments.size(), 5u);
  EXPECT_EQ(journal[0].arguments[1].textValue, "9.0.3 Build 102381");
  // Without an engine: false, but pointer and name are stored first.
  const mzComPtrC other(static_cast<proxyObjectC*>(new testCadProxyC)->getControllingObject());
  // Only the access to the engine is refused. The simulation stays alive, so its journal can still
  // be read afterwards.
  host_.control()->refuseEngineInterface(true);
  EXPECT_FALSE(QuilCadComm::loadEnvironment(other, "swiface", version));
  host_.control()->refuseEngineInterface(false);
  EXPECT_EQ(QuilCadComm::applicationName().toStdString(), "swiface");
  EXPECT_EQ(QuilCadComm::applicationPointer().get().iface(), mzIDispatchC(other).iface());
  // Still the single entry of the first load: the failed one registered nothing with the host.
  EXPECT_EQ(simulation().journal().size(), 1u);
  // The local context carries the application as "UserApp".
  ASSERT_TRUE(QuilCadComm::getLocalContext().isValid());
  bool carried = false;
  for (const hostJournalEntryS& entry : simulation().journal()) {
    // One matching entry is enough. The argument count is tested before the arguments are indexed,
    // as entries of other members may have fewer.
    carried = carried ||
              (entry.member == "AddVariable" && entry.arguments.size() == 2 &&
               entry.arguments[0].textValue == "UserApp" && entry.arguments[1].kind == hostValueS::object);
  }
  EXPECT_TRUE(carried);
}

}  // namespace
