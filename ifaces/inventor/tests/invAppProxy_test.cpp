// The application proxy called by name, as the host's scripts call it, with the Inventor stand-in
// running in process or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilMetaApi/dlliface/mBaseDll.h"
#include "cadWinTestSupport.h"
#include "inventor/invRelease.h"
#include "invlinkTestSupport.h"
#include "myAppProxy.h"
#include "translatorTestSupport.h"

namespace {

// The status starts at 99, which is none of the statuses expected here (0, 1 and 4), so an answer
// that was never filled in cannot pass for a real one.
struct answerS {
  unsigned status = 99;
  mzComVariantC result;
};

// Goes through invokeByName and not the C++ methods, so name lookup, argument matching and
// conversion are tested too. The arguments keep the order of values; the exception object is
// dropped, so a failure shows only in the status.
answerS callByName(myAppProxy* proxy, const char* name, unsigned flags,
                   const std::vector<mzComVariantC>& values = {}) {
  mzComVariantArrayC arguments;
  for (const mzComVariantC& value : values) arguments.append(value);
  answerS answer;
  mzComPtrT<mzIException> exception;
  answer.status = proxy->invokeByName(mzComStringC(name), flags, arguments, answer.result, exception);
  return answer;
}

class appProxyTest : public invStandinTest {
 protected:
  void SetUp() override {
    invStandinTest::SetUp();
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.registerServices());
    attachTestProgram();
    proxy_ = new myAppProxy();
    // held_ keeps the proxy alive; proxy_ is a plain pointer for direct calls and must not be used
    // once held_ is released.
    held_ = mzComPtrC(proxy_->getControllingObject());
  }
  void TearDown() override {
    held_ = mzComPtrC();
    invStandinTest::TearDown();
  }
  myAppProxy* proxy_ = nullptr;
  mzComPtrC held_;
};

TEST_F(appProxyTest, AnswersInventorsNameTheReleaseFooAndTheFourHooks) {
  struct caseS {
    const char* name;
    unsigned flags;
    const char* text;
  };
  const caseS cases[] = {
      {"CadName", mzDispatchPropertyGet, "INVENTOR"},
      {"CadVersion", mzDispatchPropertyGet, "2012"},
      {"Foo", mzDispatchMethod, "42"},
      {"OnApplicationInitialized", mzDispatchMethod, "0"},
      {"OnGuiInitialized", mzDispatchMethod, "0"},
      {"OnScriptingInitialized", mzDispatchMethod, "0"},
      {"OnCommandLineInitialized", mzDispatchMethod, "0"},
  };
  for (const caseS& c : cases) {
    const answerS answer = callByName(proxy_, c.name, c.flags);
    EXPECT_EQ(answer.status, 0u) << c.name;
    EXPECT_EQ(answer.result.toString().toStdString(), c.text) << c.name;
  }
  // The proxy already exists when the year changes: getCadVersion asks for the release at each
  // call, so 2009 shows at once.
  invlink::setInvReleaseYear(2009);
  EXPECT_EQ(callByName(proxy_, "CadVersion", mzDispatchPropertyGet).result.toString().toStdString(), "2009");
  // The year is not part of the proxy and would outlive this test. A failed EXPECT does not leave
  // the test, so this line is reached after a mismatch too.
  invlink::setInvReleaseYear(0);
}

TEST_F(appProxyTest, GetDefaultTemplateAsksTheRunningInventorsFileManager) {
  control().addJournalFilter("FileManager", nullptr);
  const answerS answer =
      callByName(proxy_, "GetDefaultTemplate", mzDispatchMethod, {mzComVariantC(12290), mzComVariantC(8962)});
  EXPECT_EQ(answer.status, 0u);
  EXPECT_EQ(answer.result.toString().toStdString(), invtest::installed + "/templates/part.ipt");
  const metaObjectC calls = journalShowing(QUIL_INST_DIR, "INST");
  const metaFixtureC expected(invlinkData, "template.psx");
  EXPECT_TRUE(sameTree(calls.getThis(), expected.part("LOOKUP", "JOURNAL")))
      << "type, measure, 9729 and the fourth argument left out";
}

