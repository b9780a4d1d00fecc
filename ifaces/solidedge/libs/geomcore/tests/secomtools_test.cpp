// The Solid Edge automation helpers: typed calls by dispatch id and the late-bound call object
// against the Solid Edge stand-in (its call journal compared with the expected one), the call
// object's argument types and order against an automation object of the core, the thread's message
// pump, the document kinds and the attribute accessors over neutral-model fixtures.
#include "solidedge/seApplication.h"
#include "solidedge/seDocumentKinds.h"
#include "solidedge/seNeutralAttributes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "cad/automation/automationObject.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocuments.h"
#include "solidedge/seThread.h"
#include "win32/winbase.h"
#include "win32/winuser.h"

// Solid Edge's face collection interface, which the application object does not have.
struct facesI : IDispatch {};
// The specialisation must stand before the first use that would instantiate interfaceIdOf for
// facesI, so it follows the type directly and precedes the cases that ask for it.
template <>
struct QuilCadWin::interfaceIdOf<facesI> {
  static constexpr IID value{0x09FCA061, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
};

namespace {

using namespace selink;

// Adds nothing to the fixture; the name gives these cases a suite of their own, which the journal
// cases derive from.
class secomtoolsTest : public seStandinTest {};

// The count is read at each stage (0, then 1 after the add, then 0 after the close), so a call
// that reached the wrong member would show in the numbers.
TEST_F(secomtoolsTest, TypedCallsReachTheirMembersById) {
  EXPECT_EQ(documents::count(documents_.get()), 0);
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  ASSERT_TRUE(part);
  EXPECT_EQ(documents::count(documents_.get()), 1);
  // The collection counts from 1, so the one document just added is item 1.
  const dispPtrT first = documents::item(documents_.get(), 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(document::name(first.get()), _bstr_t(u"")) << "9 is the full path, empty until saved";
  EXPECT_EQ(document::fullName(first.get()), _bstr_t(u""));
  EXPECT_EQ(application::activeDocument(app_.get()).get() != nullptr, true);
  EXPECT_NE(documents::templateFolder(documents_.get()), _bstr_t(u""));
  // The references in part and first outlive the close; only the collection forgets the document.
  document::close(first.get());
  EXPECT_EQ(documents::count(documents_.get()), 0) << "close's three optionals arrive missing";
}

TEST_F(secomtoolsTest, TypedCallsRaiseTheFailingStatus) {
  seControl().addRule("Documents", "Count", 0, static_cast<int32_t>(E_INVALIDARG));
  // ADD_FAILURE is reached only when nothing was thrown. An exception of another type is not
  // caught here, and googletest reports it as a failure of the case.
  try {
    (void)documents::count(documents_.get());
    ADD_FAILURE() << "an injected failure raises";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_INVALIDARG);
  }
  try {
    (void)documents::count(nullptr);
    ADD_FAILURE() << "a null object raises";
  } catch (const _com_error& error) {
    // E_POINTER, not the E_INVALIDARG of the rule above: a null object is refused before any call
    // goes out.
    EXPECT_EQ(error.Error(), E_POINTER);
  }
  // Open of a file no stand-in saved fails with E_FAIL after its five optionals were accepted.
  try {
    (void)documents::open(documents_.get(), _bstr_t(u"/nonexistent/none.par"));
    ADD_FAILURE() << "opening a missing file raises";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_FAIL);
  }
}

// The journal cases name the documents they make, which the stand-in numbers from 1 in each
// process: each runs alone in a fresh process that secomtoolsJournalRun starts.
class secomtoolsJournal : public secomtoolsTest {
 protected:
  // GTEST_SKIP returns from SetUp before the base one runs, so an ordinary run of the program
  // makes no application for these cases.
  void SetUp() override {
    if (!std::getenv("QUIL_SECOMTOOLS_FRESH")) GTEST_SKIP() << "runs in a child of secomtoolsJournalRun";
    secomtoolsTest::SetUp();
  }
  // googletest calls TearDown after a skipped SetUp as well. The base part would then call
  // CoUninitialize without a matching CoInitialize, so it is left out.
  void TearDown() override {
    if (!IsSkipped()) secomtoolsTest::TearDown();
  }
};

// A new secomtoolsJournal case has to be named in this list too; otherwise it is skipped in every
// ordinary run and nothing starts it.
TEST(secomtoolsJournalRun, EachJournalCasePassesInAFreshProcess) {
  for (const char* name :
       {"TypedCallsPassTheirDeclaredArguments", "LateBoundCallsReachTheStandInAsJournaled"}) {
    childRunS run;
    // The link gives the path of the running test program, so the child is the same binary
    // whatever the working folder is.
    run.program = std::filesystem::read_symlink("/proc/self/exe").string();
    // The filter names one case in full. Colour is off so that the result line can be found below
    // as plain text.
    run.arguments = {std::string("--gtest_filter=secomtoolsJournal.") + name, "--gtest_color=no"};
    run.settings = {{"QUIL_SECOMTOOLS_FRESH", "1"}};
    const childResultS child = runChildProcess(run);
    EXPECT_TRUE(child.finished && child.exitCode == 0) << name << ": " << child.how() << "\n"
                                                       << child.out << child.err;
    // Exit code 0 alone proves little, because a run whose only case was skipped ends with it as
    // well. This line appears only when exactly one case ran and passed.
    EXPECT_NE(child.out.find("[  PASSED  ] 1 test."), std::string::npos) << name << "\n" << child.out;
  }
}

// Each automation call between the reset and the comparison counts towards the expected journal,
// so adding, dropping or reordering one here means changing typedcalls.journal as well.
TEST_F(secomtoolsJournal, TypedCallsPassTheirDeclaredArguments) {
  // SetUp resets before it fetches the documents collection; this second reset takes that fetch
  // out of the journal.
  seControl().reset();
  // A folder set here gives a fixed value to compare, where TypedCallsReachTheirMembersById can
  // only ask for one that is not empty.
  seControl().setTemplateFolder("templates");
  EXPECT_EQ(documents::count(documents_.get()), 0);
  ASSERT_TRUE(addDocument("SolidEdge.PartDocument"));
  const dispPtrT first = documents::item(documents_.get(), 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(document::name(first.get()), _bstr_t(u"")) << "9 is the full path, empty until saved";
  EXPECT_EQ(document::fullName(first.get()), _bstr_t(u""));
  // Compares the pointers themselves: the active document and item 1 have to be the same object,
  // not merely two equal ones.
  EXPECT_EQ(application::activeDocument(app_.get()).get(), first.get());
  EXPECT_EQ(documents::templateFolder(documents_.get()), _bstr_t(u"templates"));
  seControl().addRule("PartDocument", "SaveAs", 0, static_cast<int32_t>(E_NOTIMPL));
  try {
    document::saveAs(first.get(), _bstr_t(u"plate.par"));
    ADD_FAILURE() << "the injected failure raises";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_NOTIMPL);
  }
  EXPECT_THROW((void)documents::open(documents_.get(), _bstr_t(u"/nonexistent/none.par")), _com_error);
  document::close(first.get());
  EXPECT_EQ(documents::count(documents_.get()), 0);
  // Compared last, so that the close and the final count are covered as well.
  EXPECT_TRUE(journalIs("typedcalls.journal"));
}

// The document is made before the reset, so the expected journal starts with the first late-bound
// read and not with Add.
TEST_F(secomtoolsJournal, LateBoundCallsReachTheStandInAsJournaled) {
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  ASSERT_TRUE(part);
  seControl().reset();
  {
    // Every step uses a new call object, which starts without arguments, so nothing added for one
    // call can travel with the next.
    dispatchCallC call;
    long kind = 0;
    EXPECT_EQ(call.getLongProperty(part.get(), _bstr_t(u"Type"), kind), 0);
    EXPECT_EQ(kind, 1);
  }
  {
    dispatchCallC call;
    _variant_t result(7L);
    // Only the answer is checked here; LateBoundCallsAnswerZeroOrOne checks that the result keeps
    // its 7.
    EXPECT_EQ(call.getVariantProperty(part.get(), _bstr_t(u"NoSuchMember"), result), 1);
  }
  {
    dispatchCallC call;
    dispPtrT none;
    EXPECT_EQ(call.getDispatchProperty(nullptr, _bstr_t(u"Application"), none), 1);
  }
  // Declared outside the blocks because the table fetched in one block is the target of
  // ApplyMaterial in the next.
  dispPtrT table;
  {
    dispatchCallC call;
    _variant_t result;
    ASSERT_EQ(call.callMethod(app_.get(), _bstr_t(u"GetMaterialTable"), result), 0);
    table = dispatchOf(result);
    ASSERT_TRUE(table);
  }
  {
    dispatchCallC call;
    _variant_t result;
    // IDispatch::Invoke takes its arguments last first, so the call object has to turn the
    // declared order round. Without that the name would arrive in the document's place.
    EXPECT_EQ(call.callMethod2(table.get(), _bstr_t(u"ApplyMaterial"), _variant_t(part.get()),
                               _variant_t(_bstr_t(u"Steel")), result),
              0)
        << "the document first, the name second, as declared";
  }
  {
    dispatchCallC call;
    EXPECT_EQ(call.putProperty(part.get(), _bstr_t(u"Status"), _variant_t(5L)), 0);
  }
  {
    dispatchCallC call;
    dispPtrT item;
    EXPECT_EQ(call.callMethodGetDispatch(documents_.get(), _bstr_t(u"Item"), 1, item), 0);
    EXPECT_EQ(item.get(), part.get());
  }
  // Added only now because the first read of Type above has to succeed; the same read then fails
  // below.
  seControl().addRule("PartDocument", "Type", 0, static_cast<int32_t>(E_FAIL));
  {
    dispatchCallC call;
    long kind = 9;
    // The late-bound call turns the failing status into the answer 1, where a typed call would
    // raise it as a _com_error.
    EXPECT_EQ(call.getLongProperty(part.get(), _bstr_t(u"Type"), kind), 1) << "a failed call";
    EXPECT_EQ(kind, 9) << "the result is untouched";
  }
  EXPECT_TRUE(journalIs("latebound.journal"));
}

// Checks answers and result places without comparing a journal, so no document number matters and
// the case can share its process with others.
TEST_F(secomtoolsTest, LateBoundCallsAnswerZeroOrOne) {
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  ASSERT_TRUE(part);
  {
    dispatchCallC call;
    // The start value differs from the expected 1, so the 1 can only come from the call.
    long kind = -5;
    EXPECT_EQ(call.getLongProperty(part.get(), _bstr_t(u"Type"), kind), 0);
    EXPECT_EQ(kind, 1);
  }
  {
    dispatchCallC call;
    _variant_t result(7L);
    EXPECT_EQ(call.getVariantProperty(part.get(), _bstr_t(u"NoSuchMember"), result), 1);
    EXPECT_EQ(result.vt, VT_I4) << "an unknown name leaves the result";
    EXPECT_EQ(result.lVal, 7);
  }
  {
    dispatchCallC call;
    // The place starts with a live reference, so both overwriting and clearing it would be
    // noticed.
    dispPtrT kept(part);
    EXPECT_EQ(call.getDispatchProperty(nullptr, _bstr_t(u"Application"), kept), 1) << "a null target";
    EXPECT_EQ(kept.get(), part.get()) << "the result place is untouched";
  }
  {
    dispatchCallC call;
    dispPtrT appOf;
    EXPECT_EQ(call.getDispatchProperty(part.get(), _bstr_t(u"Application"), appOf), 0);
    EXPECT_TRUE(appOf);
  }
  {
    // The application answers an object without the face collection interface: empty and 0.
    dispatchCallC call;
    comPtrC<facesI> result;
    // The answer 0 says only that the property was read. A caller has to test the pointer as well
    // before using it.
    EXPECT_EQ(call.getInterfaceProperty(part.get(), _bstr_t(u"Application"), result), 0);
    EXPECT_FALSE(result);
  }
  {
    dispatchCallC call;
    // The same property read as an interface the application does have: this shows that the empty
    // result above comes from the missing interface and not from the read.
    comPtrC<IUnknown> result;
    EXPECT_EQ(call.getInterfaceProperty(part.get(), _bstr_t(u"Application"), result), 0);
    EXPECT_TRUE(result) << "the application is an unknown";
  }
  {
    dispatchCallC call;
    long value = 3;
    // A third outcome besides 0 and 1: the read works but its value does not convert, and the
    // error passes to the caller as an exception.
    EXPECT_THROW(call.getLongProperty(part.get(), _bstr_t(u"Application"), value), _com_error)
        << "an object does not convert to a long";
  }
  EXPECT_TRUE(isPartDocument(part));
  // Release answers the count that remains, so an AddRef and Release pair reads the reference
  // count without changing it. The count is taken before and after a call of isPartDocument.
  part->AddRef();
  const ULONG held = part->Release();
  (void)isPartDocument(part);
  part->AddRef();
  EXPECT_EQ(part->Release(), held) << "the reference it took is released on return";
  // The program id stays that of a part while the kind changes, so the answers show that the
  // document's kind decides: 10 is refused and 8 accepted.
  seControl().setNextKind(10);
  EXPECT_FALSE(isPartDocument(addDocument("SolidEdge.PartDocument")));
  seControl().setNextKind(8);
  EXPECT_TRUE(isPartDocument(addDocument("SolidEdge.PartDocument")));
}

// An object recording what reaches its one method: the arguments' types, in declared order (as
// the core hands them to a handler).
struct recorderS {
  // The recorder holds this reference until its destructor releases it.
  win32::automationObjectC* object = win32::automationObjectC::create();
  std::vector<VARTYPE> types;
  // The handler captures the recorder's address, so a recorder has to stay where it was made and
  // outlive the calls sent to its object.
  recorderS() {
    object->addMember(u"Take", 5, DISPATCH_METHOD, [this](win32::automationObjectC::callS& call) {
      // Cleared at each call, so types describes the latest call only.
      types.clear();
      for (const VARIANT* argument : call.arguments) types.push_back(argument->vt);
      // A caller may ask for no result, so the place is tested first. The answer is the number of
      // arguments: 2 for a call with two.
      if (call.result) {
        call.result->vt = VT_I4;
        call.result->lVal = static_cast<LONG>(call.arguments.size());
      }
      return S_OK;
    });
  }
  ~recorderS() { object->Release(); }
};

TEST(dispatchCall, EachAddingOperationStoresItsType) {
  recorderS recorder;
  struct caseS {
    // A plain function pointer takes only lambdas without captures, so the recorder's object is
    // handed in as a parameter.
    void (*add)(dispatchCallC&, IDispatch*);
    VARTYPE type;
  };
  // The argument's C++ type picks the overload: 3 is an int and arrives as VT_INT, 3L is a long
  // and arrives as VT_I4, although the number is the same. The cast in the first case selects the
  // VARIANT overload, which keeps the type of the variant it is given, here VT_R8.
  const caseS cases[] = {
      {[](dispatchCallC& c, IDispatch*) { c.add(static_cast<const VARIANT&>(_variant_t(2.5))); }, VT_R8},
      {[](dispatchCallC& c, IDispatch*) { c.add(_bstr_t(u"text")); }, VT_BSTR},
      {[](dispatchCallC& c, IDispatch* o) { c.add(o); }, VT_DISPATCH},
      {[](dispatchCallC& c, IDispatch*) { c.add(3); }, VT_INT},
      {[](dispatchCallC& c, IDispatch*) { c.add(3L); }, VT_I4},
      {[](dispatchCallC& c, IDispatch*) { c.add(static_cast<short>(3)); }, VT_I2},
      {[](dispatchCallC& c, IDispatch*) { c.add(1.5); }, VT_R8},
      {[](dispatchCallC& c, IDispatch*) { c.add(true); }, VT_BOOL},
  };
  for (const caseS& c : cases) {
    dispatchCallC call;
    c.add(call, recorder.object);
    _variant_t result;
    ASSERT_EQ(call.callMethod(recorder.object, _bstr_t(u"Take"), result), 0);
    ASSERT_EQ(recorder.types.size(), 1u);
    EXPECT_EQ(recorder.types[0], c.type);
  }
  dispatchCallC call;
  call.add(true);
  EXPECT_EQ(call.argumentCount(), 1u);
  _variant_t result;
  ASSERT_EQ(call.callMethod(recorder.object, _bstr_t(u"Take"), result), 0);
  // The recorder has also journaled the calls of the loop, so the last entry is the one that
  // belongs to this call.
  ASSERT_EQ(recorder.object->journal().back().argumentTexts.size(), 1u);
}

// The two arguments differ in type, so an exchange would show in the types the handler saw as well
// as in the journal's texts.
TEST(dispatchCall, TwoArgumentsArriveInDeclaredOrder) {
  recorderS recorder;
  dispatchCallC call;
  _variant_t result;
  ASSERT_EQ(
      call.callMethod2(recorder.object, _bstr_t(u"Take"), _variant_t(1.5), _variant_t(_bstr_t(u"b")), result),
      0);
  EXPECT_EQ(recorder.types, (std::vector<VARTYPE>{VT_R8, VT_BSTR}));
  EXPECT_EQ(static_cast<LONG>(result), 2);
  const auto journal = recorder.object->journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].argumentTexts, (std::vector<std::u16string>{u"1.5", u"b"}))
      << "the journal's declared order";
}

