// Local servers: a program the registry names, started for CLSCTX_LOCAL_SERVER, whose objects are
// called across the process boundary; the running object table shared by the processes of a run.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "modules/toyCounter.h"
#include "win32/childProcess.h"
#include "win32/comObjectHelp.h"
#include "win32/comwire.h"
#include "win32/oleauto.h"
#include "win32/winreg.h"

namespace {

// The three classes stand for three outcomes of a start: a server that registers its class, the
// same program told not to register, and a path where there is no program. They must match the
// braces forms in SetUp.
constexpr CLSID toyClass{0x7E57AC71, 0x0010, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x10}};
constexpr CLSID silentClass{0x7E57AC71, 0x0011, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x11}};
constexpr CLSID missingProgramClass{0x7E57AC71, 0x0012, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x12}};

// Removes a folder of running objects that a server may still be taking its entries out of:
// tried again while a file vanishes under the walk, for at most ten seconds.
void removeRunningFolder(const std::string& folder) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::error_code failed;
  // The comma runs the removal first and then looks at its error code, which a successful pass
  // clears. A folder that is already gone is no error either.
  while (std::filesystem::remove_all(folder, failed), failed && std::chrono::steady_clock::now() < deadline) {
  }
  EXPECT_FALSE(failed) << folder << ": " << failed.message();
}

bool ended(pid_t pid) { return processGone(pid); }

// An interface the toy's objects do not answer, though its proxy-stub class is registered.
constexpr IID absentInterface{0x7E57AC71, 0x0023, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x23}};

std::string toyServer() { return std::string(QUIL_TEST_BIN_DIR) + "/modules/quil_toy_server"; }

// An object of this process with a Name, handed to the server.
class nameC final : public IDispatch {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    return win32::queryOneInterface<IDispatch>(this, iid, IID_IDispatch, object);
  }
  ULONG AddRef() override { return static_cast<ULONG>(win32::addReference(count)); }
  ULONG Release() override { return static_cast<ULONG>(win32::dropReference(count)); }
  HRESULT GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Looks at the first name only and knows a single one. The number 7 must agree with the one
  // Invoke accepts.
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    *ids = std::u16string(names[0]) == u"Name" ? 7 : DISPID_UNKNOWN;
    return *ids == 7 ? S_OK : DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    if (member != 7) return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_BSTR;
    // A new BSTR on each call, since the caller owns the result and frees it.
    result->bstrVal = SysAllocString(u"from the client");
    return S_OK;
  }
  // Starts at the test's own reference. The object lives on the stack and Release deletes nothing,
  // so a test can read here how many references the server still holds.
  LONG count = 1;
};

// A counter of this process, handed to the server as an early-bound object: its total is fixed,
// its calls counted.
class localCounterC final : public IToyCounter {
 public:
  explicit localCounterC(LONG total) : total_(total) {}
  // The three identifiers share one pointer because IToyCounter extends IDispatch. That also keeps
  // the identity stable, since asking for IUnknown gives the same address each time.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
        !IsEqualIID(iid, IToyCounter::iid))
      return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IToyCounter*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(win32::addReference(count)); }
  ULONG Release() override { return static_cast<ULONG>(win32::dropReference(count)); }
  HRESULT GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  // Offers no member by number, so the server can get a result from this object only through the
  // early-bound methods.
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  // The call count goes in and out and is raised in place, while the total is the fixed number
  // from the constructor and ignores the amount. This makes the sum in the Join test predictable.
  HRESULT Add(LONG, BSTR, double, LONG* calls, LONG* total) override {
    ++added;
    ++*calls;
    *total = total_;
    return S_OK;
  }
  HRESULT Describe(VARIANT, VARIANT_BOOL, BSTR*) override { return E_NOTIMPL; }
  HRESULT Twin(IToyCounter**) override { return E_NOTIMPL; }
  HRESULT Values(VARIANT*) override { return E_NOTIMPL; }
  HRESULT Join(IToyCounter*, IToyCounter**, IToyCounter**, LONG*) override { return E_NOTIMPL; }
  LONG count = 1;
  int added = 0;

 private:
  LONG total_;
};

// The identity of an object (its IUnknown), without a reference.
IUnknown* identityOf(IUnknown* object) {
  // The reference is released before the pointer is returned, so the result may only be compared,
  // and only while the caller holds another reference to the object.
  IUnknown* identity = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))))
    return nullptr;
  identity->Release();
  return identity;
}

