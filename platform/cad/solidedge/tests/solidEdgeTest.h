// The fixture of the Solid Edge stand-in's tests: the stand-in created through COM from the
// installation's registry, calls through IDispatch by dispatch id and by name, its control table,
// and saved documents compared with the fixtures through the tree store.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "cad/solidedge/seControl.h"
#include "standinTestStore.h"
#include "win32/comutil.h"
#include "win32/objbase.h"
#include "win32/winreg.h"

namespace setest {

namespace fs = std::filesystem;

inline const std::string moduleFile = std::string(QUIL_INST_DIR) + "/cad/solidedge/solidedge.so";
inline constexpr IID IID_Application{
    0xDED89DB0, 0x45B6, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};

inline IMetaTreeApi& store() { return cadtest::installedStore(); }

inline const seControlS& seControl() {
  void* loaded = dlopen(moduleFile.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr) << "the module is loaded by the first creation";
  const auto table = reinterpret_cast<quilSolidEdgeControlF*>(dlsym(loaded, "quilSolidEdgeControl"));
  return *table();
}

// One call by dispatch id (name null) or by name; arguments in declared order.
struct outcomeS {
  HRESULT status = E_UNEXPECTED;
  _variant_t result;
  UINT argumentError = static_cast<UINT>(-1);  // the argument at fault, in rgvarg
};
inline outcomeS call(IDispatch* target, const char16_t* name, DISPID id, WORD flags,
                     const std::vector<_variant_t>& arguments = {}) {
  outcomeS out;
  if (name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    out.status = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(out.status)) return out;
  }
  std::vector<VARIANT> reversed;
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) reversed.push_back(*it);
  DISPID putId = DISPID_PROPERTYPUT;
  const bool put = flags & DISPATCH_PROPERTYPUT;
  DISPPARAMS parameters{reversed.data(), put ? &putId : nullptr, static_cast<UINT>(reversed.size()),
                        put ? 1u : 0u};
  out.status = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, &out.result, nullptr,
                              &out.argumentError);
  return out;
}
inline IDispatch* object(const outcomeS& outcome) {
  return outcome.result.vt == VT_DISPATCH ? outcome.result.pdispVal : nullptr;
}

class solidEdgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    char pattern[] = "/tmp/quil-solidedge-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The installation's registry, as QUIL_REGISTRY_MACHINE names it for the system.
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
    win32::setRegistryFile(HKEY_CURRENT_USER, at("no-user.reg"));
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"SolidEdge.Application", &clsid), S_OK)
        << "the installation's registry names it";
    IUnknown* made = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&made)),
              S_OK);
    ASSERT_EQ(made->QueryInterface(IID_Application, reinterpret_cast<void**>(&app_)), S_OK);
    made->Release();
    seControl().reset();
    documents_ = object(call(app_, nullptr, 21, DISPATCH_PROPERTYGET));
    ASSERT_NE(documents_, nullptr);
  }
  void TearDown() override {
    documents_ = nullptr;
    if (app_) {
      (void)call(app_, nullptr, 40, DISPATCH_METHOD);
      app_->Release();
    }
    fs::remove_all(dir_);
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
    win32::setRegistryFile(HKEY_CURRENT_USER, "");
    CoUninitialize();
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  // The document-management server the control writes (writeInsight, writeTeamcenter) is the
  // fixture's.
  ::testing::AssertionResult serverIs(int32_t (*write)(const char*), const std::string& fixture) {
    const std::string written = at("written.server");
    if (write(written.c_str()) != 0) return ::testing::AssertionFailure() << "not written";
    return fileIsFixture(written, fixture);
  }
  // A by-reference place of the type, pointing to the slot.
  static _variant_t place(VARTYPE type, void* slot) {
    VARIANT value;
    VariantInit(&value);
    value.vt = static_cast<VARTYPE>(VT_BYREF | type);
    value.byref = slot;
    return _variant_t(value);
  }
  std::string templateFile(const char* name) const {
    return std::string(QUIL_INST_DIR) + "/cad/solidedge/templates/" + name;
  }
  // The integer property 2 of the document's first unit.
  long lengthUnit(IDispatch* document) {
    IDispatch* units = object(call(document, u"UnitsOfMeasure", 0, DISPATCH_PROPERTYGET));
    IDispatch* length = object(call(units, nullptr, 7, DISPATCH_METHOD, {1}));
    return static_cast<LONG>(call(length, nullptr, 2, DISPATCH_PROPERTYGET).result);
  }
  ::testing::AssertionResult fileIsFixture(const std::string& file, const std::string& fixture) {
    return cadtest::sameTreeAsFile(
        file, std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidedge/tests/data/" + fixture);
  }

  // Three doubles a member fills by reference (a plane's normal 5 or root point 6, an axis's
  // direction 1), or another count (an occurrence's matrix 24).
  std::vector<double> filled(IDispatch* target, DISPID id, size_t count = 3) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(count));
    VARIANT place;
    VariantInit(&place);
    place.vt = VT_BYREF | VT_ARRAY | VT_R8;
    place.byref = &array;
    const HRESULT status = call(target, nullptr, id, DISPATCH_METHOD, {_variant_t(place)}).status;
    std::vector<double> out;
    double* data = nullptr;
    if (SUCCEEDED(status) && array &&
        SUCCEEDED(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)))) {
      out.assign(data, data + count);
      (void)SafeArrayUnaccessData(array);
    }
    (void)SafeArrayDestroy(array);
    return out;
  }
  // A placement of 16 doubles, rows X, Y, Z and origin.
  static _variant_t placement(const std::vector<double>& values, bool byReference, SAFEARRAY** held) {
    *held = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
    double* data = nullptr;
    (void)SafeArrayAccessData(*held, reinterpret_cast<void**>(&data));
    std::copy(values.begin(), values.end(), data);
    (void)SafeArrayUnaccessData(*held);
    VARIANT value;
    VariantInit(&value);
    if (byReference) {
      value.vt = VT_BYREF | VT_ARRAY | VT_R8;
      value.byref = held;
    } else {
      value.vt = VT_ARRAY | VT_R8;
      value.parray = *held;
    }
    return _variant_t(value);
  }
  // Saves the document as the fixture's name, opens that file and saves it again: both equal the
  // fixture.
  ::testing::AssertionResult savedAndReadBackAre(IDispatch* document, const std::string& fixture) {
    const std::string saved = at(fixture), again = at("again-" + fixture);
    if (call(document, nullptr, 35, DISPATCH_METHOD, {_variant_t(saved.c_str())}).status != S_OK)
      return ::testing::AssertionFailure() << "cannot save " << saved;
    ::testing::AssertionResult first = fileIsFixture(saved, fixture);
    if (!first) return first;
    IDispatch* opened = object(call(documents_, nullptr, 6, DISPATCH_METHOD, {_variant_t(saved.c_str())}));
    if (!opened || call(opened, nullptr, 35, DISPATCH_METHOD, {_variant_t(again.c_str())}).status != S_OK)
      return ::testing::AssertionFailure() << "cannot open " << saved << " and save it again";
    return fileIsFixture(again, fixture);
  }
  IDispatch* newPart(const char* templ = nullptr) {
    std::vector<_variant_t> arguments{_variant_t("SolidEdge.PartDocument")};
    if (templ) arguments.emplace_back(templ);
    return object(call(documents_, u"Add", 0, DISPATCH_METHOD, arguments));
  }

  fs::path dir_;
  IDispatch* app_ = nullptr;
  IDispatch* documents_ = nullptr;
};

}  // namespace setest

