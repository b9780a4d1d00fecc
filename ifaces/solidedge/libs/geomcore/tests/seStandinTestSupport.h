// The Solid Edge stand-in for the tests of the automation helpers: its control table, and a
// fixture with a running application (made through COM and the installation's registry) whose
// call journal a test compares with an expected tree.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "QuilCadWin/safeArrayConvert.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "cad/solidedge/seControl.h"
#include "solidedge/seApplication.h"
#include "solidedge/seLink.h"
#include "win32/objbase.h"
#include "win32/winreg.h"

// The fixtures of these tests, relative to the source tree.
inline const std::string dataFolderInSource = "ifaces/solidedge/libs/geomcore/tests/data";
inline const std::string dataFolder = std::string(QUIL_SOURCE_DIR) + "/" + dataFolderInSource;

inline constexpr IID IID_Application{
    0xDED89DB0, 0x45B6, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};

inline const seControlS& seControl() {
  void* loaded =
      dlopen((std::string(QUIL_INST_DIR) + "/cad/solidedge/solidedge.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr) << "the module is loaded by the first creation";
  return *reinterpret_cast<quilSolidEdgeControlF*>(dlsym(loaded, "quilSolidEdgeControl"))();
}

// "%temp%" in a folder of the test's own: TEMP names the folder while the object lives, then has
// its old value again (or is unset, as it was).
class scopedTempC {
 public:
  explicit scopedTempC(const std::string& folder) {
    const char* temp = std::getenv("TEMP");
    had_ = temp != nullptr;
    saved_ = temp ? temp : "";
    ::setenv("TEMP", folder.c_str(), 1);
  }
  ~scopedTempC() {
    if (had_)
      ::setenv("TEMP", saved_.c_str(), 1);
    else
      ::unsetenv("TEMP");
  }
  scopedTempC(const scopedTempC&) = delete;
  scopedTempC& operator=(const scopedTempC&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

class seStandinTest : public ::testing::Test {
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
    documents_ = secomtools::application::documents(app_.get());
    ASSERT_TRUE(documents_);
  }
  void TearDown() override {
    documents_.reset();
    if (app_) secomtools::application::quit(app_.get());
    app_.reset();
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
    CoUninitialize();
  }
  // The stand-in's journal since the last reset, owned by the view.
  // Written under the process's own name: the folder's test programs run at the same time.
  static metaObjectC journal() {
    const std::string written =
        std::string(QUIL_TEST_BIN_DIR) + "/calls." + std::to_string(getpid()) + ".journal";
    EXPECT_EQ(seControl().writeJournal(written.c_str()), 0) << "the journal is written";
    metaObjectC read = readTree(written);
    std::remove(written.c_str());
    return read;
  }
  // The journal is the tree of the fixture file in data/.
  static ::testing::AssertionResult journalIs(const std::string& fixture) {
    const metaObjectC expected = readTree(dataFolder + "/" + fixture);
    return sameTree(journal().getThis(), expected.getThis());
  }
  secomtools::dispPtrT addDocument(const char* kindText) {
    selink::dispatchCallC call;
    _variant_t result;
    call.add(_bstr_t(kindText));
    EXPECT_EQ(call.callMethod(documents_.get(), _bstr_t(u"Add"), result), 0);
    return secomtools::dispatchOf(result);
  }

  secomtools::dispPtrT app_;
  secomtools::dispPtrT documents_;
};

// A folder of the test's own (the cases of one program run at the same time) below the test
// programs, group/<suite>.<case>, made empty.
inline std::filesystem::path ownFolder(const char* group) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::path(QUIL_TEST_BIN_DIR) / group /
                              (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The occurrences of an assembly document (16390).
inline secomtools::dispPtrT occurrencesOf(IDispatch* assembly) {
  return secomtools::dispatchOf(secomtools::callById(assembly, 16390, DISPATCH_PROPERTYGET));
}
// A new occurrence of the saved file at the identity placement.
inline secomtools::dispPtrT addOccurrence(IDispatch* assembly, const std::string& file) {
  CComSafeArray<double> array;
  QuilCadWin::matrix4x4ToSafeArray(matrixC4x4<double>::identity(), array);
  SAFEARRAY* held = array;
  VARIANT placement;
  VariantInit(&placement);
  placement.vt = VT_BYREF | VT_ARRAY | VT_R8;
  placement.byref = &held;
  return secomtools::dispatchOf(secomtools::callById(occurrencesOf(assembly).get(), 6, DISPATCH_METHOD,
                                                     {_variant_t(file.c_str()), _variant_t(placement)}));
}
// The document an occurrence shows.
inline secomtools::dispPtrT shownDocument(IDispatch* occurrence) {
  secomtools::dispPtrT document;
  EXPECT_EQ(selink::dispatchCallC().getDispatchProperty(occurrence, _bstr_t(u"OccurrenceDocument"), document),
            0);
  return document;
}