// Each case: a folder of running objects of its own and a registry naming the toy server.
class comLocalServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array rather than a pointer to a literal, because mkdtemp writes the name it chose over
    // the X characters.
    char pattern[] = "/tmp/quil-rot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    // Put into the environment so that started servers inherit it and use the same folder as this
    // process.
    setenv("QUIL_RUNNING_OBJECTS", folder.c_str(), 1);
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    registry = std::string(QUIL_TEST_BIN_DIR) + "/comlocalserver-machine.reg";
    // The toy's command line is quoted, the silent one is unquoted and has an argument, so both
    // forms are read. Two interfaces, ending in 20 and 23, name the same proxy-stub class 22, and
    // that class names the module to load.
    std::ofstream(registry, std::ios::binary | std::ios::trunc)
        << "[Software\\Classes\\CLSID\\{7E57AC71-0010-4000-8000-000000000010}\\LocalServer32]\n@=\"\\\""
        << toyServer() << "\\\"\"\n"
        << "[Software\\Classes\\CLSID\\{7E57AC71-0011-4000-8000-000000000011}\\LocalServer32]\n@=\""
        << toyServer() << " --no-register\"\n"
        << "[Software\\Classes\\CLSID\\{7E57AC71-0012-4000-8000-000000000012}\\LocalServer32]\n@=\"" << folder
        << "/no-such-program\"\n"
        << "[Software\\Classes\\Interface\\{7E57AC71-0020-4000-8000-000000000020}\\ProxyStubClsid32]\n"
        << "@=\"{7E57AC71-0022-4000-8000-000000000022}\"\n"
        << "[Software\\Classes\\Interface\\{7E57AC71-0023-4000-8000-000000000023}\\ProxyStubClsid32]\n"
        << "@=\"{7E57AC71-0022-4000-8000-000000000022}\"\n"
        << "[Software\\Classes\\CLSID\\{7E57AC71-0022-4000-8000-000000000022}\\InprocServer32]\n@=\""
        << QUIL_TEST_BIN_DIR << "/modules/quil_toy_proxystub.so\"\n";
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, registry);
  }
  void TearDown() override {
    // The order matters: the object is released while COM is still initialised, and the folder
    // goes last because the server may still be taking out its entries. The pointer must be null
    // if a test has already released the object.
    if (toy) toy->Release();
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
    CoUninitialize();
    removeRunningFolder(folder);
    unsetenv("QUIL_RUNNING_OBJECTS");
  }

  void createToy() {
    // A failing ASSERT leaves only this method and not the test that called it. The pointer is
    // overwritten without a release, so a test that creates a second time must release the first
    // object and clear toy before.
    ASSERT_EQ(CoCreateInstance(toyClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&toy)),
              S_OK);
  }

  // Calls member of object by name with the arguments in their natural order.
  static HRESULT call(IDispatch* object, const char16_t* member, std::vector<VARIANT> arguments,
                      VARIANT* result, EXCEPINFO* exception = nullptr) {
    LPOLESTR name = const_cast<LPOLESTR>(member);
    DISPID id = 0;
    const HRESULT named = object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(named)) return named;
    // The lookup and the call are two separate requests to the object; a failing lookup is
    // returned as the status, so callers also see a dead server's error from here.
    return callById(object, id, std::move(arguments), result, exception);
  }
  static HRESULT callById(IDispatch* object, DISPID id, std::vector<VARIANT> arguments, VARIANT* result,
                          EXCEPINFO* exception = nullptr) {
    // Invoke expects the last argument first, so {n, t} is passed on as {t, n}. The copies are
    // shallow: texts and arrays still belong to the caller, who clears them after the call.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // Sets the result to empty first, so callers may pass a fresh VARIANT from the stack, or null
    // when they want no result.
    if (result) VariantInit(result);
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, result, exception,
                          nullptr);
  }
  LONG serverPid() {
    VARIANT pid;
    // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_EQ(call(toy, u"Pid", {}, &pid), S_OK);
    return pid.lVal;
  }
  bool listed() {
    // An entry is recognised by its prefix: rfind with position 0 can match at the start of the
    // name only.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().rfind("rot-", 0) == 0) return true;
    return false;
  }

  std::string folder, registry;
  // Owned by the fixture and released in TearDown. Tests that release it themselves set it to
  // null.
  IDispatch* toy = nullptr;
};

VARIANT of(VARTYPE type, int64_t bits) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  // Fills all eight bytes, and on a little-endian machine the narrower members read the low ones:
  // -30000 written here is read back as iVal -30000. A pointer kind given 0 becomes a complete
  // null pointer.
  v.llVal = bits;
  return v;
}
VARIANT ofDouble(VARTYPE type, double value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  // Serves VT_R8 and VT_DATE alike, since a date is stored as a double in the same eight bytes.
  v.dblVal = value;
  return v;
}
VARIANT ofText(const char16_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  // Allocates the text, so each variant made here has to be cleared or handed to something that
  // takes it over, such as vectorOf.
  v.bstrVal = SysAllocString(text);
  return v;
}

