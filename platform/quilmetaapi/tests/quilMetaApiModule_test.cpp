// The library QuilMetaApi.so in the installation tree: its one export hands out a working store.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "QuilMetaApi/IMetaTreeApi.h"

// Loads the built library at run time, looks up its getter by name, checks that two internal C++
// functions cannot be looked up, and then parses, writes and releases a small tree through the
// interface obtained.
TEST(quilMetaApiModule, ExportsOnlyGetIMetaTreeApi) {
  std::string path = std::string(QUIL_INST_DIR) + "/bin/x86/64/QuilMetaApi.so";
  // RTLD_NOW binds every function at load, so an unresolved one fails here and not at a later
  // call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto* getter = reinterpret_cast<getIMetaTreeApiFn*>(dlsym(module, "getIMetaTreeApi"));
  ASSERT_NE(getter, nullptr);
  EXPECT_EQ(dlsym(module, "_ZN9metastore13metaTreeStoreEv"), nullptr);
  EXPECT_EQ(dlsym(module,
                  "_ZN9metastore12metaReadTextESt17basic_string_viewIcSt11char_traitsIcEERKNS_"
                  "15metaTextLimitsSERNSt7__cxx1112basic_stringIcS3_SaIcEEE"),
            nullptr);
  IMetaTreeApi* api = nullptr;
  ASSERT_EQ(getter(&api), 0u);
  ASSERT_NE(api, nullptr);
  IMetaTreeApi* again = nullptr;
  ASSERT_EQ(getter(&again), 0u);
  // Both calls must give the same object.
  EXPECT_EQ(api, again);
  metaTreePtrT root = nullptr;
  ASSERT_EQ(api->parseString("PART( NAME(\"bolt\") )", &root), 0u);
  std::string out;
  ASSERT_EQ(api->writeString(root, &out, 1, 0), 0u);
  EXPECT_EQ(out, "PART( NAME(\"bolt\") )");
  EXPECT_EQ(api->releaseNode(root), 0u);
  EXPECT_EQ(getter(nullptr), 1u);
}
