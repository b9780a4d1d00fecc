// The COM layer of the Windows stand-in: conversions, arrays, support classes, initialisation,
// class objects, the running object table, the message filter and the automation object helper.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "cad/automation/automationObject.h"
#include "win32/comutil.h"
#include "win32/fileapi.h"
#include "win32/objbase.h"
#include "win32/oleauto.h"
#include "win32/winbase.h"

namespace {

// Brings a BSTR wrapper to a plain std::string, so that an expectation can compare it with a
// literal and print it readably when it fails.
std::string utf8(const _bstr_t& text) { return text.toUtf8(); }

_variant_t textValue(const char* text) { return _variant_t(text); }

// Initialises COM on the test's thread and checks that it is left as found.
class comTest : public ::testing::Test {
 protected:
  // SUCCEEDED also takes S_FALSE, the answer on a thread that is already initialised. That answer
  // counts as well, so the CoUninitialize in TearDown is due either way.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

// Each row is converted to its target type, and a successful result is then converted once more to
// text, so that one column can hold the expected value of every kind. For example " 17 " becomes
// the long 17 and then "17". True is stored as -1 in a VARIANT_BOOL, which is why the rows that
// yield a true value expect "-1".
TEST(VariantChangeType, ConvertsBetweenNumbersTextsAndBooleans) {
  struct caseS {
    const char* what;
    _variant_t source;
    VARTYPE type;
    HRESULT status;
    const char* text;  // the result converted to text, when the conversion succeeds
  } const cases[] = {
      {"int to text", _variant_t(42), VT_BSTR, S_OK, "42"},
      {"double to text", _variant_t(2.5), VT_BSTR, S_OK, "2.5"},
      {"double to text, 15 digits", _variant_t(0.1 + 0.2), VT_BSTR, S_OK, "0.3"},
      {"text to int", textValue(" 17 "), VT_I4, S_OK, "17"},
      {"text with fraction to int rounds half to even", textValue("2.5"), VT_I4, S_OK, "2"},
      {"double rounds half to even", _variant_t(3.5), VT_I4, S_OK, "4"},
      {"negative double rounds", _variant_t(-1.5), VT_I4, S_OK, "-2"},
      {"text that is no number", textValue("bolt"), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
      {"doubled sign", textValue("+-5"), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
      {"int out of a short's range", _variant_t(70000), VT_I2, DISP_E_OVERFLOW, nullptr},
      {"huge double to int", _variant_t(1e30), VT_I4, DISP_E_OVERFLOW, nullptr},
      {"negative to unsigned", _variant_t(-1), VT_UI4, DISP_E_OVERFLOW, nullptr},
      {"bool to int", _variant_t(true), VT_I4, S_OK, "-1"},
      {"bool to text", _variant_t(true), VT_BSTR, S_OK, "-1"},
      {"text True to bool", textValue("true"), VT_BOOL, S_OK, "-1"},
      {"int to bool", _variant_t(7), VT_BOOL, S_OK, "-1"},
      {"empty to int", _variant_t(), VT_I4, S_OK, "0"},
      {"empty to text", _variant_t(), VT_BSTR, S_OK, ""},
      {"text to double", textValue("1e-3"), VT_R8, S_OK, "0.001"},
      {"int to dispatch", _variant_t(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, nullptr},
  };
  for (const caseS& c : cases) {
    VARIANT out;
    // VariantChangeType clears its target before it writes there. Without the initialisation it
    // would take a random type from the stack and might free a random pointer.
    VariantInit(&out);
    EXPECT_EQ(VariantChangeType(&out, &c.source, 0, c.type), c.status) << c.what;
    // Rows that should fail carry a null text, so the second conversion and the comparison must
    // stay inside this branch.
    if (c.status == S_OK) {
      EXPECT_EQ(out.vt, c.type) << c.what;
      VARIANT text;
      VariantInit(&text);
      // An ASSERT, because the next line reads bstrVal, which is only meaningful after a
      // conversion to VT_BSTR has succeeded.
      ASSERT_EQ(VariantChangeType(&text, &out, 0, VT_BSTR), S_OK) << c.what;
      // The second argument true makes the wrapper copy the text. The variant keeps its own and is
      // cleared below; with false both would free the same BSTR.
      EXPECT_EQ(utf8(_bstr_t(text.bstrVal, true)), c.text) << c.what;
      VariantClear(&text);
    } else {
      // VT_EMPTY is what VariantInit put there, so any other type would show that the failing
      // conversion had written to its target.
      EXPECT_EQ(out.vt, VT_EMPTY) << "a failed conversion leaves the target: " << c.what;
    }
    VariantClear(&out);
  }
  _variant_t inPlace(textValue("12"));
  // Source and target are the same variant, so the text "12" has to be read before the target is
  // cleared for the number.
  EXPECT_EQ(VariantChangeType(&inPlace, &inPlace, 0, VT_I4), S_OK);
  EXPECT_EQ(inPlace.vt, VT_I4);
  EXPECT_EQ(inPlace.lVal, 12);
  _variant_t flagged(true);
  VARIANT alpha;
  VariantInit(&alpha);
  // VARIANT_ALPHABOOL asks for the word instead of the number: the same true value that gives "-1"
  // in the table gives "True" here.
  EXPECT_EQ(VariantChangeType(&alpha, &flagged, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
  // With false the wrapper takes over the BSTR and frees it, hence no VariantClear for alpha
  // afterwards.
  EXPECT_EQ(utf8(_bstr_t(alpha.bstrVal, false)), "True");
}

TEST(VariantSupport, ConversionsTheRuntimeRefusesThrowComError) {
  const _variant_t text("x");
  try {
    // The conversion happens in the operator that the assignment calls. It has no status to
    // return, so a text that is no number has to leave as an exception, and value is not read.
    [[maybe_unused]] const LONG value = text;
    FAIL() << "no exception";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), DISP_E_TYPEMISMATCH);
    EXPECT_STREQ(error.ErrorMessage(), "Type mismatch.");
  }
  EXPECT_EQ(static_cast<LONG>(_variant_t("41")), 41);
  EXPECT_EQ(utf8(static_cast<_bstr_t>(_variant_t(2.25))), "2.25");
  _variant_t copy(text);
  // The pointers have to differ, since both variants free their text when they go out of scope.
  EXPECT_NE(copy.bstrVal, text.bstrVal) << "a copy owns its own text";
  // Detach hands the text to a plain VARIANT, which has no destructor. The wrapper is left empty
  // so that it does not free the text too, and the explicit VariantClear below is needed.
  VARIANT detached = copy.Detach();
  EXPECT_EQ(copy.vt, VT_EMPTY);
  VariantClear(&detached);
}

// The system's text without its line break where the system has one, else the two fallbacks.
TEST(ComError, MessagesNameDispatchErrorsAndOtherCodes) {
  struct caseS {
    // Unsigned, because a literal such as 0x80040201 does not fit a signed 32-bit HRESULT and
    // would be refused as a narrowing in the braces. The cast comes where the error is built.
    uint32_t code;
    const char* message;
    WORD wcode;
  } const cases[] = {
      {0x80040201u, "IDispatch error #1", 1},
      {0x80040200u + 3001, "IDispatch error #3001", 3001},
      {0x80040200u, "Unknown error 0x80040200", 0},
      {0x80050000u, "Unknown error 0x80050000", 0},
      {0x80004006u, "Unknown error 0x80004006", 0},
      {0x1u, "Unknown error 0x1", 0},
      {0x80004005u, "Unspecified error", 0},
      {0x80004003u, "Invalid pointer", 0},
      {0x80070057u, "The parameter is incorrect.", 0},
      {0x80004002u, "No such interface supported", 0},
      {0x8007000Eu, "Not enough memory resources are available to complete this operation.", 0},
      {0x80020003u, "Member not found.", 0},
      {0x80020009u, "Exception occurred.", 0},
      {0x8002000Bu, "Invalid index.", 0},
      {0x8002000Eu, "Invalid number of parameters.", 0},
      {0x80020013u, "Buffer too small", 0},
  };
  for (const caseS& c : cases) {
    // A recognisable last error is planted before the error object exists and read after
    // ErrorMessage, so both the construction and the lookup of the text are covered. A lookup that
    // finds nothing would otherwise leave its own code there.
    SetLastError(ERROR_DISK_FULL);
    const _com_error error(static_cast<HRESULT>(c.code));
    EXPECT_STREQ(error.ErrorMessage(), c.message) << std::hex << c.code;
    EXPECT_EQ(error.WCode(), c.wcode) << std::hex << c.code;
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL) << "the thread's last error stays";
  }
  EXPECT_THROW(_com_issue_error(E_FAIL), _com_error);
}

// A failed call on an interface carries the status and the interface's identifier; an error
// without one names the null identifier.
TEST(ComError, AnInterfacesErrorCarriesItsStatusAndIdentifier) {
  constexpr IID source{0x83A33D38, 0x27C5, 0x11CE, {0xBF, 0xD4, 0x00, 0x40, 0x05, 0x13, 0xBB, 0x57}};
  try {
    // With a null interface there is no object to ask for error details, so only the status and
    // the identifier can travel in the exception.
    _com_issue_errorex(DISP_E_TYPEMISMATCH, nullptr, source);
    FAIL() << "no error raised";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(IsEqualGUID(error.GUID(), source));
  }
  EXPECT_TRUE(IsEqualGUID(_com_error(E_FAIL).GUID(), ::GUID{}));
}

// The system gives the COM texts with their line break; the fallbacks are no system texts.
TEST(ComError, TheSystemTextsEndInALineBreak) {
  constexpr DWORD system = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  const std::pair<HRESULT, const char*> cases[] = {
      {E_POINTER, "Invalid pointer\r\n"},
      {DISP_E_TYPEMISMATCH, "Type mismatch.\r\n"},
      {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional.\r\n"},
  };
  for (const auto& [code, text] : cases) {
    // Zeroed, so that the comparison below still reads a terminated text if the call writes
    // nothing.
    char buffer[128] = {};
    // The returned length leaves out the terminating zero, which makes it equal to strlen of the
    // expected text with the \r\n included.
    EXPECT_EQ(FormatMessageA(system, nullptr, static_cast<DWORD>(code), 0, buffer, sizeof buffer, nullptr),
              std::strlen(text));
    EXPECT_STREQ(buffer, text);
  }
  char buffer[128];
  for (const uint32_t code : {0x80040201u, 0x80050000u}) {
    EXPECT_EQ(FormatMessageA(system, nullptr, code, 0, buffer, sizeof buffer, nullptr), 0u);
    // Read directly after the failing call, since a later call may replace the thread's last
    // error.
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
  }
}

TEST(SafeArray, VectorsKeepTheirLowerBoundAndRefuseIndicesOutside) {
  // Lower bound 1 and three elements give the valid indices 1 to 3. The loop fills them with 1.5,
  // 3.0 and 4.5, the values that the later checks look for.
  SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 1, 3);
  ASSERT_NE(array, nullptr);
  LONG low = 0, high = 0;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &low), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &high), S_OK);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 3);
  // Dimensions are numbered from 1 and a vector has just one, so 2 is already outside.
  EXPECT_EQ(SafeArrayGetLBound(array, 2, &low), DISP_E_BADINDEX);
  for (LONG i = 1; i <= 3; ++i) {
    double v = i * 1.5;
    EXPECT_EQ(SafeArrayPutElement(array, &i, &v), S_OK);
  }
  // The two indices next to the valid range, one below and one above. Index 0 matters most, as it
  // would be valid in an array that starts at 0.
  for (LONG i : {0L, 4L}) {
    double v = 0;
    EXPECT_EQ(SafeArrayGetElement(array, &i, &v), DISP_E_BADINDEX) << i;
    EXPECT_EQ(SafeArrayPutElement(array, &i, &v), DISP_E_BADINDEX) << i;
  }
  LONG at = 3;
  double read = 0;
  EXPECT_EQ(SafeArrayGetElement(array, &at, &read), S_OK);
  EXPECT_EQ(read, 4.5);

