// Proxy objects called by name: a sample class with a base class, overloads, properties, an
// out-parameter and members that fail, driven through invokeByName by a table of script-like
// calls; casts, tear-offs and the log entry of a failed call.
#include "QuilCore/loader/proxyobj/proxyObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"
#include "coreTestSupport.h"
#include "quilcore/quilcoreLogControl.h"

namespace {

// Builds small proxy classes whose member tables map names to C++ methods, then calls them by name
// through invokeByName and compares the outcome. A call passes from the name and flags to a member
// of the class or its base, converts the arguments, and comes back as a status, a result and
// perhaps an exception chain, which the helper call() flattens into one string. The fixture makes
// a new sample object for each test and holds it through a counted pointer. The later tests leave
// the tables and look at casts, tear-offs, outer objects and the log. The environment variable is
// set during static initialization, before a test runs, and a value already present is kept.
const bool installationSet = [] { return setenv("TAVORIN", QUIL_INST_DIR, 0) == 0; }();

// The object that the sample hands out: its default method answers ten times its argument, its
// default property holds a number.
class sampleChildC final : public proxyObjectC {
 public:
  int32_t times10(int32_t value) { return value * 10; }
  void setValue(int32_t v) { value = v; }
  int32_t getValue() const { return value; }
  int32_t value = 0;
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
};

// An empty name marks a default member, used when an object stands where a value or a further call
// is needed. Method, get and put can each have one, so the same empty name appears three times.
constexpr auto childMembers = proxyMemberTable<sampleChildC>(proxyMethod<&sampleChildC::times10>(""),
                                                             proxyGet<&sampleChildC::getValue>(""),
                                                             proxyPut<&sampleChildC::setValue>(""));
// The descriptor links the class to its base and its table; getProxyTypeInfo hands it out, and
// lookup by name starts from there.
const proxyMemberDescListS sampleChildC::descriptor =
    proxyDescribe<sampleChildC, proxyObjectC>("sampleChildC", childMembers);

class sampleBaseC : public proxyObjectC {
 public:
  mzComStringC greet(const mzComStringC& who) { return mzComStringC("hello ") + who; }
  int32_t baseValue() const { return 7; }
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
};

constexpr auto baseMembers = proxyMemberTable<sampleBaseC>(proxyMethod<&sampleBaseC::greet>("Greet"),
                                                           proxyGet<&sampleBaseC::baseValue>("BaseValue"));
const proxyMemberDescListS sampleBaseC::descriptor =
    proxyDescribe<sampleBaseC, proxyObjectC>("sampleBaseC", baseMembers);

// Covers the cases that the call table needs: overloads, a property with get and put, a reference
// parameter, members answering an object, and three ways to fail.
class sampleProxyC final : public sampleBaseC {
 public:
  // child_ is the typed pointer for direct use and childRef_ the counted one that keeps the same
  // object alive, so child_ is valid as long as this object exists.
  sampleProxyC() : child_(new sampleChildC) { childRef_.attach(child_->getControllingObject()); }
  int32_t add(int32_t a, int32_t b) { return a + b; }
  mzComStringC addTexts(const mzComStringC& a, const mzComStringC& b) { return a + b; }
  int32_t add3(int32_t a, int32_t b, int32_t c) { return a + b + c; }
  int32_t count() const { return count_; }
  void setCount(int32_t c) { count_ = c; }
  // A non-const reference makes this an in-out parameter: the caller has to pass a script
  // variable, because the new value is written back into it.
  void increment(int32_t& value) { ++value; }
  sampleChildC* child() { return child_; }
  // The key is ignored and the one child is answered, so a put through any key can be read back
  // with ChildValue.
  sampleChildC* item(const mzComStringC&) { return child_; }
  int32_t childValue() const { return child_->value; }
  bool isPositive(double value) { return value > 0; }
  // With code 1 the report gains the failing call and "runtime error" after the source and text
  // given here; compare failWithCode0, whose report ends with its own text.
  void fail() { proxyThrowExecuteException(mzComStringC("sample"), mzComStringC("failed on purpose"), 1); }
  void failWithCode0() { proxyThrowExecuteException(mzComStringC("sample"), mzComStringC("code 0"), 0); }
  // An exception of a foreign type must not leave invokeByName. It is reported as "unhandled
  // exception" with an empty source, and its own text does not appear.
  void crash() { throw std::runtime_error("not a proxy exception"); }
  // Fails after taking two texts, so that a report and a log entry with text arguments can be
  // compared.
  void login(const mzComStringC&, const mzComStringC&) { fail(); }
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