// ---- arrays and places the caller passes, shared by the model and geometry tests ----

namespace setest {

// An array in a variant (by value), of objects, integers, doubles or variants.
inline _variant_t arrayValue(VARTYPE type, const std::vector<_variant_t>& values) {
  SAFEARRAY* array = SafeArrayCreateVector(type, 0, static_cast<ULONG>(values.size()));
  for (LONG k = 0; k < static_cast<LONG>(values.size()); ++k) {
    _variant_t value = values[static_cast<size_t>(k)];
    if (type != VT_VARIANT) value.ChangeType(type);
    void* slot = type == VT_VARIANT ? static_cast<void*>(&value) : static_cast<void*>(&value.llVal);
    if (type == VT_DISPATCH) slot = value.pdispVal;
    if (type == VT_BSTR) slot = value.bstrVal;
    EXPECT_EQ(SafeArrayPutElement(array, &k, slot), S_OK);
  }
  VARIANT held;
  VariantInit(&held);
  held.vt = static_cast<VARTYPE>(VT_ARRAY | type);
  held.parray = array;
  _variant_t out;
  out.Attach(held);
  return out;
}

// An array the caller passes by reference; it owns the array.
class byReferenceC {
 public:
  byReferenceC(VARTYPE type, const std::vector<_variant_t>& values) : type_(type) {
    _variant_t made = arrayValue(type, values);
    array_ = made.Detach().parray;
  }
  byReferenceC(const byReferenceC&) = delete;
  byReferenceC& operator=(const byReferenceC&) = delete;
  ~byReferenceC() { (void)SafeArrayDestroy(array_); }
  _variant_t reference() {
    VARIANT place;
    VariantInit(&place);
    place.vt = static_cast<VARTYPE>(VT_BYREF | VT_ARRAY | type_);
    place.byref = &array_;
    return _variant_t(place);
  }
  SAFEARRAY* array() const { return array_; }

 private:
  VARTYPE type_;
  SAFEARRAY* array_ = nullptr;
};

// An integer or a double the caller passes by reference.
template <class T, VARTYPE type>
struct placeS {
  T value{};
  _variant_t reference() {
    VARIANT place;
    VariantInit(&place);
    place.vt = VT_BYREF | type;
    place.byref = &value;
    return _variant_t(place);
  }
};
using integerPlaceS = placeS<LONG, VT_I4>;
using doublePlaceS = placeS<double, VT_R8>;

// One extent of an extrusion's arguments: type, side, depth, key point and its flags, face,
// offset, draft and the rest.
inline std::vector<_variant_t> extentArguments(long type, long side, double depth, const _variant_t& flags) {
  const _variant_t none(static_cast<IDispatch*>(nullptr));
  return {type, side, depth, none, flags, none, 44L, 0.0, 44L, 44L, 0.0, 0L, 44L, 44L, 0.0, 0.0};
}

}  // namespace setest