  // The bound holds the element count first and the lower bound second: five elements from 0, so
  // the indices become 0 to 4. The element that was at 1 is found at 0, and index 4 reaches one
  // that did not exist before.
  SAFEARRAYBOUND grown{5, 0};
  EXPECT_EQ(SafeArrayRedim(array, &grown), S_OK);
  at = 0;
  EXPECT_EQ(SafeArrayGetElement(array, &at, &read), S_OK);
  EXPECT_EQ(read, 1.5) << "elements stay, the bound moves";
  at = 4;
  EXPECT_EQ(SafeArrayGetElement(array, &at, &read), S_OK);
  EXPECT_EQ(read, 0.0) << "new elements are zero";
  void* data = nullptr;
  // Gives a pointer to the raw elements and locks the array. The pointer counts from 0 whatever
  // the lower bound is, so [1] is the second element, 2 * 1.5 = 3.0.
  EXPECT_EQ(SafeArrayAccessData(array, &data), S_OK);
  EXPECT_EQ(static_cast<double*>(data)[1], 3.0);
  // While the lock is held, both destroying and resizing are refused. The array is therefore still
  // valid for the calls below, and it can be destroyed only after SafeArrayUnaccessData.
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayRedim(array, &grown), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, TextAndVariantElementsAreOwnedByTheArray) {
  SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 2);
  ASSERT_NE(texts, nullptr);
  LONG i = 1;
  _bstr_t name(u"Flange");
  // A BSTR element is passed as the BSTR itself, not as the address of the variable, unlike the
  // doubles above. Reading an element takes the address of a BSTR in both cases.
  EXPECT_EQ(SafeArrayPutElement(texts, &i, name.GetBSTR()), S_OK);
  EXPECT_EQ(SafeArrayPutElement(texts, &i, name.GetBSTR()), S_OK) << "replacing frees the old copy";
  BSTR out = nullptr;
  EXPECT_EQ(SafeArrayGetElement(texts, &i, &out), S_OK);
  EXPECT_NE(out, name.GetBSTR());
  // SafeArrayGetElement hands out a fresh copy of the text; attaching it with false lets the
  // wrapper free it.
  EXPECT_EQ(utf8(_bstr_t(out, false)), "Flange");
  SAFEARRAY* copy = nullptr;
  EXPECT_EQ(SafeArrayCopy(texts, &copy), S_OK);
  // The original goes first on purpose: if the copy merely shared its texts, the read that follows
  // would touch freed memory.
  EXPECT_EQ(SafeArrayDestroy(texts), S_OK);
  EXPECT_EQ(SafeArrayGetElement(copy, &i, &out), S_OK) << "the copy holds its own texts";
  EXPECT_EQ(utf8(_bstr_t(out, false)), "Flange");
  VARTYPE type = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(copy, &type), S_OK);
  EXPECT_EQ(type, VT_BSTR);

  _variant_t holder;
  // From here the variant owns the array, so copy must not be destroyed by hand. Copying the
  // variant has to duplicate the array, because each of the two destroys its own.
  holder.vt = VT_ARRAY | VT_BSTR;
  holder.parray = copy;  // freed with the variant
  _variant_t second(holder);
  EXPECT_NE(second.parray, holder.parray);

  // Different lower bounds, 1 for the first entry and 0 for the second, show which entry belongs
  // to which dimension number.
  SAFEARRAYBOUND bounds[2] = {{2, 1}, {3, 0}};
  SAFEARRAY* matrix = SafeArrayCreate(VT_I4, 2, bounds);
  ASSERT_NE(matrix, nullptr);
  LONG low = 0;
  EXPECT_EQ(SafeArrayGetLBound(matrix, 1, &low), S_OK);
  EXPECT_EQ(low, 1) << "dimension 1 is the left-most";
  EXPECT_EQ(SafeArrayGetLBound(matrix, 2, &low), S_OK);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(SafeArrayDestroy(matrix), S_OK);
}