// Same kind and same value; arrays element by element.
void expectSame(const VARIANT& a, const VARIANT& b, const std::string& what) {
  ASSERT_EQ(a.vt, b.vt) << what;
  if (a.vt & VT_ARRAY) {
    const UINT dims = SafeArrayGetDim(a.parray);
    ASSERT_EQ(dims, SafeArrayGetDim(b.parray)) << what;
    // Runs downwards and stops at 1, the lowest dimension number, so the unsigned counter does not
    // wrap.
    for (UINT dim = dims; dim >= 1; --dim) {
      LONG la, ua, lb, ub;
      SafeArrayGetLBound(a.parray, dim, &la);
      SafeArrayGetUBound(a.parray, dim, &ua);
      SafeArrayGetLBound(b.parray, dim, &lb);
      SafeArrayGetUBound(b.parray, dim, &ub);
      ASSERT_EQ(la, lb) << what << " dimension " << dim;
      ASSERT_EQ(ua, ub) << what << " dimension " << dim;
    }
    if (dims > 1) {
      ASSERT_EQ(a.parray->cbElements, b.parray->cbElements);
      // The size of the whole block is the element size times the count of each dimension: the
      // grid of 2 by 3 longs has 4 * 2 * 3 = 24 bytes. Comparing raw bytes suits plain numbers;
      // elements that are pointers would differ between equal arrays.
      size_t bytes = a.parray->cbElements;
      for (UINT d = 0; d < dims; ++d) bytes *= a.parray->rgsabound[d].cElements;
      EXPECT_EQ(std::memcmp(a.parray->pvData, b.parray->pvData, bytes), 0) << what;
      return;
    }
    LONG la, ua;
    SafeArrayGetLBound(a.parray, 1, &la);
    SafeArrayGetUBound(a.parray, 1, &ua);
    if ((a.vt & VT_TYPEMASK) == VT_VARIANT) {
      for (LONG i = la; i <= ua; ++i) {
        // SafeArrayGetElement hands out copies, so both must be cleared after the comparison, even
        // though the arrays stay untouched.
        VARIANT x, y;
        SafeArrayGetElement(a.parray, &i, &x);
        SafeArrayGetElement(b.parray, &i, &y);
        expectSame(x, y, what + " element " + std::to_string(i));
        VariantClear(&x);
        VariantClear(&y);
      }
    } else {
      // An empty array has an upper bound one below its lower bound, so the size is 0 and the
      // loops over the elements do not run.
      const size_t bytes = size_t(ua - la + 1) * SafeArrayGetElemsize(a.parray);
      if ((a.vt & VT_TYPEMASK) == VT_BSTR) {
        // Compared by content, since the same text lies at a different address in each array.
        for (LONG i = la; i <= ua; ++i) {
          BSTR x, y;
          SafeArrayGetElement(a.parray, &i, &x);
          SafeArrayGetElement(b.parray, &i, &y);
          EXPECT_EQ(std::u16string(x), std::u16string(y)) << what;
          SysFreeString(x);
          SysFreeString(y);
        }
      } else {
        EXPECT_EQ(std::memcmp(a.parray->pvData, b.parray->pvData, bytes), 0) << what;
      }
    }
  } else if (a.vt == VT_BSTR) {
    // The stored length is used instead of the first zero character, so zeros inside a text would
    // count. A null text has the length 0 and compares equal to an empty one.
    EXPECT_EQ(std::u16string(a.bstrVal, SysStringLen(a.bstrVal)),
              std::u16string(b.bstrVal, SysStringLen(b.bstrVal)))
        << what;
  } else if (a.vt != VT_EMPTY && a.vt != VT_NULL) {
    // A value fills only the bytes of its kind.
    const size_t width = a.vt == VT_I1 || a.vt == VT_UI1                      ? 1
                         : a.vt == VT_I2 || a.vt == VT_UI2 || a.vt == VT_BOOL ? 2
                         : a.vt == VT_I8 || a.vt == VT_UI8 || a.vt == VT_R8 || a.vt == VT_DATE ||
                                 a.vt == VT_CY || a.vt == VT_DISPATCH || a.vt == VT_UNKNOWN
                             ? 8
                             : 4;
    EXPECT_EQ(std::memcmp(&a.llVal, &b.llVal, width), 0) << what;
  }
}

// Takes the values over: each is copied into the array and then cleared, so a caller must not use
// texts it passed in again. An empty list gives an array without elements.
SAFEARRAY* vectorOf(VARTYPE type, LONG lower, std::vector<VARIANT> values) {
  SAFEARRAY* array = SafeArrayCreateVector(type, lower, static_cast<ULONG>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    LONG at = lower + static_cast<LONG>(i);
    // What is passed depends on the kind: a variant by its address, a text as the BSTR itself, and
    // anything else as the address of its bytes, of which the array takes as many as its element
    // size.
    if (type == VT_VARIANT)
      SafeArrayPutElement(array, &at, &values[i]);
    else if (type == VT_BSTR)
      SafeArrayPutElement(array, &at, values[i].bstrVal);
    else
      SafeArrayPutElement(array, &at, &values[i].llVal);
    VariantClear(&values[i]);
  }
  return array;
}

// Longs in two dimensions of different sizes and lower bounds: element (i, j) holds 10 i + j.
SAFEARRAY* grid() {
  // Each bound is a count followed by a lower bound, so i runs from 1 to 2 and j from -1 to 1. The
  // element (2, -1) holds 10 * 2 - 1 = 19. As the ranges differ, swapped dimensions would be
  // noticed.
  SAFEARRAYBOUND bounds[2] = {{2, 1}, {3, -1}};
  SAFEARRAY* array = SafeArrayCreate(VT_I4, 2, bounds);
  for (LONG i = 1; i <= 2; ++i)
    for (LONG j = -1; j <= 1; ++j) {
      LONG at[2] = {j, i};  // right-most first
      LONG value = 10 * i + j;
      SafeArrayPutElement(array, at, &value);
    }
  return array;
}

// The variant takes over the array, so VariantClear on it destroys the array as well.
VARIANT ofArray(VARTYPE type, SAFEARRAY* array) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | type;
  v.parray = array;
  return v;
}

