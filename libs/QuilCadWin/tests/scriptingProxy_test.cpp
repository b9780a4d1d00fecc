// Windows automation objects wrapped for the host's scripts, against the simulated host
// in-process.

#include "QuilCadWin/scriptingProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QuilMetaApi/metaTreeApi.h"
#include "cad/automation/automationObject.h"
#include "cadWinTestSupport.h"
#include "zentrova/zentrovaHost.h"

namespace {

using QuilCadWin::createScriptingProxy;
using win32::automationObjectC;

std::string dataPath(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/libs/QuilCadWin/tests/data/" + name;
}

// The journal equals the expected file (compared as trees).
::testing::AssertionResult journalIs(hostSimulationC& host, const std::string& expectedFile) {
  IMetaTreeApi* store = getMetaTreeApi();
  if (!store) return ::testing::AssertionFailure() << "no tree store";
  metaTreePtrT expected = nullptr;
  if (store->readFile(dataPath(expectedFile).c_str(), &expected) != 0)
    return ::testing::AssertionFailure() << "cannot read " << expectedFile;
  metaTreePtrT actual = host.journalTree();
  int32_t equal = 0;
  // A comparison that itself fails counts as a difference, so both the zero return and a non-zero
  // equal are needed. The text is written before the two trees are released, because the failure
  // message still shows it afterwards.
  const bool same = store->compareTrees(actual, expected, 1, &equal) == 0 && equal;
  std::string text;
  (void)store->writeString(actual, &text, 1, 0);
  (void)store->releaseNode(actual);
  (void)store->releaseNode(expected);
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the journal is\n" << text;
}

// A CAD object with a property "Name" and a method "Scale"(value, factor).
class scriptingProxyTest : public ::testing::Test {
 protected:
  // When the host does not start, the assertion leaves SetUp early and part_ stays null; TearDown
  // tests for that.
  void SetUp() override {
    ASSERT_TRUE(host_->start(QUIL_INST_DIR));
    part_ = automationObjectC::create();
    part_->addProperty(u"Name", 3, _variant_t("bolt"));
    // Numbers 3 and 8 are the member ids the journal shows later. For the arguments 10 and 0.5 the
    // method answers 5, and Detach hands that variant to the caller without clearing it.
    part_->addMember(u"Scale", 8, DISPATCH_METHOD, [](automationObjectC::callS& call) -> HRESULT {
      if (call.arguments.size() != 2) return DISP_E_BADPARAMCOUNT;
      const double value = _variant_t(*call.arguments[0]);
      const double factor = _variant_t(*call.arguments[1]);
      *call.result = _variant_t(value * factor).Detach();
      return S_OK;
    });
  }
  void TearDown() override {
    host_->stop();
    host_->unloadModules();
    // The simulation keeps the arguments of the calls made on it until it goes.
    host_.reset();
    if (!part_) return;
    // The host goes first, since it may still hold arguments that refer to the object. What
    // remains is the one reference from create(), which the Release below gives back.
    EXPECT_EQ(part_->references(), 1) << "every wrapper let go of the object";
    part_->Release();
  }
  std::unique_ptr<zentrovaHostC> host_ = std::make_unique<zentrovaHostC>();
  automationObjectC* part_ = nullptr;
};

// Follows a script's calls from the exchange service through the proxy to the object, then checks
// them from both sides: in the object's own journal and in the simulated host's.
TEST_F(scriptingProxyTest, AHostScriptCallsTheWrappedObjectByName) {
  ASSERT_TRUE(host_->startSimulation(dataPath("scripting.psx")));
  logCaptureC log;
  {
    // The inner block ends the life of the proxy, the argument array and the result before the
    // checks.
    mzIDispatchC proxy = createScriptingProxy(part_);
    ASSERT_TRUE(proxy.isValid());
    EXPECT_EQ(log.messages(), std::vector<std::string>{"create ok"});
    // The exchange service's rules call the proxy back on the host's thread.
    mzIDispatchC xchg = mzIDispatchC::getActiveObject("iface.xchgservice", 0);
    mzComVariantArrayC arguments;
    arguments.append(mzComVariantC(proxy));
    mzComVariantC result;
    ASSERT_EQ(xchg.invoke(mzComStringC("ExecuteCallback"), arguments, result), 0u);
    // The call-backs run on another thread, so the object's journal is complete only after this
    // wait.
    host_->simulation()->waitForCallbacks();
  }
  const auto calls = part_->journal();
  // An assertion rather than an expectation, because the lines below index entries 0 to 2.
  ASSERT_EQ(calls.size(), 3u) << "the three call-backs reached the object";
  EXPECT_EQ(calls[0].member, 3);
  EXPECT_EQ(calls[0].flags, DISPATCH_PROPERTYGET);
  EXPECT_EQ(calls[1].member, 8);
  EXPECT_EQ(calls[1].argumentTexts, (std::vector<std::u16string>{u"10", u"0.5"}));
  // Automation passes the new value of a property put as an argument named DISPID_PROPERTYPUT;
  // here it turns "bolt" into "nut".
  EXPECT_EQ(calls[2].namedArguments, std::vector<DISPID>{DISPID_PROPERTYPUT});
  EXPECT_EQ(static_cast<_bstr_t>(part_->propertyValue(3)).toUtf8(), "nut");
  EXPECT_TRUE(journalIs(*host_->simulation(), "scripting.journal.psx"));
}

TEST_F(scriptingProxyTest, AnswersAnEmptyObjectWhenNoWrapperCanBeHad) {
  EXPECT_FALSE(createScriptingProxy(part_).isValid()) << "the engine knows no such class";
  ASSERT_TRUE(host_->startSimulation(dataPath("standin.psx")));
  // Shows that the class can be created now, so the empty answer below comes from the missing
  // interface and not from a missing class.
  EXPECT_TRUE(mzIDispatchC::createObject("comadapter.dspwrapper").isValid());
  EXPECT_FALSE(createScriptingProxy(part_).isValid()) << "an object without mzIComDispatchWrapper";
}

TEST_F(scriptingProxyTest, WrapsANullObjectToo) {
  ASSERT_TRUE(host_->startSimulation(dataPath("scripting.psx")));
  mzIDispatchC empty = createScriptingProxy(nullptr);
  ASSERT_TRUE(empty.isValid());
  mzComVariantC value;
  // The wrapper exists without an object behind it, so the error appears only at the first access.
  // The cast matches the signed E_POINTER to the unsigned return.
  EXPECT_EQ(empty.getProperty(mzComStringC("Name"), value), static_cast<unsigned>(E_POINTER))
      << "nothing to call";
}

}  // namespace