// Uses no fixture, because it needs a thread on which COM has not been initialised yet: the first
// count has to be 0 and the first call has to answer S_OK rather than S_FALSE.
TEST(CoInitialize, CountsPerThreadAndRefusesTheOtherModel) {
  EXPECT_EQ(QuilComInitCount(), 0);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  // A refused call does not count. The total stays at the two calls that succeeded, S_FALSE
  // included.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  EXPECT_EQ(QuilComInitCount(), 2);
  // Runs while the outer thread still holds its two initialisations, so the not-initialised answer
  // shows that they do not reach this thread. It may also choose the model that was refused
  // outside.
  std::thread([] {
    EXPECT_EQ(QuilComInitCount(), 0) << "each thread counts on its own";
    IUnknown* object = nullptr;
    EXPECT_EQ(GetActiveObject(IID_IDispatch, nullptr, &object), CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
  }).join();
  CoUninitialize();
  CoUninitialize();
  // The third call for a count of two: it must leave 0 and not run below it.
  CoUninitialize();
  EXPECT_EQ(QuilComInitCount(), 0) << "an unpaired uninitialisation does nothing";
  void* object = nullptr;
  // The missing initialisation is reported before any class lookup, which would otherwise fail
  // with a class error.
  EXPECT_EQ(CoCreateInstance(IID_IDispatch, nullptr, CLSCTX_ALL, IID_IDispatch, &object),
            CO_E_NOTINITIALIZED);
}

// Its digits are all telling, so a swapped field would show in the text form. The first two of the
// eight single bytes, 11 and 22, stand before the last dash and the other six after it.
constexpr CLSID widgetClass{0x12345678, 0x9ABC, 0xDEF0, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}};