 private:
  int32_t count_ = 3;
  sampleChildC* child_;
  mzComPtrC childRef_;
};

// The order of the entries matters to the tests: a report lists the candidates of a name in table
// order, here the three Add overloads. Count is entered twice, once to get and once to put.
constexpr auto sampleMembers = proxyMemberTable<sampleProxyC>(
    proxyMethod<&sampleProxyC::add>("Add"), proxyMethod<&sampleProxyC::addTexts>("Add"),
    proxyMethod<&sampleProxyC::add3>("Add"), proxyGet<&sampleProxyC::count>("Count"),
    proxyPut<&sampleProxyC::setCount>("Count"), proxyMethod<&sampleProxyC::increment>("Increment"),
    proxyGet<&sampleProxyC::child>("Child"), proxyMethod<&sampleProxyC::item>("Item"),
    proxyGet<&sampleProxyC::childValue>("ChildValue"), proxyMethod<&sampleProxyC::isPositive>("IsPositive"),
    proxyMethod<&sampleProxyC::fail>("Fail"), proxyMethod<&sampleProxyC::failWithCode0>("FailWithCode0"),
    proxyMethod<&sampleProxyC::crash>("Crash"), proxyMethod<&sampleProxyC::login>("Login"));
// Naming sampleBaseC as the base is what lets Greet and BaseValue be called on this class although
// its own table lacks them.
const proxyMemberDescListS sampleProxyC::descriptor =
    proxyDescribe<sampleProxyC, sampleBaseC>("sampleProxyC", sampleMembers);

// An object whose default method answers the object itself.
class loopProxyC final : public proxyObjectC {
 public:
  // Resolving the default value of this object gives the same object again, so a lookup that
  // followed defaults without a stop would not end.
  loopProxyC* self() { return this; }
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
};
constexpr auto loopMembers = proxyMemberTable<loopProxyC>(proxyMethod<&loopProxyC::self>(""));
const proxyMemberDescListS loopProxyC::descriptor =
    proxyDescribe<loopProxyC, proxyObjectC>("loopProxyC", loopMembers);

// A call by name: its result as "status:value" and, on failure, the exception chain with "|".
std::string call(mzIDispatch* object, const char* name, unsigned flags,
                 const std::vector<mzComVariantC>& arguments) {
  mzComVariantArrayC list;
  for (const mzComVariantC& a : arguments) list.append(a);
  // The result starts with a text of its own, so a call that left it alone would show "preset";
  // the expected "0:" of a put therefore proves that it was cleared.
  mzComVariantC result("preset");
  mzComPtrT<mzIException> exception;
  const unsigned status = object->invokeByName(mzComStringC(name), flags, list, result, exception);
  std::string text = std::to_string(status) + ":" + result.toString().toStdString();
  // Nothing is appended without an exception, which is how "4:" alone differs from a reported
  // failure such as "4:|...".
  if (exception.isValid()) text += mzComExceptionText(exception.iface(), mzComStringC("|")).toStdString();
  return text;
}

// One row of the call table; expected is the whole string that call() has to answer, status
// included.
struct callCaseS {
  const char* name;
  unsigned flags;
  std::vector<mzComVariantC> arguments;
  const char* expected;
};

class proxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(installationSet);
    ASSERT_NE(standInEngineControl(), nullptr);
    // sample_ is a plain pointer for direct access to the class, while object_ holds the
    // reference; sample_ must not be used once object_ has let go.
    object_.attach((sample_ = new sampleProxyC)->getControllingObject());
  }
  mzIDispatch* dispatch() { return static_cast<mzIDispatch*>(sample_); }
  sampleProxyC* sample_ = nullptr;
  mzComPtrC object_;
};