TEST_F(comLocalServerTest, EveryVariantKindCrossesThereAndBackByIdAndByName) {
  createToy();
  VARIANT missing = of(VT_ERROR, 0);
  // 0x80020004 is the status that stands for an optional argument left out. It travels as an
  // ordinary VT_ERROR value and must come back unchanged.
  missing.scode = static_cast<SCODE>(0x80020004);
  std::vector<std::pair<std::string, VARIANT>> cases = {
      {"empty", of(VT_EMPTY, 0)},
      {"null", of(VT_NULL, 0)},
      {"I1", of(VT_I1, -5)},
      {"UI1", of(VT_UI1, 200)},
      {"I2", of(VT_I2, -30000)},
      {"UI2", of(VT_UI2, 60000)},
      {"I4", of(VT_I4, -2000000000)},
      {"UI4", of(VT_UI4, 4000000000)},
      {"INT", of(VT_INT, 77)},
      {"UINT", of(VT_UINT, 78)},
      {"I8", of(VT_I8, -(int64_t{1} << 60))},
      {"UI8", of(VT_UI8, int64_t{1} << 62)},
      {"R4", of(VT_R4, 0)},
      {"R8", ofDouble(VT_R8, -1.25e-300)},
      {"date", ofDouble(VT_DATE, 45000.75)},
      {"bool true", of(VT_BOOL, VARIANT_TRUE)},
      {"bool false", of(VT_BOOL, VARIANT_FALSE)},
      {"error", of(VT_ERROR, static_cast<int32_t>(0x8004ABCD))},
      {"missing optional", missing},
      {"text", ofText(u"Gr\u00fc\u00dfe \u2603 with\0zero")},
      {"empty text", ofText(u"")},
      {"null text", of(VT_BSTR, 0)},
      {"array of doubles", ofArray(VT_R8, vectorOf(VT_R8, 1, {ofDouble(VT_R8, 1.5), ofDouble(VT_R8, -2.5)}))},
      {"array of longs", ofArray(VT_I4, vectorOf(VT_I4, 0, {of(VT_I4, 1), of(VT_I4, 2), of(VT_I4, 3)}))},
      {"array of texts", ofArray(VT_BSTR, vectorOf(VT_BSTR, 0, {ofText(u"a"), ofText(u"bc")}))},
      {"array of booleans",
       ofArray(VT_BOOL, vectorOf(VT_BOOL, 0, {of(VT_BOOL, VARIANT_TRUE), of(VT_BOOL, 0)}))},
      {"array of variants",
       ofArray(VT_VARIANT,
               vectorOf(VT_VARIANT, 0, {of(VT_I4, 9), ofText(u"nine"), ofDouble(VT_DATE, 2.5), missing}))},
      {"empty array", ofArray(VT_R8, vectorOf(VT_R8, 0, {}))},
      {"two-dimensional array", ofArray(VT_I4, grid())},
  };
  // Entry 12 is the R4 row, whose float cannot be given through the integer helper. A row inserted
  // above it would move it, and this index would have to follow.
  cases[12].second.fltVal = 3.25f;
  // Written in lower case here and as "Echo" in the call below, so the lookup must ignore case.
  // The number is fetched once and then used for all the calls by id.
  LPOLESTR echo = const_cast<LPOLESTR>(u"echo");
  DISPID echoId = 0;
  ASSERT_EQ(toy->GetIDsOfNames(IID_NULL, &echo, 1, LOCALE_USER_DEFAULT, &echoId), S_OK);
  for (auto& [what, value] : cases) {
    VARIANT byName, byId;
    // The value is passed as a shallow copy, twice in this loop, and still belongs to the table.
    // It is freed once, after both answers have been compared with it.
    ASSERT_EQ(call(toy, u"Echo", {value}, &byName), S_OK) << what;
    expectSame(value, byName, what + " by name");
    ASSERT_EQ(callById(toy, echoId, {value}, &byId), S_OK) << what;
    expectSame(value, byId, what + " by id");
    VariantClear(&byName);
    VariantClear(&byId);
    VariantClear(&value);
  }
  LPOLESTR unknown = const_cast<LPOLESTR>(u"NoSuchMember");
  DISPID id = 0;
  EXPECT_EQ(toy->GetIDsOfNames(IID_NULL, &unknown, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST_F(comLocalServerTest, ByReferenceArgumentsAreWrittenBack) {
  createToy();
  SAFEARRAY* array = vectorOf(VT_R8, 1, {ofDouble(VT_R8, 1.5), ofDouble(VT_R8, 2)});
  VARIANT byRef;
  VariantInit(&byRef);
  byRef.vt = VT_BYREF | VT_ARRAY | VT_R8;
  // The reference is to the variable that holds the array, not to the array, so the call can put a
  // longer one in its place. It goes in with two elements and comes back with three.
  byRef.byref = &array;
  ASSERT_EQ(call(toy, u"Fill", {byRef}, nullptr), S_OK);
  // Wraps whatever the variable holds after the call, so clearing got frees the returned array.
  // Wrapping it before the call could leave a stale pointer.
  VARIANT got = ofArray(VT_R8, array);
  VARIANT want =
      ofArray(VT_R8, vectorOf(VT_R8, 1, {ofDouble(VT_R8, 15), ofDouble(VT_R8, 20), ofDouble(VT_R8, 2)}));
  expectSame(want, got, "filled array");
  VariantClear(&got);
  VariantClear(&want);

  LONG number = 41;
  BSTR text = SysAllocString(u"hello");
  VARIANT n, t;
  VariantInit(&n);
  VariantInit(&t);
  n.vt = VT_BYREF | VT_I4;
  n.byref = &number;
  // As with the array, the reference is to the BSTR variable. The longer text arrives as a
  // different BSTR, and the one found there after the call is the one to free.
  t.vt = VT_BYREF | VT_BSTR;
  t.byref = &text;
  ASSERT_EQ(call(toy, u"Bump", {n, t}, nullptr), S_OK);
  EXPECT_EQ(number, 42);
  EXPECT_EQ(std::u16string(text), u"hello!");
  SysFreeString(text);

  VARIANT held = of(VT_I4, 5), ref;
  VariantInit(&ref);
  // A reference to a whole variant lets the call change the type as well as the value: a long goes
  // in and a text comes back, which the caller then has to clear.
  ref.vt = VT_BYREF | VT_VARIANT;
  ref.pvarVal = &held;
  ASSERT_EQ(call(toy, u"Swap", {ref}, nullptr), S_OK);
  ASSERT_EQ(held.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(held.bstrVal), u"swapped");
  VariantClear(&held);
}

TEST_F(comLocalServerTest, ObjectsCrossBothWaysWithOneIdentity) {
  createToy();
  nameC mine;
  VARIANT object;
  VariantInit(&object);
  object.vt = VT_DISPATCH;
  object.pdispVal = &mine;
  ASSERT_EQ(call(toy, u"Keep", {object}, nullptr), S_OK);
  EXPECT_GT(mine.count, 1) << "the server's proxy holds a reference";
  VARIANT name;
  // The server asks for Name while this call is still waiting for its answer, so this process has
  // to serve a request in the middle of its own.
  ASSERT_EQ(call(toy, u"AskName", {object}, &name), S_OK) << "a call back into this process";
  EXPECT_EQ(std::u16string(name.bstrVal), u"from the client");
  VariantClear(&name);
  VARIANT back;
  ASSERT_EQ(call(toy, u"Kept", {}, &back), S_OK);
  ASSERT_EQ(back.vt, VT_DISPATCH);
  // The test compares the raw address: the object must come back as itself, and not as a proxy to
  // the server's proxy.
  EXPECT_EQ(back.pdispVal, static_cast<IDispatch*>(&mine)) << "the object handed there and back is itself";
  VariantClear(&back);

  VARIANT first, second;
  ASSERT_EQ(call(toy, u"Child", {}, &first), S_OK);
  ASSERT_EQ(call(toy, u"Child", {}, &second), S_OK);
  IUnknown *a = nullptr, *b = nullptr;
  // Identity is compared through IUnknown, the one interface for which COM promises the same
  // pointer each time. Pointers to other interfaces need not be equal for the same object.
  ASSERT_EQ(first.pdispVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
  ASSERT_EQ(second.pdispVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
  EXPECT_EQ(a, b) << "one proxy per object of the server";
  void* other = nullptr;
  EXPECT_EQ(first.pdispVal->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
  a->Release();
  b->Release();
  VariantClear(&first);
  VariantClear(&second);

  // The server lets go of this process's object when it is told to forget it.
  VARIANT nothing = of(VT_EMPTY, 0);
  ASSERT_EQ(call(toy, u"Keep", {nothing}, nullptr), S_OK);
  EXPECT_EQ(mine.count, 1);

  // Echoed back, the object's one reference in the server goes with the answer, which names it.
  VARIANT echoed;
  ASSERT_EQ(call(toy, u"Echo", {object}, &echoed), S_OK);
  ASSERT_EQ(echoed.vt, VT_DISPATCH);
  EXPECT_EQ(echoed.pdispVal, static_cast<IDispatch*>(&mine));
  VariantClear(&echoed);
  // This call is made for its side effect: the release of the echoed object travels with it, so
  // the count may be checked only afterwards. The number it returns is not used.
  VARIANT pid;
  ASSERT_EQ(call(toy, u"Pid", {}, &pid), S_OK);
  EXPECT_EQ(mine.count, 1) << "given back by the next call";
}

TEST_F(comLocalServerTest, AFailingStatusReachesTheCallerWithItsValue) {
  createToy();
  // Zeroed, so that a field the server leaves out reads as null and can be given to SysFreeString,
  // which accepts null.
  EXCEPINFO exception{};
  // Two ways to fail are told apart. Here the status arrives inside the exception record while the
  // call itself answers DISP_E_EXCEPTION; further down, Status returns its code directly as the
  // result of the call.
  EXPECT_EQ(call(toy, u"Fail", {of(VT_I4, static_cast<int32_t>(0x80041234))}, nullptr, &exception),
            DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, static_cast<SCODE>(0x80041234));
  ASSERT_NE(exception.bstrDescription, nullptr);
  EXPECT_EQ(std::u16string(exception.bstrDescription), u"injected");
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  EXPECT_EQ(call(toy, u"Status", {of(VT_I4, static_cast<int32_t>(0x8004F00D))}, nullptr),
            static_cast<HRESULT>(0x8004F00D));
}

TEST_F(comLocalServerTest, TheRunningObjectTableIsSharedUntilTheServerEnds) {
  createToy();
  IUnknown* found = nullptr;
  // Creating the object does not publish it; the table knows it only after Register.
  EXPECT_EQ(GetActiveObject(toyClass, nullptr, &found), MK_E_UNAVAILABLE);
  ASSERT_EQ(call(toy, u"Register", {}, nullptr), S_OK);
  ASSERT_EQ(GetActiveObject(toyClass, nullptr, &found), S_OK);
  IUnknown* identity = nullptr;
  ASSERT_EQ(toy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(found, identity) << "the registered object is the one created";
  identity->Release();
  found->Release();
  ASSERT_EQ(call(toy, u"Revoke", {}, nullptr), S_OK);
  EXPECT_EQ(GetActiveObject(toyClass, nullptr, &found), MK_E_UNAVAILABLE);
  EXPECT_FALSE(listed());

  // Registered again so that an entry exists at the moment of the kill. SIGKILL cannot be caught,
  // so the server has no chance to take the entry out itself.
  ASSERT_EQ(call(toy, u"Register", {}, nullptr), S_OK);
  EXPECT_TRUE(listed());
  ASSERT_EQ(kill(serverPid(), SIGKILL), 0);
  EXPECT_EQ(call(toy, u"Pid", {}, nullptr), RPC_S_SERVER_UNAVAILABLE);
  VARIANT v;
  EXPECT_EQ(call(toy, u"Echo", {of(VT_I4, 1)}, &v), RPC_S_SERVER_UNAVAILABLE);
  EXPECT_EQ(GetActiveObject(toyClass, nullptr, &found), MK_E_UNAVAILABLE);
  // Checked after the lookup above, which already had to treat the entry of the dead server as
  // unavailable.
  EXPECT_FALSE(listed()) << "the ended server's entry is removed";
  // A proxy must still be released after its server has died. Setting toy to null then keeps
  // TearDown from releasing it a second time.
  EXPECT_EQ(toy->Release(), 0u);
  toy = nullptr;
}

TEST_F(comLocalServerTest, ActivationFailsAsWindowsReportsIt) {
  IDispatch* object = nullptr;
  EXPECT_EQ(CoCreateInstance(silentClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(&object)),
            CO_E_SERVER_EXEC_FAILURE)
      << "the program ends without registering its class";
  EXPECT_EQ(CoCreateInstance(missingProgramClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(&object)),
            CO_E_SERVER_EXEC_FAILURE);
  // The context restricts where to look: the class has a LocalServer32 key only, so asking for an
  // in-process server finds none, although the same class is created below.
  EXPECT_EQ(CoCreateInstance(toyClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG)
      << "only a local server is registered";
  EXPECT_EQ(object, nullptr);
  // CLSCTX_ALL reaches the local server when no in-process one is registered.
  ASSERT_EQ(CoCreateInstance(toyClass, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&toy)),
            S_OK);
  EXPECT_GT(serverPid(), 0);
}

TEST_F(comLocalServerTest, TwoProcessesWithTheirOwnFoldersNeverSeeTheOthersServer) {
  createToy();
  ASSERT_EQ(call(toy, u"Register", {}, nullptr), S_OK);
  const LONG mine = serverPid();
  char pattern[] = "/tmp/quil-rot-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string otherFolder = pattern;
  // A child takes its environment at the moment it is started. The other folder is therefore set
  // just for the start, and this process's own folder is restored right after it.
  setenv("QUIL_RUNNING_OBJECTS", otherFolder.c_str(), 1);
  // setRegistryFile acts in this process only; the client learns of the same registry through the
  // environment.
  setenv("QUIL_REGISTRY_MACHINE", registry.c_str(), 1);
  pid_t client = 0;
  // The client gets the number of this test's server, so that it can tell whether the server it
  // reaches is its own or this one.
  const int started = win32::startProgram({toyServer(), "--client", std::to_string(mine)}, client);
  setenv("QUIL_RUNNING_OBJECTS", folder.c_str(), 1);
  unsetenv("QUIL_REGISTRY_MACHINE");
  // Checked only after the environment has been put back, so a failed start does not leave this
  // process on the other folder.
  ASSERT_EQ(started, 0);
  bool timedOut = false;
  EXPECT_EQ(win32::waitProgramFor(client, std::chrono::seconds(60), timedOut), 0)
      << "the other process found its own server only";
  // The view from this side: after the other process has run its own server, the table here must
  // still lead to the first one.
  IUnknown* found = nullptr;
  ASSERT_EQ(GetActiveObject(toyClass, nullptr, &found), S_OK);
  IDispatch* dispatch = nullptr;
  ASSERT_EQ(found->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  VARIANT pid;
  ASSERT_EQ(call(dispatch, u"Pid", {}, &pid), S_OK);
  EXPECT_EQ(pid.lVal, mine);
  dispatch->Release();
  found->Release();
  ASSERT_EQ(call(toy, u"Revoke", {}, nullptr), S_OK);
  // TearDown knows only the fixture's folder, so the second one has to be removed here.
  removeRunningFolder(otherFolder);
}

// A message that does not read is refused with a reason, whatever part of it is cut or changed.
// Every message cut short of its end is refused with a reason.
void expectEveryCutRefused(const std::string& bytes) {
  std::string error;
  // Goes from no bytes at all up to one byte short of the whole. The full length is left out
  // because the message is valid there.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(win32::wire::checkMessage(reinterpret_cast<const uint8_t*>(bytes.data()), cut, error))
        << cut;
    EXPECT_FALSE(error.empty()) << cut;
  }
}

TEST(comWire, BrokenMessagesAreRefusedWithAReason) {
  // The fields are written by hand in the order the reader expects: kind, operation, object,
  // member, flags, the number of named arguments and the number of arguments. The two variants
  // written below must match the 2 given last.
  win32::wire::writerC good;
  good.u8(win32::wire::request);
  good.u8(win32::wire::opInvoke);
  good.u64(1);
  good.u32(3);
  good.u16(DISPATCH_METHOD);
  good.u32(0);
  good.u32(2);
  win32::wire::noObjectsC none;
  VARIANT text = ofText(u"abc");
  VARIANT array = ofArray(VT_VARIANT, vectorOf(VT_VARIANT, 0, {of(VT_I4, 1), ofText(u"x")}));
  ASSERT_EQ(win32::wire::writeVariant(good, text, none), S_OK);
  ASSERT_EQ(win32::wire::writeVariant(good, array, none), S_OK);
  VariantClear(&text);
  VariantClear(&array);
  const std::string bytes = good.bytes();
  std::string error;
  // The whole message has to pass first; otherwise the refusals that follow would prove nothing
  // about the cut or the changed field.
  ASSERT_TRUE(win32::wire::checkMessage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error))
      << error;
  expectEveryCutRefused(bytes);
  struct caseS {
    size_t at;
    uint32_t value;
    const char* reason;
  };
  // Offsets: kind 0, op 1, id 2, member 10, flags 14, named 16, count 20, first type 24, text length 26.
  const caseS cases[] = {
      {16, 5, "more named arguments than arguments"},
      {16, 0x10000000, "more named arguments than the message holds"},
      {20, 0x7FFFFFFF, "more arguments than the message holds"},
      {26, 0x40000000, "a text longer than the message"},
  };
  for (const caseS& c : cases) {
    std::string broken = bytes;
    // Copied as bytes, because an offset such as 26 is not aligned for a 32-bit write. The length
    // of the message stays the same, so only the changed field can be the reason for the refusal.
    std::memcpy(broken.data() + c.at, &c.value, 4);
    EXPECT_FALSE(
        win32::wire::checkMessage(reinterpret_cast<const uint8_t*>(broken.data()), broken.size(), error));
    EXPECT_EQ(error, c.reason);
  }
  std::string badType = bytes;
  // Changes the low byte of the first argument's type and leaves the lengths and counts alone.
  badType[24] = 0x7F;
  EXPECT_FALSE(
      win32::wire::checkMessage(reinterpret_cast<const uint8_t*>(badType.data()), badType.size(), error));
  EXPECT_EQ(error, "a variant of a kind that does not cross");
}

}  // namespace

TEST_F(comLocalServerTest, EarlyBoundInterfacesCrossThroughTheirProxyAndStub) {
  createToy();
  IToyCounter* counter = nullptr;
  ASSERT_EQ(toy->QueryInterface(IToyCounter::iid, reinterpret_cast<void**>(&counter)), S_OK);
  IToyCounter* again = nullptr;
  ASSERT_EQ(toy->QueryInterface(IToyCounter::iid, reinterpret_cast<void**>(&again)), S_OK);
  // The second query has to give the same pointer and just one more reference, which is released
  // at once.
  EXPECT_EQ(again, counter) << "one proxy per interface";
  again->Release();
  IUnknown* viaCounter = nullptr;
  IUnknown* viaDispatch = nullptr;
  ASSERT_EQ(counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaCounter)), S_OK);
  ASSERT_EQ(toy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaDispatch)), S_OK);
  EXPECT_EQ(viaCounter, viaDispatch) << "one identity per object";
  viaCounter->Release();
  viaDispatch->Release();

  // In values, a by-reference value written back, the out value, and a failing status.
  LONG calls = 7, total = -1;
  BSTR label = SysAllocString(u"first");
  EXPECT_EQ(counter->Add(5, label, 2.0, &calls, &total), S_OK);
  EXPECT_EQ(calls, 8);
  EXPECT_EQ(total, 10);
  SysFreeString(label);
  label = SysAllocString(u"refuse");
  EXPECT_EQ(counter->Add(3, label, 1.0, &calls, &total), static_cast<HRESULT>(0x80040999u));
  SysFreeString(label);
  // The value that goes in and out is left as it was on a failure, whereas the pure out value is
  // reset to 0. A caller may thus rely on calls but not on an old total.
  EXPECT_EQ(calls, 8) << "the refused call changed nothing";
  EXPECT_EQ(total, 0) << "a failed call leaves its out value empty";
  EXPECT_EQ(counter->Add(1, nullptr, 1.0, &calls, &total), S_OK) << "a null text crosses";
  // The expected totals fit a kept sum times the factor: 5 * 2.0 = 10 first and (5 + 1) * 1.0 = 6
  // now. With the refused 3 included it would be 9.
  EXPECT_EQ(total, 6);

  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"hi");
  BSTR described = reinterpret_cast<BSTR>(0x1);  // an out value's old content is not looked at
  EXPECT_EQ(counter->Describe(text, VARIANT_TRUE, &described), S_OK);
  EXPECT_EQ(std::u16string(described), u"8:HI");
  SysFreeString(described);
  VariantClear(&text);

  VARIANT values;
  VariantInit(&values);
  ASSERT_EQ(counter->Values(&values), S_OK);
  ASSERT_EQ(values.vt, VT_ARRAY | VT_VARIANT);
  LONG k = 2;
  VARIANT third;
  VariantInit(&third);
  ASSERT_EQ(SafeArrayGetElement(values.parray, &k, &third), S_OK);
  EXPECT_EQ(third.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(third.bstrVal), u"three");
  VariantClear(&third);
  VariantClear(&values);

  // An object answered as an early-bound out value is the same object reached through IDispatch.
  IToyCounter* twin = reinterpret_cast<IToyCounter*>(0x1);
  ASSERT_EQ(counter->Twin(&twin), S_OK);
  ASSERT_NE(twin, nullptr);
  VARIANT child;
  ASSERT_EQ(call(toy, u"Child", {}, &child), S_OK);
  IUnknown* twinIdentity = nullptr;
  IUnknown* childIdentity = nullptr;
  ASSERT_EQ(twin->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&twinIdentity)), S_OK);
  ASSERT_EQ(child.pdispVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&childIdentity)), S_OK);
  EXPECT_EQ(twinIdentity, childIdentity);
  twinIdentity->Release();
  childIdentity->Release();
  VariantClear(&child);
  twin->Release();

  // An interface without a proxy-stub class, and one the object does not answer.
  void* other = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(toy->QueryInterface(IToyHidden::iid, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  // The proxy-stub class of this interface is registered, so the refusal must come from the object
  // itself. For the hidden interface above there is no such class.
  EXPECT_EQ(counter->QueryInterface(absentInterface, &other), E_NOINTERFACE);

  const LONG pid = serverPid();
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  // A direct method call has no exception record or variant to report through, so the lost server
  // has to show in the returned status.
  EXPECT_EQ(counter->Add(1, nullptr, 1.0, &calls, &total), RPC_S_SERVER_UNAVAILABLE);
  // The reference from the query is still due, although the server is dead; toy is left to
  // TearDown.
  counter->Release();
}

TEST_F(comLocalServerTest, EarlyBoundObjectsCrossInAndOutAtAnyPlace) {
  createToy();
  IToyCounter* counter = nullptr;
  ASSERT_EQ(toy->QueryInterface(IToyCounter::iid, reinterpret_cast<void**>(&counter)), S_OK);
  LONG calls = 0, total = 0;
  // Gives this counter the total 4, and the twin gets 3 below. The first Join then answers 4 + 3 =
  // 7.
  ASSERT_EQ(counter->Add(4, nullptr, 1.0, &calls, &total), S_OK);
  IToyCounter* twin = nullptr;
  ASSERT_EQ(counter->Twin(&twin), S_OK);
  ASSERT_EQ(twin->Add(3, nullptr, 1.0, &calls, &total), S_OK);

  // The server's own object goes back in as itself; two objects come out before the last value.
  IToyCounter* self = reinterpret_cast<IToyCounter*>(0x1);
  IToyCounter* partner = reinterpret_cast<IToyCounter*>(0x1);
  LONG sum = -1;
  ASSERT_EQ(counter->Join(twin, &self, &partner, &sum), S_OK);
  EXPECT_EQ(sum, 7);
  ASSERT_TRUE(self && partner);
  EXPECT_EQ(identityOf(self), identityOf(counter));
  EXPECT_EQ(identityOf(partner), identityOf(twin));
  EXPECT_EQ(self, counter) << "one proxy per interface";
  self->Release();
  partner->Release();

  // An object of this process goes in as a proxy there, is called back, and comes out as itself.
  localCounterC local(10);
  ASSERT_EQ(counter->Join(&local, &self, &partner, &sum), S_OK);
  EXPECT_EQ(sum, 14);
  EXPECT_EQ(local.added, 1) << "the server called the object back";
  // Compared by address: the partner must be the local object and not a proxy for it. It carries a
  // reference, which is released below like that of any other out object.
  EXPECT_EQ(partner, static_cast<IToyCounter*>(&local));
  self->Release();
  partner->Release();

  // A failing call leaves every out object and the out value empty; a null object crosses.
  self = partner = reinterpret_cast<IToyCounter*>(0x1);
  EXPECT_EQ(counter->Join(nullptr, &self, &partner, &sum), E_INVALIDARG);
  EXPECT_EQ(self, nullptr);
  EXPECT_EQ(partner, nullptr);
  EXPECT_EQ(sum, 0);

  twin->Release();
  counter->Release();
  // Each proxy to the server is released before the count is read, toy included, as the server may
  // hold the local object until its clients have gone. The local object must have no outside
  // reference when the stack unwinds.
  toy->Release();
  toy = nullptr;
  EXPECT_EQ(local.count, 1) << "every reference the server took on the object is given back";
}

TEST_F(comLocalServerTest, ARunningServerIsReusedUntilItIsStopped) {
  createToy();
  const LONG first = serverPid();
  IDispatch* second = nullptr;
  // Both creations name the same class, so comparing the process numbers shows whether a second
  // program was started.
  ASSERT_EQ(CoCreateInstance(toyClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(&second)),
            S_OK);
  VARIANT pid;
  ASSERT_EQ(call(second, u"Pid", {}, &pid), S_OK);
  EXPECT_EQ(pid.lVal, first) << "the running program serves the second activation";
  EXPECT_FALSE(second == toy) << "each creation is an object of its own";

  ASSERT_EQ(call(toy, u"Stop", {}, nullptr), S_OK) << "answered before the loop ends";
  // Waits for the process to be gone before going on; a call made while it is still closing could
  // get a different answer.
  ASSERT_TRUE(ended(first));
  EXPECT_EQ(call(second, u"Pid", {}, nullptr), RPC_S_SERVER_UNAVAILABLE);
  second->Release();
  toy->Release();
  toy = nullptr;
  // toy was released and set to null first, since createToy overwrites it. Another process number
  // proves that a new program was started.
  createToy();
  EXPECT_NE(serverPid(), first) << "a stopped server is not reused";
}

TEST_F(comLocalServerTest, AServerThatHoldsItselfOutlivesItsLastClient) {
  createToy();
  const LONG pid = serverPid();
  // Registered so that the test can find the server again once it has given up its only proxy.
  ASSERT_EQ(call(toy, u"Register", {}, nullptr), S_OK);
  ASSERT_EQ(call(toy, u"Hold", {}, nullptr), S_OK);
  toy->Release();
  toy = nullptr;
  IUnknown* found = nullptr;
  ASSERT_EQ(GetActiveObject(toyClass, nullptr, &found), S_OK) << "held: still serving without clients";
  // Filled through the running object table and not by createToy, which could start another server
  // and hide that the first had ended.
  ASSERT_EQ(found->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&toy)), S_OK);
  found->Release();
  EXPECT_EQ(serverPid(), pid);
  // The hold is released while this client is still connected. The server may end only after the
  // second condition, the release of the last proxy, is met as well.
  ASSERT_EQ(call(toy, u"Unhold", {}, nullptr), S_OK);
  toy->Release();
  toy = nullptr;
  EXPECT_TRUE(ended(pid)) << "the last client has gone and the hold is released";
}