// GetDefaultTemplate converts both arguments before it looks for Inventor, so a text or an empty
// value gives 4 even with Inventor running. With good numbers and no Inventor, the E_POINTER
// raised inside the method comes back as 1.
TEST_F(appProxyTest, GetDefaultTemplateFailsWithoutInventorOrWithArgumentsThatAreNoNumbers) {
  struct caseS {
    const char* name;
    std::vector<mzComVariantC> arguments;
    bool running;
    unsigned status;  // 1 the member failed, 4 no member took the arguments
  };
  const caseS cases[] = {
      {"not running", {mzComVariantC(12290), mzComVariantC(8962)}, false, 1},
      {"a text", {mzComVariantC("part"), mzComVariantC(8962)}, true, 4},
      {"an empty measure", {mzComVariantC(12290), mzComVariantC()}, true, 4},
      {"one argument", {mzComVariantC(12290)}, true, 4},
  };
  for (const caseS& c : cases) {
    // Set for each row, since the previous row's state would otherwise carry over.
    control().setRunning(c.running ? 1 : 0);
    const answerS answer = callByName(proxy_, "GetDefaultTemplate", mzDispatchMethod, c.arguments);
    EXPECT_EQ(answer.status, c.status) << c.name;
    EXPECT_FALSE(answer.result.hasValue()) << c.name;
  }
  // Called directly, the missing Inventor is the invalid pointer.
  control().setRunning(0);
  // No invokeByName stands between here and the method, so the exception itself arrives instead of
  // a status. An exception of another type is not caught and fails the test.
  try {
    (void)proxy_->GetDefaultTemplate(mzComVariantC(12290), mzComVariantC(8962));
    ADD_FAILURE() << "no Inventor raises";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
}

TEST_F(appProxyTest, TheDestructionIsTraced) {
  const logCaptureC log(true);
  // Drops the last reference while the log is being captured, so the destructor's trace falls
  // inside it. TearDown then only clears an empty pointer.
  held_ = mzComPtrC();
  const std::vector<std::string> traces = log.traces();
  const auto entry = std::find(traces.begin(), traces.end(), "0 ~myAppProxy()");
  ASSERT_NE(entry, traces.end()) << "the entry record";
  // entry[1] is read below, so the entry record must not be the last one.
  ASSERT_NE(entry + 1, traces.end());
  EXPECT_EQ(entry[1], "1 ") << "its exit record next";
}

TEST(toIntChecked, ConvertsNumbersAndRefusesEmptyAndNonNumericArguments) {
  zentrovaHostC host;
  ASSERT_TRUE(host.start(QUIL_INST_DIR));
  EXPECT_EQ(mzComVariantC::toIntChecked(mzComVariantC(12290)), 12290);
  EXPECT_EQ(mzComVariantC::toIntChecked(mzComVariantC("8962")), 8962) << "a decimal text converts";
  // Zero is a valid number and must not be mistaken for the empty value, which throws.
  EXPECT_EQ(mzComVariantC::toIntChecked(mzComVariantC(0)), 0);
  EXPECT_THROW((void)mzComVariantC::toIntChecked(mzComVariantC()), proxyAutoTypeCastExceptionC);
  EXPECT_THROW((void)mzComVariantC::toIntChecked(mzComVariantC("part")), proxyAutoTypeCastExceptionC);
  (void)host.stop();
}

}  // namespace

namespace {

// Each call starts with -7, which no member answers, so a value still at -7 shows that the failed
// call wrote nothing. "CadName" fails although the member exists, because its text is no integer.
TEST_F(appProxyTest, CallIntAnswersTheIntegerOfACallByNameOrLeavesTheValue) {
  const mzIDispatchC proxy(mzComPtrC(proxy_->getControllingObject()));
  struct caseS {
    const char* name;
    unsigned flags;
    bool empty;     // on an empty object
    bool answered;  // 0 and the integer
    int32_t value;
  };
  const caseS cases[] = {
      {"Foo", mzDispatchMethod, false, true, 42},  // the text "42" converts
      {"OnGuiInitialized", mzDispatchMethod, false, true, 0},
      {"CadName", mzDispatchPropertyGet, false, false, -7},  // "INVENTOR" does not
      {"NoSuchMember", mzDispatchMethod, false, false, -7},
      {"Foo", mzDispatchMethod, true, false, -7},
  };
  for (const caseS& c : cases) {
    int32_t value = -7;
    // The last row repeats "Foo" on an empty object, so only the missing object can explain why it
    // fails where the first row answers 42.
    const unsigned status = mzIDispatchC::callInt(c.empty ? mzIDispatchC() : proxy, mzComStringC(c.name),
                                                  c.flags, mzComVariantArrayC(), value);
    EXPECT_EQ(status == 0, c.answered) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

TEST(getOptionsChild, AnswersTheOptionsChildAndAppendsItOnlyWhenMissing) {
  const metaObjectC format = metaObjectC::create(mzComStringC("OUTFMT"), true);
  const mBaseDllC view(format.getThis(), false);
  const metaTreePtrT first = view.getOptionsChild().getThis();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(keyOf(first), "OPTIONS");
  EXPECT_EQ(view.getOptionsChild().getThis(), first) << "the same child the second time";
  // The same pointer twice does not rule out a second child appended behind the first, so the
  // children are counted as well.
  size_t children = 0;
  for (metaTreePtrT child = metaops::firstChild(format.getThis()); child; child = metaops::nextSibling(child))
    ++children;
  EXPECT_EQ(children, 1u);
}

}  // namespace