TEST_F(proxyTest, CallsByNameFollowTheMemberTablesAndReportFailures) {
  const mzComVariantC empty;
  // The rows run in order on one object: Count must be read as 3 before the put of 9. An empty
  // argument counts as 0 for an int, so empty and 3 give 3, and the text "2.5" converts to a
  // double above zero, giving 1. Child has no parameters, so its argument goes to the default
  // method of the child: 4 becomes 40. The quiet flag suppresses the report of a missing member
  // but not that of a member that was found and then failed.
  const std::vector<callCaseS> cases = {
      {"Add", 1, {2, 3}, "0:5"},
      {"aDD", 1, {2, 3}, "0:5"},
      {"Add", 1, {"a", "b"}, "0:ab"},
      {"Add", 1, {empty, 3}, "0:3"},
      {"Add", 1, {1, 2, 3}, "0:6"},
      {"Greet", 1, {"you"}, "0:hello you"},
      {"basevalue", 2, {}, "0:7"},
      {"Count", 2, {}, "0:3"},
      {"Count", 4, {9}, "0:"},
      {"IsPositive", 1, {"2.5"}, "0:1"},
      {"Child", 1, {4}, "0:40"},
      {"Nope", 1, {}, "4:|'Nope' is not member of object 'sampleProxyC'|Object call error"},
      {"Nope", 2, {}, "4:|get 'Nope' is not member of object 'sampleProxyC'|Object call error"},
      {"", 1, {}, "4:|'defcall' is not member of object 'sampleProxyC'|Object call error"},
      {"Nope", 1 | proxyCallQuiet, {}, "4:"},
      {"Fail", 1, {}, "1:|sample|failed on purpose|'Fail' on object 'sampleProxyC'|runtime error"},
      {"Fail",
       1 | proxyCallQuiet,
       {},
       "1:|sample|failed on purpose|'Fail' on object 'sampleProxyC'|runtime error"},
      {"FailWithCode0", 1, {}, "1:|sample|code 0"},
      {"Crash", 1, {}, "1:||unhandled exception|'Crash' on object 'sampleProxyC'|runtime error"},
  };
  for (const callCaseS& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
    EXPECT_EQ(call(dispatch(), c.name, c.flags, c.arguments), c.expected);
  }
  // Reads the member directly, so the put is known to have reached the object and not merely to
  // have answered status 0.
  EXPECT_EQ(sample_->count(), 9);
}

TEST_F(proxyTest, ReportsNameTheArgumentsAndTheCandidates) {
  // The plain value of an object whose default method answers itself stays an object, which
  // neither an int nor a text parameter takes.
  mzComPtrC loop;
  loop.attach((new loopProxyC)->getControllingObject());
  // The text "5" converts to an int, so the first parameter fits and the report has to blame the
  // second.
  const std::string mismatch = call(dispatch(), "Add", 1, {"5", mzComVariantC(loop)});
  EXPECT_EQ(mismatch.substr(0, 3), "4:|");
  // Only the part from the closing quote on is compared, which leaves open how the object argument
  // is printed.
  EXPECT_NE(mismatch.find("' on object 'sampleProxyC'|type mismatch on parameter 2\ncandidates are:\n"
                          "call int Add(int,int)\ncall string Add(string,string)\ncall int Add(int,int,int)"),
            std::string::npos)
      << mismatch;
  // Position 3 is the first character after "4:|", so nothing stands before the name.
  EXPECT_EQ(mismatch.find("'Add("), 3u) << "the source starts with the name and its arguments: " << mismatch;
  const std::string put = call(dispatch(), "Nope", 4, {5});
  // A put is reported with "set" in front and its value after an equals sign, behind the
  // arguments.
  EXPECT_EQ(put.rfind("4:|set 'Nope(", 0), 0u) << put;
  EXPECT_NE(put.find("=5)' is not member of object 'sampleProxyC'|Object call error"), std::string::npos)
      << put;
  // Count exists, but neither its get nor its put takes a method call with two arguments. Both are
  // listed as candidates, spelled as in the call and not as in the table.
  const std::string withCandidates = call(dispatch(), "count", 1, {1, 2});
  EXPECT_NE(withCandidates.find("\ncandidates are:\nget int count()\nset void* count(int)"),
            std::string::npos)
      << withCandidates;
}