TEST_F(comTest, ClassesAreCreatedByProgramIdentifierAndRevoked) {
  LPOLESTR text = nullptr;
  // The text comes from the COM task allocator. It is read back by CLSIDFromString and must then
  // be freed with CoTaskMemFree.
  ASSERT_EQ(StringFromCLSID(widgetClass, &text), S_OK);
  EXPECT_EQ(_bstr_t(text).toUtf8(), "{12345678-9ABC-DEF0-1122-334455667788}");
  CLSID back{};
  EXPECT_EQ(CLSIDFromString(text, &back), S_OK);
  EXPECT_TRUE(IsEqualCLSID(back, widgetClass));
  CoTaskMemFree(text);

  CLSID found{};
  EXPECT_EQ(CLSIDFromProgID(u"Test.Widget", &found), CO_E_CLASSSTRING);
  ASSERT_EQ(QuilComRegisterProgID(u"Test.Widget", widgetClass), S_OK);
  EXPECT_EQ(CLSIDFromProgID(u"test.WIDGET", &found), S_OK);
  EXPECT_TRUE(IsEqualCLSID(found, widgetClass));

  IDispatch* object = nullptr;
  // A program identifier only leads to a class identifier. Creation still fails until a class
  // object is registered for it.
  EXPECT_EQ(
      CoCreateInstance(widgetClass, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&object)),
      REGDB_E_CLASSNOTREG);
  win32::automationFactoryC* factory = win32::automationFactoryC::create([] {
    win32::automationObjectC* made = win32::automationObjectC::create();
    made->addProperty(u"Name", 1, _variant_t("widget"));
    return made;
  });
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(widgetClass, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  EXPECT_EQ(factory->references(), 2) << "the registration holds a reference";
  // Any non-null outer object will do here, since the factory refuses aggregation before it would
  // use it. The factory itself is simply at hand.
  IUnknown* outer = factory;
  EXPECT_EQ(factory->CreateInstance(outer, IID_IDispatch, reinterpret_cast<void**>(&object)),
            CLASS_E_NOAGGREGATION);
  ASSERT_EQ(
      CoCreateInstance(widgetClass, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&object)),
      S_OK);
  EXPECT_EQ(OleRun(object), S_OK);
  // A start failure set by a test is answered until it is taken back.
  quilwin32SetOleRunResult(E_OUTOFMEMORY);
  EXPECT_EQ(OleRun(object), E_OUTOFMEMORY);
  quilwin32SetOleRunResult(S_OK);
  EXPECT_EQ(OleRun(object), S_OK);
  EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
  object->Release();
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  // Only the reference of the test is left: revoking gave back the registration's, and the created
  // object kept none on its factory.
  EXPECT_EQ(factory->references(), 1);
  factory->Release();
}