TEST(dispatchCall, ANullTargetReachesNoObject) {
  recorderS recorder;
  dispatchCallC call;
  _variant_t result(4L);
  EXPECT_EQ(call.callMethod2(nullptr, _bstr_t(u"Take"), _variant_t(1L), _variant_t(2L), result), 1);
  EXPECT_EQ(call.putProperty(nullptr, _bstr_t(u"Take"), _variant_t(1L)), 1);
  // The null target is refused before the arguments are added. Otherwise the three values passed
  // above would stay in the call object.
  EXPECT_EQ(call.argumentCount(), 0u) << "nothing was added";
  EXPECT_EQ(result.lVal, 4);
  EXPECT_TRUE(recorder.object->journal().empty());
}

// COM is initialised per thread, so a new thread is used: no other case can have initialised it.
// The flags are read after the join, when both writes are complete.
TEST(initComForThread, InitialisesAThreadOnce) {
  bool first = false, second = false;
  std::thread([&] {
    first = initComForThread();
    second = initComForThread();
  }).join();
  EXPECT_TRUE(first);
  EXPECT_TRUE(second) << "a second use finds it initialised";
}

TEST(pumpMessages, DispatchesWhatIsQueuedInOrder) {
  (void)QuilWinTakeDispatchedMessages(nullptr, 0);
  // The pump returns at once on an empty queue instead of waiting for a message.
  EXPECT_EQ(selink::pumpMessages(), 0);
  EXPECT_EQ(QuilWinTakeDispatchedMessages(nullptr, 0), 0u) << "an empty queue dispatches nothing";
  for (UINT k = 0; k < 3; ++k) ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER + k, k, 0));
  EXPECT_EQ(selink::pumpMessages(), 0);
  // Room for one message more than was posted, so a surplus one would raise the count to 4 instead
  // of being cut off.
  MSG dispatched[4]{};
  ASSERT_EQ(QuilWinTakeDispatchedMessages(dispatched, 4), 3u);
  for (UINT k = 0; k < 3; ++k) EXPECT_EQ(dispatched[k].message, WM_USER + k);
  MSG left{};
  EXPECT_FALSE(PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) << "the queue is empty again";
}