TEST_F(proxyTest, AQuietCallOnAMissingMemberLeavesTheExceptionAlone) {
  mzComVariantArrayC none;
  mzComVariantC result(int32_t{5});
  // An exception from an earlier call is put in first; comparing the pointer afterwards shows that
  // it was neither cleared nor replaced by an equal one.
  mzComPtrT<mzIException> exception = mzComMakeException(mzComStringC("earlier"), mzComStringC("kept"));
  mzIException* before = exception.iface();
  EXPECT_EQ(dispatch()->invokeByName(mzComStringC("Nope"), 1 | proxyCallQuiet, none, result, exception), 4u);
  EXPECT_EQ(exception.iface(), before);
  EXPECT_TRUE(result.isEmpty()) << "the result is cleared";
}

TEST_F(proxyTest, APutWithAKeyCallsTheMethodAndPutsTheDefaultPropertyOfItsAnswer) {
  // The last argument of a put is the value and those before it are keys. Item is called with
  // "key", and 42 then goes to the default property of the child it answers.
  EXPECT_EQ(call(dispatch(), "Item", 4, {"key", 42}), "0:");
  EXPECT_EQ(call(dispatch(), "ChildValue", 2, {}), "0:42");
}

TEST_F(proxyTest, AnIntReferenceIsWrittenBackIntoTheScriptVariable) {
  // The variable is an object that holds 41. Passing the object instead of its value gives the
  // call a place to write 42 to.
  const mzComPtrT<mzScriptSymbolRefI> variable = mzComSymbolCreate(mzComVariantC(int32_t{41}));
  ASSERT_TRUE(variable.isValid());
  EXPECT_EQ(call(dispatch(), "Increment", 1, {mzComVariantC(static_cast<const mzComPtrC&>(variable))}), "0:");
  EXPECT_EQ(mzIDispatchC(variable).symbolValue().toInt(), 42);
  EXPECT_EQ(call(dispatch(), "Increment", 1, {41}).substr(0, 2), "4:") << "a plain value is no variable";
}

TEST_F(proxyTest, AnObjectWhoseDefaultMethodAnswersItselfEnds) {
  mzComPtrC loop;
  loop.attach((new loopProxyC)->getControllingObject());
  // The cast goes down step by step from the interface pointer to the concrete class. It holds
  // because the object was created as a loopProxyC and has no outer object.
  auto* d = static_cast<mzIDispatch*>(
      static_cast<loopProxyC*>(static_cast<proxyObjectC*>(static_cast<mzIDispatch*>(loop.iface()))));
  // The name is unknown, so the default method is tried and answers the same object; both kinds of
  // call must end with status 4.
  EXPECT_EQ(call(d, "Anything", 1, {}).substr(0, 2), "4:");
  EXPECT_EQ(call(d, "Anything", 2, {}).substr(0, 2), "4:");
}