TEST_F(comTest, RunningObjectsAreFoundByTheirClassMoniker) {
  win32::automationObjectC* object = win32::automationObjectC::create();
  IUnknown* found = nullptr;
  EXPECT_EQ(GetActiveObject(widgetClass, nullptr, &found), MK_E_UNAVAILABLE);

  // Registered under the item moniker "!" and the braces form, as a CAD link publishes itself.
  IRunningObjectTable* table = nullptr;
  ASSERT_EQ(GetRunningObjectTable(0, &table), S_OK);
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(widgetClass, &text), S_OK);
  IMoniker* moniker = nullptr;
  // The class identifier in braces is the item name, the form under which GetActiveObject finds
  // the object below. The text can be freed once the moniker exists.
  ASSERT_EQ(CreateItemMoniker(u"!", text, &moniker), S_OK);
  CoTaskMemFree(text);
  DWORD cookie = 0;
  ASSERT_EQ(table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, object, moniker, &cookie), S_OK);
  EXPECT_EQ(object->references(), 2);
  DWORD second = 0;
  // The code is a success code: the second entry exists beside the first with a cookie of its own,
  // and both must be revoked before IsRunning answers S_FALSE.
  EXPECT_EQ(table->Register(0, object, moniker, &second), MK_S_MONIKERALREADYREGISTERED);
  EXPECT_EQ(object->references(), 2) << "a weak registration holds no reference";
  EXPECT_EQ(table->IsRunning(moniker), S_OK);

  ASSERT_EQ(GetActiveObject(widgetClass, nullptr, &found), S_OK);
  EXPECT_EQ(found, static_cast<IUnknown*>(object));
  found->Release();
  EXPECT_EQ(table->Revoke(cookie), S_OK);
  // A cookie is good for one revocation; the second use names no entry.
  EXPECT_EQ(table->Revoke(cookie), E_INVALIDARG);
  EXPECT_EQ(table->Revoke(second), S_OK);
  EXPECT_EQ(table->IsRunning(moniker), S_FALSE);
  moniker->Release();
  table->Release();

  DWORD active = 0;
  // This way takes the class identifier directly, without a moniker made by the caller, and is
  // found by the same GetActiveObject.
  ASSERT_EQ(RegisterActiveObject(object, widgetClass, ACTIVEOBJECT_STRONG, &active), S_OK);
  ASSERT_EQ(GetActiveObject(widgetClass, nullptr, &found), S_OK);
  found->Release();
  EXPECT_EQ(RevokeActiveObject(active, nullptr), S_OK);
  // An entry left behind could be found by a later test that expects the class to be unavailable.
  EXPECT_EQ(QuilComRunningObjects(), 0);
  EXPECT_EQ(object->references(), 1);
  object->Release();
}

