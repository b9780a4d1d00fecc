// The call-backs and requests to the host's exchange and creation-option services, against the
// simulated host: which calls they make (the journal), what they answer and what they show.
#include "QuilCadXchg/hostCallbacks.h"

#include <gtest/gtest.h>

#include "QuilCadComm/environment.h"
#include "QuilCadWin/tests/cadWinTestSupport.h"
#include "xchgTestSupport.h"

namespace {

using namespace QuilCadXchg;

bool callBack(metaTreePtrT part) {
  mzComVariantC result;
  return executeCallback(mzComStringC("DocOnSave"), part, mzIDispatchC(), result);
}
bool checkIn(metaTreePtrT) { return nativeCheckin(mzComStringC("/tmp/bolt.psx")); }
bool postProcess(metaTreePtrT part) { return postProcessNativeCheckin(part, mzComStringC("seiface")); }
bool exportFile(metaTreePtrT) {
  return exportFileFromZentrova(mzComStringC("STEP"), mzComStringC("214"), mzComStringC("/tmp/bolt.stp"));
}
bool setupNamed(metaTreePtrT part) { return setupMetaCreationOptions(part, mzComStringC("seiface")); }
bool setupDefault(metaTreePtrT part) { return setupMetaCreationOptions(part); }
bool shapeSeek(metaTreePtrT) { return startShapeSeek(mzComStringC("/tmp/bolt.stp"), mzComStringC("/tmp")); }

// One request against one script: what it answers and the journal of the case of that name
// (requests.journals.psx) with the calls, the local context around them and the reports shown.
struct requestCaseS {
  const char* name;
  const char* script;
  bool (*request)(metaTreePtrT part);
  bool answer;
};

const requestCaseS requestCases[] = {
    // the services answer
    {"executeCallbackRuns", "requests.psx", callBack, true},
    {"nativeCheckinAnswers", "requests.psx", checkIn, true},
    {"postProcessAnswers", "requests.psx", postProcess, true},
    {"exportAnswersWithoutTheContext", "requests.psx", exportFile, true},
    {"setupWithConfigNameAnswers5", "requests.psx", setupNamed, true},
    {"setupAnswers0", "requests.psx", setupDefault, false},
    {"shapeSeekAnswers", "requests.psx", shapeSeek, true},
    // answers of the wrong kind: a text is no truth value (quietly false), no integer (shown)
    {"nativeCheckinAnswersText", "odd.psx", checkIn, false},
    {"setupAnswersText", "odd.psx", setupDefault, false},
    // the factory knows no key for the part: no host object
    {"executeCallbackWithoutHostObject", "plain.psx", callBack, false},
    {"postProcessWithoutHostObject", "plain.psx", postProcess, false},
    {"setupWithoutHostObject", "plain.psx", setupNamed, false},
    // the services are missing: logged only, or shown as the failed call on no object
    {"executeCallbackServiceMissing", "absent.psx", callBack, false},
    {"nativeCheckinServiceMissing", "absent.psx", checkIn, false},
    {"postProcessServiceMissing", "absent.psx", postProcess, false},
    {"exportServiceMissing", "absent.psx", exportFile, false},
    {"setupWithConfigNameServiceMissing", "absent.psx", setupNamed, false},
    {"setupServiceMissing", "absent.psx", setupDefault, false},
    {"shapeSeekServiceMissing", "absent.psx", shapeSeek, false},
    // the calls fail: shown
    {"executeCallbackFails", "failing.psx", callBack, false},
    {"nativeCheckinFails", "failing.psx", checkIn, false},
    {"postProcessFails", "failing.psx", postProcess, false},
    {"exportFails", "failing.psx", exportFile, false},
    {"setupWithConfigNameFails", "failing.psx", setupNamed, false},
    {"setupFails", "failing.psx", setupDefault, false},
    {"shapeSeekFails", "failing.psx", shapeSeek, false},
};

void PrintTo(const requestCaseS& c, std::ostream* out) { *out << c.name; }

class requestTest : public xchgHostTest, public ::testing::WithParamInterface<requestCaseS> {};

TEST_P(requestTest, AnswersAndCallsTheHostAsItsFailureRuleSays) {
  const requestCaseS& c = GetParam();
  startWith(c.script);
  metaTreePtrT part = readPart();
  EXPECT_EQ(c.request(part), c.answer);
  EXPECT_TRUE(journalIsCase(simulation(), "requests.journals.psx", c.name));
  (void)store().releaseNode(part);
}

INSTANTIATE_TEST_SUITE_P(requests, requestTest, ::testing::ValuesIn(requestCases),
                         [](const ::testing::TestParamInfo<requestCaseS>& info) { return info.param.name; });

class callbackTest : public xchgHostTest {};

TEST_F(callbackTest, AnEmptyNameIsSuccessWithoutHostObjectOrDictionary) {
  startWith("requests.psx");
  metaTreePtrT part = readPart();
  mzComVariantC result("left over");
  EXPECT_TRUE(executeCallback(mzComStringC(), part, mzIDispatchC(), result));
  EXPECT_TRUE(result.isEmpty());
  EXPECT_TRUE(journalIsCase(simulation(), "requests.journals.psx", "executeCallbackEmptyName"));
  (void)store().releaseNode(part);
}

TEST_F(callbackTest, ANodeTheFactoryDoesNotKnowIsLoggedAsInvalid) {
  startWith("plain.psx");
  metaTreePtrT part = readPart();
  logCaptureC log;
  EXPECT_FALSE(getDispatchFromMetaObject(part).isValid());
  const std::vector<std::string> messages = log.messages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Object is ivalid"), messages.end());
  (void)store().releaseNode(part);
}

TEST_F(callbackTest, OnlyAFalseAnswerFailsAndTheAnswerStaysInResult) {
  startWith("answers.psx");
  metaTreePtrT part = readPart();
  const mzIDispatchC sysobj = mzIDispatchC::createObject("test.sysobj");
  ASSERT_TRUE(sysobj.isValid());
  const struct {
    bool answer;
    const char* result;
  } answers[] = {{true, "BOOL(1)"}, {false, "BOOL(0)"}, {true, "#E"}, {true, "5"}};
  for (const auto& a : answers) {
    SCOPED_TRACE(a.result);
    mzComVariantC result;
    EXPECT_EQ(executeCallback(mzComStringC("DocOnSave"), part, sysobj, result), a.answer);
    metaTreePtrT expected = parse(a.result);
    metaTreePtrT actual = simulation().valueNode(simulation().fromVariant(hostValue(result)));
    EXPECT_TRUE(sameTree(actual, expected));
    (void)store().releaseNode(actual);
    (void)store().releaseNode(expected);
  }
  EXPECT_TRUE(journalIsCase(simulation(), "requests.journals.psx", "executeCallbackAnswers"));
  // The dictionary's context is the context the request activated.
  const mzIDispatchC dictionary =
      systemValue(simulation().lastArguments("xchg", "ExecuteCallback").at(1)).toDispatch();
  ASSERT_TRUE(dictionary.isValid());
  mzComVariantArrayC key;
  key.append(mzComVariantC("context"));
  const mzIDispatchC context = mzIDispatchC(dictionary).invoke(mzComStringC("Item"), key).toDispatch();
  EXPECT_TRUE(context.isValid());
  EXPECT_EQ(context.iface(), QuilCadComm::getLocalContext().get().iface());
  (void)store().releaseNode(part);
}

}  // namespace