TEST_F(proxyTest, CastsByClassName) {
  EXPECT_EQ(sample_->proxyCast(mzComStringC("sampleProxyC")), static_cast<void*>(sample_));
  // proxyCast answers an untyped address, so each expected value is first cast to the base in
  // question; that base may lie at another address than the whole object.
  EXPECT_EQ(sample_->proxyCast(mzComStringC("sampleBaseC")),
            static_cast<void*>(static_cast<sampleBaseC*>(sample_)));
  EXPECT_EQ(sample_->proxyCast(mzComStringC("proxyObjectC")),
            static_cast<void*>(static_cast<proxyObjectC*>(sample_)));
  // Class names are matched with their exact case, unlike member names, and a class outside the
  // chain of bases gives null.
  EXPECT_EQ(sample_->proxyCast(mzComStringC("sampleproxyc")), nullptr);
  EXPECT_EQ(sample_->proxyCast(mzComStringC("sampleChildC")), nullptr);
  EXPECT_TRUE(sample_->inheritsFrom("sampleBaseC"));
  EXPECT_FALSE(sample_->inheritsFrom("SampleBaseC"));
  EXPECT_EQ(sample_->className().toStdString(), "sampleProxyC");
  // getProxyClassInfo answers the most derived class's descriptor, through any base.
  const proxyObjectC* asBase = sample_;
  EXPECT_EQ(asBase->getProxyClassInfo(), &sampleProxyC::descriptor);
  EXPECT_EQ(asBase->getProxyClassInfo(), asBase->getProxyTypeInfo());
}

TEST_F(proxyTest, TearOffsKeepTheirOwnerAndAreNewOnEveryQuery) {
  // The count is taken before the block and compared after it, so a tear-off that kept its
  // reference to the owner would show.
  const int32_t before = sample_->refCount();
  {
    mzComPtrC first;
    mzComPtrC second;
    ASSERT_EQ(sample_->queryInterface(mzIThreadAffinity::iid(), first), 0u);
    ASSERT_EQ(sample_->queryInterface(mzIThreadAffinity::iid(), second), 0u);
    EXPECT_NE(first.iface(), second.iface());
    // Each of the two tear-offs holds one reference to the owner, which therefore outlives them.
    EXPECT_EQ(sample_->refCount(), before + 2);
    int64_t thread = 0;
    EXPECT_EQ(mzComPtrT<mzIThreadAffinity>(first)->getStickyThreadId(&thread), 0u);
    // The object belongs to the thread that created it. The id goes through int32_t first so that
    // both sides widen to 64 bits in the same way.
    EXPECT_EQ(thread, static_cast<int64_t>(static_cast<int32_t>(GetCurrentThreadId())));
    sample_->setThreadSafe();
    // The tear-off obtained earlier now answers 0, meaning no thread, so it asks its owner on each
    // call and keeps no copy of the id.
    EXPECT_EQ(mzComPtrT<mzIThreadAffinity>(first)->getStickyThreadId(&thread), 0u);
    EXPECT_EQ(thread, 0);
    mzComPtrT<mzIComNativePointer> native(static_cast<const mzComPtrC&>(object_));
    ASSERT_TRUE(native.isValid());
    void* out = nullptr;
    EXPECT_EQ(native->getNativePointer(mzComStringC("sampleBaseC"), proxyModuleMarker(), out), 0u);
    EXPECT_EQ(out, static_cast<void*>(static_cast<sampleBaseC*>(sample_)));
    // A module is recognized by the address of its marker, not by its content, so any other static
    // object can play a foreign module.
    static const char otherModule = 0;
    // Cleared so that the pointer from the successful call before cannot be taken for an answer of
    // this one.
    out = nullptr;
    EXPECT_EQ(native->getNativePointer(mzComStringC("sampleBaseC"), &otherModule, out), 1u);
    EXPECT_EQ(out, nullptr);
    mzComStringC name;
    EXPECT_EQ(native->getClassName(name), 0u);
    EXPECT_EQ(name.toStdString(), "sampleProxyC");
    mzComPtrT<mzIComExternalConnection> connection(static_cast<const mzComPtrC&>(object_));
    ASSERT_TRUE(connection.isValid());
    EXPECT_EQ(connection->addRemoteConnection(mzIIDS{"channel"}), 0u);
    EXPECT_EQ(connection->releaseRemoteConnection(mzIIDS{"channel"}, mzIComExternalConnectionReleaseLast),
              0u);
  }
  EXPECT_EQ(sample_->refCount(), before);
}

