// The application proxy as scripts and the host see it: calls by name, objects by name, its
// message interface, its registration and its lifetime.
#include "QuilCadComm/cadApplicationProxy.h"

#include <gtest/gtest.h>

#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "commTestSupport.h"
#include "testCadProxy.h"

namespace {

// A proxy that answers only what the base class answers.
class plainProxyC final : public QuilCadComm::cadApplicationProxyC {
 public:
  // A status other than 0 says that the link gives no name; the text is left untouched, and a
  // script reading "CadName" gets an empty one.
  unsigned getCadName(mzComStringC&) override { return 1; }
  unsigned getCadVersion(mzComStringC&) override { return 1; }
};

// Takes ownership through the controlling object. The raw proxy pointer a test keeps beside it is
// usable only while a holder lives, so the holder has to outlast each use of that pointer.
mzComPtrC hold(proxyObjectC* proxy) { return mzComPtrC(proxy->getControllingObject()); }

class cadApplicationProxyTest : public commHostTest {};

// The rows share one proxy and its counters add up, so their order matters: three spellings of
// OnCommandLineInitialized reach the same counter and expect 1, 2 and 3. A spelling that missed
// the method would leave its count one short.
TEST_F(cadApplicationProxyTest, ScriptCallsReachTheVirtualOperationsInAnyLetterCase) {
  startWith("plain.psx");
  auto* proxy = new testCadProxyC;
  const mzComPtrC held = hold(proxy);
  mzIDispatchC script(held);
  const struct {
    const char* name;
    unsigned flags;
    const int32_t* counter;
    int32_t calls;
  } cases[] = {
      {"OnCommandLineInitialized", mzDispatchMethod, &proxy->commandLine, 1},
      {"OncommandLineInitialized", mzDispatchMethod, &proxy->commandLine, 2},
      {"oncommandlineinitialized", mzDispatchMethod, &proxy->commandLine, 3},
      {"ONGUIINITIALIZED", mzDispatchMethod, &proxy->gui, 1},
      {"OnScriptingInitialized", mzDispatchMethod, &proxy->scripting, 1},
      {"onapplicationinitialized", mzDispatchMethod, &proxy->application, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mzComVariantC result;
    // Asserted rather than expected, because the checks after it read the result of this call.
    ASSERT_EQ(script.invoke(mzComStringC(c.name), mzComVariantArrayC(), result), 0u);
    EXPECT_EQ(result.type(), mzVariantInt);
    EXPECT_EQ(result.toInt(), 0);
    EXPECT_EQ(*c.counter, c.calls);
  }
  EXPECT_EQ(script.getProperty(mzComStringC("CadName")).toString().toStdString(), "testcad");
  // Properties are matched without regard to letter case too, not only methods.
  EXPECT_EQ(script.getProperty(mzComStringC("cadversion")).toString().toStdString(), "1.0");
  // The base class answers 0 to each lifecycle call and an empty name when the link gives none.
  auto* plain = new plainProxyC;
  const mzComPtrC heldPlain = hold(plain);
  mzIDispatchC plainScript(heldPlain);
  mzComVariantC result;
  ASSERT_EQ(plainScript.invoke(mzComStringC("OnGuiInitialized"), mzComVariantArrayC(), result), 0u);
  EXPECT_EQ(result.toInt(), 0);
  EXPECT_EQ(plainScript.getProperty(mzComStringC("CadName")).toString().toStdString(), "");
}

// A miss is no error for a script: the invoke still answers 0 and only the returned object is
// empty. "zkttools.config" tells the two methods apart, as CreateObject can make one while
// GetObject finds none running.
TEST_F(cadApplicationProxyTest, GetObjectAndCreateObjectHandTheScriptAnObjectOrAnEmptyOne) {
  startWith("plain.psx");
  const mzComPtrC held = hold(new testCadProxyC);
  mzIDispatchC script(held);
  const struct {
    const char* method;
    const char* name;
    bool found;
  } cases[] = {
      {"GetObject", "iface.configservice", true}, {"GetObject", "no.such.service", false},
      {"GetObject", "zkttools.config", false},  // a class, not a running object
      {"CreateObject", "zkttools.config", true},  {"CreateObject", "no.such.class", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.name);
    mzComVariantArrayC arguments;
    arguments.append(mzComVariantC(c.name));
    mzComVariantC result;
    ASSERT_EQ(script.invoke(mzComStringC(c.method), arguments, result), 0u);
    EXPECT_EQ(result.toDispatch().isValid(), c.found);
  }
  // The virtual operations answer the status as well.
  auto* proxy = new testCadProxyC;
  const mzComPtrC heldProxy = hold(proxy);
  mzIDispatchC out;
  EXPECT_EQ(proxy->getObject(mzComStringC("iface.configservice"), out), 0u);
  EXPECT_TRUE(out.isValid());
  // The same variable still holds the service found just before, so the emptiness checked next
  // proves that a miss clears it instead of leaving the old object in place.
  EXPECT_EQ(proxy->getObject(mzComStringC("no.such.service"), out), 1u);
  EXPECT_FALSE(out.isValid());
  EXPECT_EQ(proxy->createObject(mzComStringC("zkttools.config"), out), 0u);
  EXPECT_TRUE(out.isValid());
}

// The inner block bounds the lifetime: both holders end with it, and the flag handed to the proxy
// tells whether the proxy went with them.
TEST_F(cadApplicationProxyTest, HandsOutItsMessagePartWhichSharesTheCountAndShowsNothing) {
  startWith("plain.psx");
  bool gone = false;
  auto* proxy = new testCadProxyC({}, &gone);
  {
    const mzComPtrC held = hold(proxy);
    const mzComPtrT<mzIComAppMessageIface> messages(held);
    ASSERT_TRUE(messages.isValid());
    // Equal addresses show that the message interface is a part of the proxy itself, not a
    // separate helper object.
    EXPECT_EQ(static_cast<mzIComAppMessageIface*>(proxy), messages.iface());
    // One reference from held and one from messages. With a count of its own for the message part,
    // the proxy would still stand at 1.
    EXPECT_EQ(proxy->refCount(), 2);
    int32_t reply = 7;
    // The two operations answer differently: 1 for the message box, 0 for the window message.
    EXPECT_EQ(messages->showMessageBox(mzComStringC("Save?"), 4, reply), 1u);
    EXPECT_EQ(messages->showWindowMessage(mzComStringC("done")), 0u);
    // The proxy's other interfaces stay those of proxyObjectC.
    EXPECT_TRUE(mzComPtrT<mzIDispatch>(held).isValid());
    EXPECT_TRUE(mzComPtrT<mzIThreadAffinity>(held).isValid());
    EXPECT_FALSE(gone);
  }
  // Both references are released by now, so the count fell from 2 to 0 and the proxy was
  // destroyed.
  EXPECT_TRUE(gone);
  // An empty journal shows that neither message call was passed on to the simulated host.
  EXPECT_TRUE(simulation().journal().empty());
}

TEST_F(cadApplicationProxyTest, IsRegisteredWithTheProxyFactoryWhenTheEngineStarts) {
  startWith("plain.psx");
  mzComPtrT<mzIComEngine> engine;
  // Has to come before the factory lookups: the class is registered when the listeners are
  // attached.
  ASSERT_EQ(mzComGetEngine(engine), 0u);  // attaches this program's listeners
  const proxyMemberDescListS* found = proxyFactoryC::instance()->findClass("cadApplicationProxyC");
  // Compares addresses, so the factory must hold the class's own static descriptor and not merely
  // one of the same name.
  EXPECT_EQ(found, &QuilCadComm::cadApplicationProxyC::descriptor);
  EXPECT_TRUE(proxyFactoryC::instance()->inherits("cadApplicationProxyC", "proxyObjectC"));
  EXPECT_NE(
      QuilCadComm::cadApplicationProxyC::proxyType().getName().toStdString().find("cadApplicationProxyC"),
      std::string::npos);
  // Repeated calls have to give the same type object, so callers may compare types by address.
  EXPECT_EQ(&QuilCadComm::cadApplicationProxyC::proxyType(), &QuilCadComm::cadApplicationProxyC::proxyType());
}

}  // namespace
