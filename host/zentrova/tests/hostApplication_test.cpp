// The host side of "Zentrova.application" (signal connections and loops) and the host's
// character-set converter factory.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"
#include "hostTestSupport.h"
#include "quilcore/mzICharsetFactory.h"
#include "zentrova/hostCharset.h"
#include "zentrova/zentrovaHost.h"

namespace {

// Runs the host on small scripts and checks, through calls by name, how receivers are tied to
// signals, when loops return, under which names the application is found and how character sets
// are converted. A typical test starts with startWith, takes an object by getActiveObject or
// createObject, calls it with an argument list and compares the status, then the result or the
// host's journal. Tests that go through several scripts stop the host and unload its modules at
// the end of a pass, before the next startWith. The test of the rules only parses text.
class hostApplicationTest : public hostSimulationTest {};

// Returns the status of the call and drops its result, so 0 means connected. The arguments go in
// as signal, receiver, method; the member name is left to the caller so that its spelling can vary
// in case.
unsigned connect(mzIDispatchC& app, const char* member, const char* signal, proxyObjectC* receiver,
                 const char* method) {
  mzComVariantArrayC arguments;
  arguments.append(mzComVariantC(signal));
  arguments.append(mzComVariantC(receiver));
  arguments.append(mzComVariantC(method));
  mzComVariantC result;
  return app.invoke(mzComStringC(member), arguments, result);
}

// Two receivers share one signal and a third waits for another, so the counts 1, 1 and 0 show both
// that a signal reaches more than one receiver and that it passes over those connected to a
// different text.
TEST_F(hostApplicationTest, SignalsCallTheirReceiversWhileALoopRunsUntilTheScriptEndsIt) {
  startWith("signals.psx");
  mzIDispatchC app = mzIDispatchC::getActiveObject("Zentrova.application", 0);
  ASSERT_TRUE(app.isValid());
  auto* first = new pingC;
  auto* second = new pingC;
  auto* other = new pingC;
  // These references keep the receivers alive to the end of the test, where their counters are
  // read through the plain pointers.
  const mzComPtrC held[] = {mzComPtrC(first->getControllingObject()),
                            mzComPtrC(second->getControllingObject()),
                            mzComPtrC(other->getControllingObject())};
  EXPECT_EQ(connect(app, "connectsignal", "guiInitialized()", first, "Ping"), 0u);
  EXPECT_EQ(connect(app, "connectsignal", "applicationInitialized()", other, "Ping"), 0u);
  EXPECT_EQ(connect(app, "ConnectSignal", "guiInitialized()", second, "ping"), 0u);
  // The loop runs the call-backs marshalled to this thread and returns at the script's end.
  mzComVariantC result;
  EXPECT_EQ(app.invoke(mzComStringC("EventLoop"), mzComVariantArrayC(), result), 0u);
  EXPECT_EQ(first->calls, 1);
  EXPECT_EQ(second->calls, 1);
  EXPECT_EQ(other->calls, 0);
  EXPECT_EQ(first->pinged, 5);
  EXPECT_EQ(first->thread, std::this_thread::get_id());
  EXPECT_EQ(second->thread, std::this_thread::get_id());
  // The second end was due already: this loop returns at once.
  EXPECT_EQ(app.invoke(mzComStringC("ServiceLoop"), mzComVariantArrayC(), result), 0u);
  // Three signals have been connected by now, yet the property must read 0: it does not count
  // signal connections.
  EXPECT_EQ(app.getProperty(mzComStringC("externalConnectionCount")).toInt(), 0);
  // The journal is compared after the wait, so that a call-back still under way cannot leave it
  // short of an entry.
  host_.simulation()->waitForCallbacks();
  EXPECT_TRUE(journalIs(*host_.simulation(), "signals.journal.psx"));
}

TEST_F(hostApplicationTest, ConnectionsAreCheckedLikeEveryMemberAndDroppedWhenTheHostStops) {
  startWith("signals.psx");
  mzIDispatchC app = mzIDispatchC::getActiveObject("Zentrova.application", 0);
  ASSERT_TRUE(app.isValid());
  auto* receiver = new pingC;
  const mzComPtrC held(receiver->getControllingObject());
  mzComVariantArrayC two;
  two.append(mzComVariantC("guiInitialized()"));
  two.append(mzComVariantC(static_cast<proxyObjectC*>(receiver)));
  mzComVariantC result;
  EXPECT_EQ(app.invoke(mzComStringC("connectsignal"), two, result), hostBadArgumentCount);
  EXPECT_EQ(app.getProperty(mzComStringC("ServiceLoop"), result), hostWrongCallKind);
  // Taken after the array above was filled, so whatever reference that array holds is part of the
  // baseline and does not disturb the differences below.
  const int32_t before = receiver->refCount();
  EXPECT_EQ(connect(app, "connectsignal", "guiInitialized()", receiver, "Ping"), 0u);
  // The host keeps the receiver (and, as for every member, the arguments of the latest call).
  const int32_t connected = receiver->refCount();
  EXPECT_GT(connected, before);
  host_.stop();
  // Stopping gives up the connection's reference, but not yet that of the kept arguments. With 1
  // before, and one reference each for connection and arguments, the count goes 3 when connected,
  // 2 after the stop and 1 after the unload.
  EXPECT_EQ(receiver->refCount(), connected - 1);
  // The arguments kept go before the modules unload: their objects may be the modules'.
  host_.unloadModules();
  EXPECT_EQ(receiver->refCount(), before);
}

TEST_F(hostApplicationTest, TheApplicationRunsUnderBothNamesAsOneObjectOrUnderNeither) {
  const struct {
    const char* script;
    bool running;
  } cases[] = {{"alias-default.psx", true}, {"alias-script.psx", true}, {"alias-absent.psx", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    startWith(c.script);
    mzIDispatchC byName = mzIDispatchC::getActiveObject("Zentrova.application", 0);
    mzIDispatchC byAlias = mzIDispatchC::getActiveObject("zkttools.application", 0);
    EXPECT_EQ(byName.isValid(), c.running);
    EXPECT_EQ(byAlias.isValid(), c.running);
    if (c.running) {
      // Compares the interface pointers: two objects that merely behave alike would not pass.
      EXPECT_EQ(byName.iface(), byAlias.iface());
      // Member names compare without regard to case.
      mzComVariantC document;
      EXPECT_EQ(byAlias.getProperty(mzComStringC("Activedocument"), document), 0u);
    }
    host_.stop();
    host_.unloadModules();
  }
}

TEST(hostScript, RefusesBadSignalAndLoopRules) {
  // Messages are compared whole, so a new wording in the parser has to be repeated here. The first
  // text declares the object "a", which gives TARGET an existing object to name; the refusal then
  // comes from its place beside SIGNAL.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"OBJECT(NAME(\"a\")) RULE(START SIGNAL(\"s()\") TARGET(OBJECT(\"a\")))",
       "RULE: SIGNAL and ENDLOOP take no TARGET or CALL"},
      {"RULE(START ENDLOOP CALL(\"x\"))", "RULE: SIGNAL and ENDLOOP take no TARGET or CALL"},
      {"RULE(START ENDLOOP(1))", "RULE: ENDLOOP takes nothing"},
      {"RULE(START SIGNAL(\"\"))", "RULE: SIGNAL needs a text"},
      {"RULE(START SIGNAL(1))", "RULE: SIGNAL needs one string"},
  };
  for (const auto& c : cases) {
    // Made anew for each text, so a message left by an earlier case cannot pass for this one's.
    hostScriptS script;
    std::string error;
    EXPECT_FALSE(parseHostScript(store(), c.text, script, error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
  hostScriptS script;
  std::string error;
  ASSERT_TRUE(parseHostScript(
      store(), "RULE(START SIGNAL(\"s()\")) RULE(AFTER(\"framework\" \"x\" 1) ENDLOOP)", script, error))
      << error;
  // Ends the test on a wrong count, since indexing past the end of the vector below would be
  // undefined.
  ASSERT_EQ(script.rules.size(), 2u);
  EXPECT_EQ(script.rules[0].action, hostRuleS::emitSignal);
  EXPECT_EQ(script.rules[0].signal, "s()");
  EXPECT_EQ(script.rules[1].action, hostRuleS::endLoop);
}

TEST_F(hostApplicationTest, TheCharsetFactoryMakesConvertersForKnownNamesOnly) {
  startWith("signals.psx");
  mzComPtrC object;
  // The same id is passed twice: the factory is asked for by the id of its interface, not by a
  // class name.
  ASSERT_EQ(mzComCreateObjectById(mzICharsetFactory::iid(), mzICharsetFactory::iid(), object), 0u);
  const mzComPtrT<mzICharsetFactory> factory(object);
  ASSERT_TRUE(factory.isValid());
  EXPECT_EQ(factory->reservedOperation3(), 1u);
  EXPECT_EQ(factory->reservedOperation4(), 1u);
  // Both names have to be known, in either case of letters; an empty or null source is refused
  // like an unknown one.
  const struct {
    const char* source;
    const char* target;
    bool made;
  } cases[] = {
      {"ISO-8859-1", "UTF-8", true}, {"windows-1252", "utf-16le", true},
      {"klingon", "UTF-8", false},   {"UTF-8", "klingon", false},
      {"", "UTF-8", false},          {nullptr, "UTF-8", false},
  };
  for (const auto& c : cases) {
    // A null source is replaced in the trace, because building a std::string from a null pointer
    // is undefined.
    SCOPED_TRACE(std::string(c.source ? c.source : "(null)") + " -> " + c.target);
    mzComPtrC converter(object);  // a value the failure must empty
    EXPECT_EQ(factory->createConverter(c.source, c.target, converter) == 0, c.made);
    EXPECT_EQ(mzComPtrT<mzICharsetConverter>(converter).isValid(), c.made);
  }
  // The windows code page holds the euro sign that Latin-1 lacks; UTF-16 takes two bytes per unit.
  std::string out = "untouched";
  // Byte 0x80 of windows-1252 is U+20AC, which is E2 82 AC in UTF-8. The result replaces the old
  // text of out and is not appended to it.
  EXPECT_TRUE(hostConvertCharset("windows-1252", "UTF-8", "\x80", out));
  EXPECT_EQ(out, "\xE2\x82\xAC");
  EXPECT_TRUE(hostConvertCharset("UTF-8", "UTF-16LE", "A\xC3\xA9", out));
  // The length is given because the text holds zero bytes: without it the string would end after
  // "A". The low byte of each unit comes first, so U+00E9 is E9 00.
  EXPECT_EQ(out, std::string("A\0\xE9\0", 4));
  out = "untouched";
  // One character without a place in the target fails the whole conversion, and out keeps its
  // marker text instead of receiving a partial result.
  EXPECT_FALSE(hostConvertCharset("UTF-8", "ISO-8859-1", "\xE2\x82\xAC", out));
  EXPECT_EQ(out, "untouched");
}

}  // namespace

namespace {

class hostComProxyTest : public hostSimulationTest {};

// The two flags vary independently: compare.psx offers the proxy but no class to create,
// comproxy-absent.psx the reverse. A running application therefore does not imply that
// createObject can make one.
TEST_F(hostComProxyTest, TheProxyHandsOutTheRunningApplicationUnderItsNameInSmallLetters) {
  const struct {
    const char* script;
    bool proxy;
    // The host's own application is also a class; the script's is only running.
    bool creatable;
  } cases[] = {
      {"alias-default.psx", true, true}, {"compare.psx", true, false}, {"comproxy-absent.psx", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    startWith(c.script);
    mzIDispatchC proxy = mzIDispatchC::createObject("quilcomproxy.quilcomproxy");
    EXPECT_EQ(proxy.isValid(), c.proxy);
    if (c.proxy) {
      mzIDispatchC app = proxy.getObject(mzComStringC("zentrova.application"));
      ASSERT_TRUE(app.isValid());
      // One application, whichever way its name is spelled.
      EXPECT_EQ(app.iface(), mzIDispatchC::getActiveObject("Zentrova.application", 0).iface());
      EXPECT_EQ(app.iface(), mzIDispatchC::getActiveObject("zentrova.application", 0).iface());
    }
    EXPECT_EQ(mzIDispatchC::createObject("zentrova.application").isValid(), c.creatable);
    host_.stop();
    host_.unloadModules();
  }
}

// The property can be read with status 0 even when there is no comparison, so a caller has to test
// the object it gets, not the status.
TEST_F(hostComProxyTest, TheComparisonIsEmptyUnlessTheScriptGivesIt) {
  startWith("alias-default.psx");
  mzIDispatchC app = mzIDispatchC::getActiveObject("zentrova.application", 0);
  ASSERT_TRUE(app.isValid());
  mzComVariantC compare;
  EXPECT_EQ(app.getProperty(mzComStringC("ViewPartCompare"), compare), 0u);
  EXPECT_FALSE(compare.toDispatch().isValid());
}

TEST_F(hostComProxyTest, TheScriptedComparisonJournalsItsCallsWithTheirArguments) {
  startWith("compare.psx");
  // The proxy is a temporary that is gone after this statement; the application it handed out must
  // stay usable without it.
  mzIDispatchC app =
      mzIDispatchC::createObject("quilcomproxy.quilcomproxy").getObject(mzComStringC("zentrova.application"));
  mzIDispatchC compare = app.getProperty(mzComStringC("ViewPartCompare")).toDispatch();
  ASSERT_TRUE(compare.isValid());
  mzComVariantC result;
  mzComVariantArrayC first;
  first.append(mzComVariantC("/catalog/bolt.prj"));
  first.append(mzComVariantC("{LINEID=5},"));
  EXPECT_EQ(compare.invoke(mzComStringC("LoadFirstPart"), first, result), 0u);
  mzComVariantArrayC added;
  added.append(mzComVariantC("/catalog/nut.prj"));
  added.append(mzComVariantC(int32_t{2}));
  added.append(mzComVariantC(int32_t{0}));
  EXPECT_EQ(compare.invoke(mzComStringC("AddComparePart"), added, result), 0u);
  EXPECT_EQ(compare.invoke(mzComStringC("ShowComparePage"), mzComVariantArrayC(), result), 0u);
  EXPECT_TRUE(journalIs(simulation(), "compare.journal.psx"));
}

}  // namespace