TEST_F(proxyTest, AnOuterObjectAnswersForTheProxy) {
  mzComPtrC outer;
  outer.attach((new sampleChildC)->getControllingObject());
  // Lives on the stack, after outer, so outer is destroyed later. The pointers asked for below are
  // those of outer, so none of them counts as an owner of this object.
  sampleChildC inner;
  inner.setOuterObject(outer.iface());
  mzComPtrC answer;
  ASSERT_EQ(inner.queryInterface(mzIUnknown::iid(), answer), 0u);
  EXPECT_EQ(answer.iface(), outer.iface());
  EXPECT_EQ(inner.getControllingObject(), outer.iface());
  EXPECT_EQ(mzComVariantC(&inner).toDispatch().iface(), mzIDispatchC(outer).iface())
      << "a variant holds the outer object";
  answer.detach();
  // The link is cut before inner goes out of scope.
  inner.setOuterObject(nullptr);
}

TEST_F(proxyTest, TheTearOffsOfAnInnerObjectAskTheOuterObject) {
  mzComPtrC outer;
  outer.attach((new sampleChildC)->getControllingObject());
  auto* inner = new sampleChildC;
  mzComPtrC innerHeld;
  innerHeld.attach(static_cast<mzIDispatch*>(inner));  // counted before the outer object is set
  inner->setOuterObject(outer.iface());
  // Every tear-off is asked for both interfaces. Each answer must be the outer object, or a caller
  // could reach two different identities for one object.
  for (const mzIIDS& tearOff :
       {mzIComNativePointer::iid(), mzIThreadAffinity::iid(), mzIComExternalConnection::iid()}) {
    SCOPED_TRACE(mzIIDSToComString(tearOff).toStdString());
    mzComPtrC held;
    ASSERT_EQ(inner->queryInterface(tearOff, held), 0u);
    for (const mzIIDS& asked : {mzIDispatch::iid(), mzIUnknown::iid()}) {
      mzComPtrC through;
      ASSERT_EQ(held->queryInterface(asked, through), 0u);
      EXPECT_EQ(through.iface(), outer.iface()) << mzIIDSToComString(asked).toStdString();
    }
  }
  inner->setOuterObject(nullptr);
  // Without an outer object a tear-off answers for its owner.
  mzComPtrC held;
  // Asked for anew after the link is cut, so this tear-off belongs to an object that stands alone.
  ASSERT_EQ(inner->queryInterface(mzIThreadAffinity::iid(), held), 0u);
  mzComPtrC through;
  ASSERT_EQ(held->queryInterface(mzIDispatch::iid(), through), 0u);
  EXPECT_EQ(through.iface(), innerHeld.iface());
}

// The level-30000 entry of a failed call names the arguments' kinds but not the texts.
TEST_F(proxyTest, TheLogOfAFailedCallLeavesOutTexts) {
  auto logControl = coreExport<quilcoreLogControlF>("quilcoreLogControl");
  ASSERT_NE(logControl, nullptr);
  const std::string path = std::string(QUIL_TEST_BIN_DIR) + "/proxy_log.txt";
  // A file left by an earlier run could otherwise satisfy or spoil the searches below.
  std::remove(path.c_str());
  ASSERT_TRUE(logControl()->setOutputFile(path.c_str()));
  logControl()->setChannelThreshold("tavorin.libs.QuilCore.mzcom.proxyobj", 30000);
  const std::string reported = call(dispatch(), "Login", 1, {"user", "s3cret"});
  // The reset comes before the file is read and the results are compared, so later tests do not
  // run with this output file and threshold.
  logControl()->reset();
  // The exception given to the caller does contain the argument texts; only the log entry is
  // reduced to their kinds, from "string=user" to "string".
  EXPECT_NE(reported.find("'Login(string=user,string=s3cret)' on object 'sampleProxyC'"), std::string::npos)
      << reported;
  std::ifstream in(path);
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(
      log.str().find("invokebyname failed: 'Login(string,string)' on object 'sampleProxyC', runtime error"),
      std::string::npos)
      << log.str();
  // Searches the whole log and not just the failure entry, so the text may not turn up in any
  // other entry of the call either.
  EXPECT_EQ(log.str().find("s3cret"), std::string::npos) << log.str();
}

}  // namespace