// A message filter that answers a fixed retry time and counts the rejected calls it is asked about.
class retryFilterC final : public IMessageFilter {
 public:
  explicit retryFilterC(DWORD answer) : answer_(answer) {}
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The count is only kept for the test to read. Release deletes nothing, because the filters live
  // on the stack of the test, whose own reference is the initial 1.
  ULONG AddRef() override { return ++count; }
  ULONG Release() override { return --count; }
  DWORD HandleInComingCall(DWORD, HTASK, DWORD, INTERFACEINFO*) override { return SERVERCALL_ISHANDLED; }
  DWORD RetryRejectedCall(HTASK, DWORD, DWORD rejectType) override {
    ++asked;
    EXPECT_EQ(rejectType, SERVERCALL_RETRYLATER);
    return answer_;
  }
  DWORD MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITNOPROCESS; }
  ULONG count = 1;
  int asked = 0;

 private:
  // Returned as it is for each rejected call: 0 has the call repeated at once, and -1 as a DWORD
  // gives it up.
  DWORD answer_;
};

// Reads member 1, the number under which the message filter test adds its Name property, and
// returns the raw status so that a rejection can be told from a success.
HRESULT getName(IDispatch* object, VARIANT* result) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return object->Invoke(1, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYGET, &none, result, nullptr,
                        nullptr);
}

TEST_F(comTest, RejectedCallsAreRetriedOrCancelledAsTheThreadsMessageFilterSays) {
  win32::automationObjectC* object = win32::automationObjectC::create();
  object->addProperty(u"Name", 1, _variant_t("busy"));
  _variant_t result;

  object->rejectCalls(1);
  EXPECT_EQ(getName(object, &result), RPC_E_CALL_REJECTED) << "without a filter a rejected call is cancelled";

  retryFilterC retry(0);
  // A value that cannot be a real filter, so that the null check afterwards proves the call wrote
  // the pointer. It is not dereferenced.
  IMessageFilter* previous = reinterpret_cast<IMessageFilter*>(1);
  ASSERT_EQ(CoRegisterMessageFilter(&retry, &previous), S_OK);
  EXPECT_EQ(previous, nullptr);
  // Three attempts are refused and the fourth goes through, so the filter is asked three times and
  // the caller sees only S_OK.
  object->rejectCalls(3);
  EXPECT_EQ(getName(object, &result), S_OK);
  EXPECT_EQ(retry.asked, 3);
  EXPECT_EQ(utf8(static_cast<_bstr_t>(result)), "busy");

  retryFilterC cancel(static_cast<DWORD>(-1));
  ASSERT_EQ(CoRegisterMessageFilter(&cancel, &previous), S_OK);
  EXPECT_EQ(previous, &retry) << "the replaced filter comes back with its reference";
  object->rejectCalls(1);
  EXPECT_EQ(getName(object, &result), RPC_E_CALL_REJECTED);
  EXPECT_EQ(cancel.asked, 1);
  // Kept in a variable of its own, as the next registration overwrites previous with the filter it
  // replaces.
  IMessageFilter* const handedBack = previous;
  ASSERT_EQ(CoRegisterMessageFilter(handedBack, &previous), S_OK);
  handedBack->Release();  // the reference that came back with it; the thread holds its own now
  EXPECT_EQ(previous, &cancel);
  previous->Release();
  EXPECT_EQ(cancel.count, 1u);
  // Takes the filter off the thread before the two objects on the stack end. The count of retry
  // runs 1, 2 when registered, 3 when registered again, 2 after the handed-back reference is
  // released, and 1 here.
  ASSERT_EQ(CoRegisterMessageFilter(nullptr, nullptr), S_OK);
  EXPECT_EQ(retry.count, 1u);
  object->Release();
}

