// Activation through the registry: program identifiers and in-process servers that the registry
// stand-in names, after what was registered in process.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <string>
#include <vector>

#include "cad/automation/automationObject.h"
#include "win32/libloader.h"
#include "win32/objbase.h"
#include "win32/winreg.h"

namespace {

// These identifiers must agree with the braces forms written into the registry texts in SetUp: the
// bytes 0x80, 0 and then 0 to 0x01 read there as 8000-000000000001. The user class appears only as
// the target of a program identifier, and the unknown class is not entered at all.
constexpr CLSID servedClass{0x7E57AC71, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
constexpr CLSID missingModuleClass{0x7E57AC71, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};
constexpr CLSID noServerClass{0x7E57AC71, 0x0003, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x03}};
constexpr CLSID userClass{0x7E57AC71, 0x0004, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x04}};
constexpr CLSID unknownClass{0x7E57AC71, 0x0005, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x05}};

std::string module(const char* name) { return std::string(QUIL_TEST_BIN_DIR) + "/modules/" + name; }

// Both roots of the registry pointed at files of the test folder for one test.
class comActivationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // A program identifier leads to a class, and the class's InprocServer32 key leads to a module
    // path. Test.Shadowed is entered under both roots with different classes, so the class that
    // comes back tells which root was read.
    write(HKEY_LOCAL_MACHINE, "machine.reg",
          "[Software\\Classes\\Test.Served\\CLSID]\n@=\"{7E57AC71-0001-4000-8000-000000000001}\"\n"
          "[Software\\Classes\\Test.Shadowed\\CLSID]\n@=\"{7E57AC71-0001-4000-8000-000000000001}\"\n"
          "[Software\\Classes\\Test.Broken\\CLSID]\n@=\"not a class\"\n"
          "[Software\\Classes\\CLSID\\{7E57AC71-0001-4000-8000-000000000001}\\InprocServer32]\n@=\"" +
              module("quil_inproc_module.so") +
              "\"\n"
              "[Software\\Classes\\CLSID\\{7E57AC71-0002-4000-8000-000000000002}\\InprocServer32]\n@=\"" +
              module("no_such_module.so") +
              "\"\n"
              "[Software\\Classes\\CLSID\\{7E57AC71-0003-4000-8000-000000000003}\\InprocServer32]\n@=\"" +
              module("quil_noexport_module.so") + "\"\n");
    write(HKEY_CURRENT_USER, "user.reg",
          "[Software\\Classes\\Test.Shadowed\\CLSID]\n@=\"{7E57AC71-0004-4000-8000-000000000004}\"\n");
  }
  void TearDown() override {
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
    win32::setRegistryFile(HKEY_CURRENT_USER, "");
    CoUninitialize();
  }
  void write(HKEY root, const std::string& name, const std::string& text) {
    const std::string path = std::string(QUIL_TEST_BIN_DIR) + "/comactivation-" + name;
    // The stream is a temporary that closes at the end of the statement, so the whole text is on
    // disk before the registry is pointed at the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    win32::setRegistryFile(root, path);
  }
};

// The rows cover a plain hit, a hit in other letter case, an entry where the user's root wins over
// the machine's, an entry whose value is no class identifier, and no entry. The last two give the
// same status.
TEST_F(comActivationTest, ProgramIdentifiersAreReadFromTheCurrentUserThenTheMachine) {
  struct caseS {
    const char16_t* progId;
    HRESULT status;
    CLSID clsid;
  };
  for (const caseS& c :
       {caseS{u"Test.Served", S_OK, servedClass}, caseS{u"test.SERVED", S_OK, servedClass},
        caseS{u"Test.Shadowed", S_OK, userClass}, caseS{u"Test.Broken", CO_E_CLASSSTRING, {}},
        caseS{u"Test.Nowhere", CO_E_CLASSSTRING, {}}}) {
    CLSID found{};
    EXPECT_EQ(CLSIDFromProgID(c.progId, &found), c.status) << _bstr_t(c.progId).toUtf8();
    if (c.status == S_OK) {
      EXPECT_TRUE(IsEqualCLSID(found, c.clsid)) << _bstr_t(c.progId).toUtf8();
    }
  }
  // What was registered in process comes first.
  ASSERT_EQ(QuilComRegisterProgID(u"Test.Shadowed", servedClass), S_OK);
  CLSID found{};
  ASSERT_EQ(CLSIDFromProgID(u"Test.Shadowed", &found), S_OK);
  EXPECT_TRUE(IsEqualCLSID(found, servedClass));
}

TEST_F(comActivationTest, TheInprocessServerIsLoadedOnceAndAskedForEachClassObject) {
  // The counter may already hold loads from earlier tests in the same process, so only the
  // difference is checked.
  const auto loadsBefore = win32::libraryLoadStats().loadCalls;
  for (int k = 0; k < 2; ++k) {
    IDispatch* object = nullptr;
    ASSERT_EQ(
        CoCreateInstance(servedClass, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&object)),
        S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    _variant_t name;
    ASSERT_EQ(object->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &name, nullptr, nullptr), S_OK);
    EXPECT_EQ(_bstr_t(name).toUtf8(), "served");
    object->Release();
  }
  EXPECT_EQ(win32::libraryLoadStats().loadCalls - loadsBefore, 1u) << "loaded once";
  // RTLD_NOLOAD yields a handle only if the module is already in the process, so this does not
  // load it. The handle still counts as a use and is given back by dlclose.
  void* loaded = dlopen(module("quil_inproc_module.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(loaded, nullptr);
  const auto asked = reinterpret_cast<int (*)()>(dlsym(loaded, "quilInprocAsked"));
  ASSERT_NE(asked, nullptr);
  // The module itself counts the requests: two creations made one load but two questions for the
  // class object.
  EXPECT_EQ(asked(), 2);
  dlclose(loaded);
}

TEST_F(comActivationTest, AClassWithoutAServerOrWhoseServerDoesNotLoadFailsAsOnWindows) {
  struct caseS {
    const char* label;
    CLSID clsid;
    HRESULT status;
  };
  // Three distinct statuses: no server entered, a server path that cannot be loaded, and a module
  // that loads but lacks the entry point.
  for (const caseS& c : {caseS{"no entry", unknownClass, REGDB_E_CLASSNOTREG},
                         caseS{"a module that does not load", missingModuleClass, CO_E_DLLNOTFOUND},
                         caseS{"a module without DllGetClassObject", noServerClass, CO_E_ERRORINDLL}}) {
    // Starts as a non-null value so that the check below shows the failing call cleared it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_ALL, IID_IDispatch, &object), c.status) << c.label;
    EXPECT_EQ(object, nullptr) << c.label;
  }
}

}  // namespace