TEST(comWire, EarlyBoundCallsReadWholeAndCutOnesAreRefused) {
  win32::wire::writerC good;
  good.u8(win32::wire::request);
  good.u8(win32::wire::opSlot);
  good.u64(4);
  // An early-bound call names its interface as well as the object, unlike the invoke message in
  // the test above, because one object may answer several interfaces. The 2 written last is the
  // number of variants that follow.
  good.guid(IToyCounter::iid);
  good.u32(7);
  good.u32(2);
  win32::wire::noObjectsC none;
  LONG calls = 3;
  VARIANT reference;
  VariantInit(&reference);
  // The message has to hold the long that the reference points to, as an address would mean
  // nothing in the other process.
  reference.vt = VT_BYREF | VT_I4;
  reference.byref = &calls;
  VARIANT text = ofText(u"label");
  ASSERT_EQ(win32::wire::writeVariant(good, reference, none), S_OK);
  ASSERT_EQ(win32::wire::writeVariant(good, text, none), S_OK);
  // Only the text owns memory; the reference points to a variable on the stack and needs no
  // clearing.
  VariantClear(&text);
  const std::string bytes = good.bytes();
  std::string error;
  ASSERT_TRUE(win32::wire::checkMessage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error))
      << error;
  expectEveryCutRefused(bytes);
  // The fuzz target's seeds of the early-bound ops read as messages.
  for (const char* seed : {"query", "slot-byref", "reply-query", "reply-slot"}) {
    std::ifstream in(std::string(QUIL_SOURCE_DIR) + "/fuzz/comwire/corpus/" + seed, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading the line as
    // the declaration of a function.
    const std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as an empty text, so this check reports a missing seed by
    // its name.
    ASSERT_FALSE(message.empty()) << seed;
    EXPECT_TRUE(
        win32::wire::checkMessage(reinterpret_cast<const uint8_t*>(message.data()), message.size(), error))
        << seed << ": " << error;
  }
}