TEST_F(comTest, AutomationObjectsFindMembersByNameAndKeepTheCallingConvention) {
  win32::automationObjectC* object = win32::automationObjectC::create();
  object->addProperty(u"Name", 7, _variant_t("bolt"));
  // The handler sees its arguments in their natural order, the value first and the factor second.
  // The caller may pass no result, and Detach moves the product out without a second owner.
  object->addMember(u"Scale", 9, DISPATCH_METHOD, [](win32::automationObjectC::callS& call) -> HRESULT {
    if (call.arguments.size() != 2) return DISP_E_BADPARAMCOUNT;
    const double value = _variant_t(*call.arguments[0]);
    const double factor = _variant_t(*call.arguments[1]);
    if (call.result) *call.result = _variant_t(value * factor).Detach();
    return S_OK;
  });

  OLECHAR name[] = u"nAmE";
  LPOLESTR names[] = {name};
  DISPID id = 0;
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  EXPECT_EQ(id, 7);
  OLECHAR unknown[] = u"Type";
  names[0] = unknown;
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
  // The number 7 from the lookup before must not survive a failing one, or a caller that ignores
  // the status would call the wrong member.
  EXPECT_EQ(id, DISPID_UNKNOWN);

  // Arguments travel last first: (10, 0.5) is passed as {0.5, 10}.
  VARIANT args[2];
  args[0] = _variant_t(0.5).Detach();
  args[1] = _variant_t(10).Detach();
  DISPPARAMS call{args, nullptr, 2, 0};
  _variant_t result;
  EXPECT_EQ(
      object->Invoke(9, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &call, &result, nullptr, nullptr),
      S_OK);
  EXPECT_EQ(static_cast<double>(result), 5.0);
  // Member 9 exists, but only as a method, so asking for it as a property fails in the same way as
  // the unknown member 99 below.
  EXPECT_EQ(object->Invoke(9, IID_NULL, 0, DISPATCH_PROPERTYGET, &call, &result, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(object->Invoke(99, IID_NULL, 0, DISPATCH_METHOD, &call, &result, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);

  VARIANT value = _variant_t("nut").Detach();
  DISPPARAMS unnamed{&value, nullptr, 1, 0};
  EXPECT_EQ(object->Invoke(7, IID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr, nullptr),
            DISP_E_PARAMNOTOPTIONAL);
  // The new value of a property has to be marked as a named argument with the reserved number
  // DISPID_PROPERTYPUT. The same value without the mark was refused above.
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS put{&value, &putId, 1, 1};
  EXPECT_EQ(object->Invoke(7, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(utf8(static_cast<_bstr_t>(object->propertyValue(7))), "nut");
  VariantClear(&value);
  const auto journal = object->journal();
  // One entry for each of the five Invoke calls, the three refused ones included; name lookups are
  // not in it. Entry 0 is the multiplication, with its arguments back in natural order, and entry
  // 4 the successful property put.
  ASSERT_EQ(journal.size(), 5u);
  EXPECT_EQ(journal[0].argumentTexts, (std::vector<std::u16string>{u"10", u"0.5"}));
  EXPECT_EQ(journal[4].namedArguments, std::vector<DISPID>{DISPID_PROPERTYPUT});
  object->Release();
}

}  // namespace