TEST(documentKinds, PartAndAssemblyKinds) {
  struct caseS {
    int32_t kind;
    bool part;
    bool assembly;
  };
  // 1 and 8 are parts, 3 and 10 assemblies, and 2 and 4 neither, so one function is not simply the
  // negation of the other.
  for (const caseS& c : {caseS{1, true, false}, caseS{2, false, false}, caseS{3, false, true},
                         caseS{4, false, false}, caseS{8, true, false}, caseS{10, false, true}}) {
    EXPECT_EQ(isPartDocType(c.kind), c.part) << c.kind;
    EXPECT_EQ(isAssemblyDocType(c.kind), c.assembly) << c.kind;
  }
  EXPECT_FALSE(isPartDocument(dispPtrT())) << "an empty reference reads 0";
}

// Each accessor with its answer as text, for one table over all of them.
using accessorF = std::string (*)(const metaObjectVirtualDataBaseC&, bool&);
// Texts are put in quotes, so an empty text reads "" and cannot be confused with a number. Numbers
// take the stream's default format of six significant digits, so 25.4 is compared as 25.4.
template <class Value>
std::string asText(const Value& value) {
  std::ostringstream text;
  if constexpr (std::is_same_v<Value, mzComStringC>)
    text << '"' << value.toUtf8() << '"';
  else
    text << value;
  return text.str();
}
// The accessors differ in their result types. Taking each one as a template argument gives every
// instance the one signature accessorF, which a table can hold.
template <auto Accessor>
std::string answerOf(const metaObjectVirtualDataBaseC& view, bool& found) {
  return asText(Accessor(view, found));
}

