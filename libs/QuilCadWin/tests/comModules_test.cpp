// Two plug-in modules, loaded as the host loads them (RTLD_LOCAL, each with its own copy of the
// base library), share one running object table and one class registry.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "win32/objbase.h"

namespace {

const std::string moduleFolder = std::string(QUIL_TEST_BIN_DIR) + "/modules/";

// Loads one module and looks up its three entry points. The destructor unloads it, so the pointers
// must not be called after that.
struct comModuleS {
  void* handle = nullptr;
  HRESULT (*publish)() = nullptr;
  IUnknown* (*find)(HRESULT*) = nullptr;
  void (*revoke)() = nullptr;

  explicit comModuleS(const std::string& name) {
    // RTLD_LOCAL keeps the first module's symbols from satisfying the second one's, so each runs
    // its own code.
    handle = dlopen((moduleFolder + name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    publish = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "quilComModulePublish"));
    find = reinterpret_cast<IUnknown* (*)(HRESULT*)>(dlsym(handle, "quilComModuleFind"));
    revoke = reinterpret_cast<void (*)()>(dlsym(handle, "quilComModuleRevoke"));
  }
  ~comModuleS() {
    if (handle) dlclose(handle);
  }
  bool ready() const { return handle && publish && find && revoke; }
};

TEST(ComAcrossModules, TwoModulesSeeOneRunningObjectTableAndOneClassRegistry) {
  comModuleS first("quil_com_module_a.so");
  comModuleS second("quil_com_module_b.so");
  ASSERT_TRUE(first.ready()) << dlerror();
  ASSERT_TRUE(second.ready());
  // Equal addresses would mean a single loaded image, and the checks below would say nothing about
  // sharing across modules.
  ASSERT_NE(first.publish, second.publish) << "two copies of the module's code";

  // Preset to a different failure, so REGDB_E_CLASSNOTREG can only have come from find.
  HRESULT created = E_FAIL;
  EXPECT_EQ(second.find(&created), nullptr);
  EXPECT_EQ(created, REGDB_E_CLASSNOTREG);

  ASSERT_EQ(first.publish(), S_OK);
  // The counts are asked by the test program itself, which must see the first module's entries
  // too.
  EXPECT_EQ(QuilComRunningObjects(), 1);
  EXPECT_EQ(QuilComClassRegistrations(), 1);
  IUnknown* found = second.find(&created);
  ASSERT_NE(found, nullptr) << "the second module finds what the first published";
  EXPECT_EQ(created, S_OK);
  found->Release();

  // The publishing module withdraws its entries; the second must lose sight of them and both
  // counts return to 0.
  first.revoke();
  EXPECT_EQ(second.find(&created), nullptr);
  EXPECT_EQ(created, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(QuilComRunningObjects(), 0);
  EXPECT_EQ(QuilComClassRegistrations(), 0);
}

}  // namespace
