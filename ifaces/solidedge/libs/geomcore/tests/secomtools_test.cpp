// The Solid Edge automation helpers: typed calls by dispatch id and the late-bound call object
// against the Solid Edge stand-in, the call object's argument types and order against an
// automation object of the core, the thread's message pump and the document kinds.
#include "geomcore/secomtools.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <thread>
#include <vector>

#include "cad/automation/automationObject.h"
#include "cad/solidedge/seControl.h"
#include "win32/objbase.h"
#include "win32/winbase.h"
#include "win32/winreg.h"
#include "win32/winuser.h"

namespace {

using namespace secomtools;

constexpr IID IID_Application{0xDED89DB0, 0x45B6, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};

const seControlS& seControl() {
  void* loaded =
      dlopen((std::string(QUIL_INST_DIR) + "/cad/solidedge/solidedge.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr) << "the module is loaded by the first creation";
  return *reinterpret_cast<quilSolidEdgeControlF*>(dlsym(loaded, "quilSolidEdgeControl"))();
}

class secomtoolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"SolidEdge.Application", &clsid), S_OK);
    IUnknown* made = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&made)),
              S_OK);
    IDispatch* app = nullptr;
    ASSERT_EQ(made->QueryInterface(IID_Application, reinterpret_cast<void**>(&app)), S_OK);
    made->Release();
    app_.reset(app);
    seControl().reset();
    documents_ = application::documents(app_.get());
    ASSERT_TRUE(documents_);
  }
  void TearDown() override {
    documents_.reset();
    if (app_) application::quit(app_.get());
    app_.reset();
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
    CoUninitialize();
  }
  dispPtrT addDocument(const char* kindText) {
    dispatchCallC call;
    _variant_t result;
    call.add(_bstr_t(kindText));
    EXPECT_EQ(call.callMethod(documents_.get(), _bstr_t(u"Add"), result), 0);
    return dispatchOf(result);
  }

  dispPtrT app_;
  dispPtrT documents_;
};

TEST_F(secomtoolsTest, TypedCallsReachTheirMembersById) {
  EXPECT_EQ(documents::count(documents_.get()), 0);
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  ASSERT_TRUE(part);
  EXPECT_EQ(documents::count(documents_.get()), 1);
  const dispPtrT first = documents::item(documents_.get(), 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(document::name(first.get()), _bstr_t(u"Part1"));
  EXPECT_EQ(document::fullName(first.get()), _bstr_t(u""));
  EXPECT_EQ(application::activeDocument(app_.get()).get() != nullptr, true);
  EXPECT_NE(documents::templateFolder(documents_.get()), _bstr_t(u""));
  document::close(first.get());
  EXPECT_EQ(documents::count(documents_.get()), 0) << "close's three optionals arrive missing";
}

TEST_F(secomtoolsTest, TypedCallsRaiseTheFailingStatus) {
  seControl().addRule("Documents", "Count", 0, static_cast<int32_t>(E_INVALIDARG));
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

TEST_F(secomtoolsTest, LateBoundCallsAnswerZeroOrOne) {
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  ASSERT_TRUE(part);
  {
    dispatchCallC call;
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
    constexpr IID faces{0x09FCA061, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
    dispatchCallC call;
    comPtrC<IUnknown> result;
    EXPECT_EQ(call.getInterfaceProperty(part.get(), _bstr_t(u"Application"), faces, result), 0);
    EXPECT_FALSE(result);
  }
  {
    dispatchCallC call;
    long value = 3;
    EXPECT_THROW(call.getLongProperty(part.get(), _bstr_t(u"Application"), value), _com_error)
        << "an object does not convert to a long";
  }
  EXPECT_TRUE(isPartDocument(part.get()));
  seControl().setNextKind(10);
  EXPECT_FALSE(isPartDocument(addDocument("SolidEdge.PartDocument").get()));
  seControl().setNextKind(8);
  EXPECT_TRUE(isPartDocument(addDocument("SolidEdge.PartDocument").get()));
}

// An object recording what reaches its one method: the arguments' types, in declared order (as
// the core hands them to a handler).
struct recorderS {
  win32::automationObjectC* object = win32::automationObjectC::create();
  std::vector<VARTYPE> types;
  recorderS() {
    object->addMember(u"Take", 5, DISPATCH_METHOD, [this](win32::automationObjectC::callS& call) {
      types.clear();
      for (const VARIANT* argument : call.arguments) types.push_back(argument->vt);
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
    void (*add)(dispatchCallC&, IDispatch*);
    VARTYPE type;
  };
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
  ASSERT_EQ(recorder.object->journal().back().argumentTexts.size(), 1u);
}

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
  EXPECT_EQ(call.argumentCount(), 0u) << "nothing was added";
  EXPECT_EQ(result.lVal, 4);
  EXPECT_TRUE(recorder.object->journal().empty());
}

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
  EXPECT_EQ(secomtools::pumpMessages(), 0);
  EXPECT_EQ(QuilWinTakeDispatchedMessages(nullptr, 0), 0u) << "an empty queue dispatches nothing";
  for (UINT k = 0; k < 3; ++k) ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER + k, k, 0));
  EXPECT_EQ(secomtools::pumpMessages(), 0);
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
  for (const caseS& c : {caseS{1, true, false}, caseS{2, false, false}, caseS{3, false, true},
                         caseS{4, false, false}, caseS{8, true, false}, caseS{10, false, true}}) {
    EXPECT_EQ(isPartDocType(c.kind), c.part) << c.kind;
    EXPECT_EQ(isAssemblyDocType(c.kind), c.assembly) << c.kind;
  }
  EXPECT_FALSE(isPartDocument(nullptr)) << "an empty reference reads 0";
}

TEST(errorC, CarriesItsTextThroughATracedOperation) {
  try {
    traced("build(part)", []() -> int { throw errorC(mzComStringC("kaputt")); });
    ADD_FAILURE() << "the error passes on";
  } catch (const errorC& error) {
    EXPECT_EQ(error.text(), mzComStringC("kaputt"));
  }
  EXPECT_EQ(traced("answer()", [] { return 42; }), 42);
}

}  // namespace
