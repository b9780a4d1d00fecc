// The fixture of the Inventor stand-in's tests: the application created in process through a
// registry file of the test's own that names the module's InprocServer32 (the installation's
// names only the program), calls through IDispatch by dispatch id and by name, the control table,
// and files compared with the fixtures through the tree store.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "cad/inventor/invControl.h"
#include "standinTestStore.h"
#include "win32/comutil.h"
#include "win32/objbase.h"
#include "win32/winreg.h"

namespace invtest {

namespace fs = std::filesystem;

inline const std::string installed = std::string(QUIL_INST_DIR) + "/cad/inventor";
inline const std::string moduleFile = installed + "/inventor.so";
inline const char* const applicationClassText = "{7B3C1D2E-4F50-4A61-8B72-C3D4E5F60718}";
inline constexpr IID IID_Application{
    0x70109AA0, 0x63C1, 0x11D2, {0xB7, 0x8B, 0x00, 0x60, 0xB0, 0xEC, 0x02, 0x0B}};
inline constexpr IID IID_AddIn{0x6ECCBC87, 0xA50D, 0x11D4, {0x8D, 0xE4, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};

inline const invControlS& invControl() {
  void* loaded = dlopen(moduleFile.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr) << "the module is loaded by the first creation";
  const auto table = reinterpret_cast<quilInventorControlF*>(dlsym(loaded, "quilInventorControl"));
  return *table();
}

// A registry file naming the class of "Inventor.Application" with the server key and value.
inline void writeRegistry(const std::string& path, const std::string& serverKey, const std::string& server) {
  std::ofstream(path) << "[Software\\Classes\\Inventor.Application\\CLSID]\n@=\"" << applicationClassText
                      << "\"\n[Software\\Classes\\CLSID\\" << applicationClassText << "\\" << serverKey
                      << "]\n@=\"" << server << "\"\n";
}

// One call by dispatch id (name null) or by name; arguments in declared order.
struct outcomeS {
  HRESULT status = E_UNEXPECTED;
  _variant_t result;
};
inline outcomeS call(IDispatch* target, const char16_t* name, DISPID id, WORD flags,
                     const std::vector<_variant_t>& arguments = {}) {
  outcomeS out;
  if (!target) return out;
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
  out.status =
      target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, &out.result, nullptr, nullptr);
  return out;
}
// A left-out optional argument as COM passes it.
inline _variant_t missingArgument() {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_ERROR;
  value.scode = DISP_E_PARAMNOTFOUND;
  return _variant_t(value);
}
inline IDispatch* object(const outcomeS& outcome) {
  return outcome.result.vt == VT_DISPATCH ? outcome.result.pdispVal : nullptr;
}
inline std::string text(const outcomeS& outcome) {
  std::string out;
  if (outcome.result.vt == VT_BSTR && outcome.result.bstrVal)
    for (const OLECHAR* c = outcome.result.bstrVal; *c; ++c) out.push_back(static_cast<char>(*c));
  return out;
}

// Dispatch ids of the Parts the tests call by id.
enum : DISPID {
  idCount = 0x7f000006,
  idDocuments = 0x3000103,
  idAddIns = 0x3000125,
  idTransientObjects = 0x3000139,
  idFullFileName = 0x3000202,
  idViews = 0x3000204,
  idSaveAs = 0x300020a,
  idOpen = 0x3000302,
};

class inventorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    start_ = fs::current_path();
    char pattern[] = "/tmp/quil-inventor-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    writeRegistry(at("machine.reg"), "InprocServer32", moduleFile);
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, at("machine.reg"));
    win32::setRegistryFile(HKEY_CURRENT_USER, at("no-user.reg"));
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Inventor.Application", &clsid), S_OK);
    IUnknown* made = nullptr;
    ASSERT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&made)),
        S_OK);
    ASSERT_EQ(made->QueryInterface(IID_Application, reinterpret_cast<void**>(&app_)), S_OK);
    made->Release();
    invControl().reset();
    documents_ = object(call(app_, nullptr, idDocuments, DISPATCH_PROPERTYGET));
    ASSERT_NE(documents_, nullptr);
  }
  void TearDown() override {
    documents_ = nullptr;
    if (app_) {
      (void)call(app_, u"Quit", 0, DISPATCH_METHOD);
      app_->Release();
    }
    // Tests that work in the folder (relative paths in journals) leave it first.
    fs::current_path(start_);
    fs::remove_all(dir_);
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
    win32::setRegistryFile(HKEY_CURRENT_USER, "");
    CoUninitialize();
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  ::testing::AssertionResult fileIsFixture(const std::string& file, const std::string& fixture) {
    return cadtest::sameTreeAsFile(
        file, std::string(QUIL_SOURCE_DIR) + "/platform/cad/inventor/tests/data/" + fixture);
  }
  ::testing::AssertionResult journalIs(const std::string& fixture) {
    const std::string written = at("calls.journal");
    if (invControl().writeJournal(written.c_str()) != 0) return ::testing::AssertionFailure() << "no journal";
    return fileIsFixture(written, fixture);
  }
  IDispatch* newPart() {
    return object(call(documents_, u"Add", 0, DISPATCH_METHOD,
                       {_variant_t(12290L), _variant_t((installed + "/templates/part.ipt").c_str())}));
  }

  fs::path start_, dir_;
  IDispatch* app_ = nullptr;
  IDispatch* documents_ = nullptr;
};

}  // namespace invtest