TEST(attributeAccessors, ReadTheirElementAndAppendAMissingOneEmpty) {
  struct caseS {
    const char* name;  // the fixture case
    accessorF accessor;
    const char* answer;
    bool found;
  };
  // A missing element, one of the wrong type (a number for a text or the reverse) and an empty
  // text all give the empty or zero answer with found false.
  const caseS cases[] = {
      {"STD_NAME", answerOf<getThreadStdName>, "\"ISO 965\"", true},
      {"STD_NAME_MISSING", answerOf<getThreadStdName>, "\"\"", false},
      {"STD_NAME_NUMBER", answerOf<getThreadStdName>, "\"\"", false},
      {"DESC", answerOf<getThreadDesc>, "\"M10x1.25\"", true},
      {"DESC_EMPTY", answerOf<getThreadDesc>, "\"\"", false},
      {"UNIT_BASE", answerOf<getDesignUnitBase>, "25.4", true},
      {"UNIT_BASE_TEXT", answerOf<getDesignUnitBase>, "0", false},
      {"CONIC", answerOf<getConic>, "1", true},
      {"CONIC_MISSING", answerOf<getConic>, "0", false},
      {"SINK_ANGLE", answerOf<getSinkAngle>, "118", true},
      {"CONE_ANGLE", answerOf<getConeAngle>, "60", true},
      {"CONE_ANGLE_MISSING", answerOf<getConeAngle>, "0", false},
      {"VIEW_NUMBER", answerOf<getViewNumber>, "15", true},
      {"VIEW_NUMBER_MISSING", answerOf<getViewNumber>, "0", false},
      {"VIEW_NUMBER_TEXT", answerOf<getViewNumber>, "0", false},
      {"EXCL_FROM_BOM", answerOf<getExclFromBom>, "1", true},
      {"EXCL_FROM_BOM_MISSING", answerOf<getExclFromBom>, "0", false},
  };
  const metaFixtureC fixture(dataFolderInSource, "accessors.psx");
  for (const caseS& c : cases) {
    const metaObjectC view = fixture.input(c.name);
    // Starts as the opposite of what is expected, so an accessor that never sets the flag fails.
    bool found = !c.found;
    EXPECT_EQ(c.accessor(view, found), c.answer) << c.name;
    EXPECT_EQ(found, c.found) << c.name;
    // The tree is compared after the read because reading can change it: a missing element is
    // appended.
    EXPECT_TRUE(sameTree(view.getThis(), fixture.expected(c.name))) << c.name;
  }
  // A view without node answers the same as a missing element and adds nothing.
  for (const caseS& c : cases) {
    // Only the cases not found apply here, since a view without a node has no value to give.
    if (c.found) continue;
    bool found = true;
    EXPECT_EQ(c.accessor(metaObjectC(), found), c.answer) << c.name;
    EXPECT_FALSE(found) << c.name;
  }
}

TEST(errorC, CarriesItsTextThroughATracedOperation) {
  try {
    // The lambda only throws, so its result type is written out; it would be deduced as void
    // otherwise.
    traced("build(part)", []() -> int { throw errorC(mzComStringC("kaputt")); });
    ADD_FAILURE() << "the error passes on";
  } catch (const errorC& error) {
    EXPECT_EQ(error.text(), mzComStringC("kaputt"));
  }
  EXPECT_EQ(traced("answer()", [] { return 42; }), 42);
}

}  // namespace
