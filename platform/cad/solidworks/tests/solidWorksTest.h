// The fixture of the SolidWorks stand-in's tests: the application created through COM from the
// installation's registry and held by its early-bound interface, the stand-in's control table,
// and journals and written documents read back through the tree store.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "cad/solidworks/swControl.h"
#include "standinTestStore.h"
#include "swInterfaces.h"
#include "win32/comutil.h"
#include "win32/objbase.h"
#include "win32/winreg.h"

namespace swtest {

namespace fs = std::filesystem;

inline const std::string moduleFile = std::string(QUIL_INST_DIR) + "/cad/solidworks/solidworks.so";

inline IMetaTreeApi& store() { return cadtest::installedStore(); }

inline const swControlS& swControl() {
  void* loaded = dlopen(moduleFile.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr) << "the module is loaded by the first creation";
  const auto table = reinterpret_cast<quilSolidWorksControlF*>(dlsym(loaded, "quilSolidWorksControl"));
  return *table();
}

// A held interface pointer, released at the end of its scope.
template <class I>
struct heldC {
  I* p = nullptr;
  heldC() = default;
  heldC(const heldC&) = delete;
  heldC& operator=(const heldC&) = delete;
  ~heldC() {
    if (p) p->Release();
  }
  I** out() { return &p; }
  I* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// The objects of an array of objects, each as the interface I (released with the list; null
// where an element does not answer I).
template <class I>
inline std::vector<std::shared_ptr<I>> objectsOf(const VARIANT& all) {
  std::vector<std::shared_ptr<I>> objects;
  EXPECT_EQ(all.vt, VT_ARRAY | VT_DISPATCH);
  LONG low = 0, high = -1;
  if (all.vt == (VT_ARRAY | VT_DISPATCH) && SUCCEEDED(SafeArrayGetLBound(all.parray, 1, &low)) &&
      SUCCEEDED(SafeArrayGetUBound(all.parray, 1, &high)))
    for (LONG k = low; k <= high; ++k) {
      IDispatch* object = nullptr;
      EXPECT_EQ(SafeArrayGetElement(all.parray, &k, &object), S_OK);
      I* typed = nullptr;
      if (object) {
        EXPECT_EQ(object->QueryInterface(I::iid, reinterpret_cast<void**>(&typed)), S_OK);
        object->Release();
      }
      objects.emplace_back(typed, [](I* held) {
        if (held) held->Release();
      });
    }
  return objects;
}

inline std::u16string text(BSTR value) { return value ? std::u16string(value, SysStringLen(value)) : u""; }

// One call of a journal, as the store reads it.
struct journalCallS {
  std::string member;
  std::string interfaceId;  // empty: reached through IDispatch
  int slot = -1;
  int status = 0;
};

class solidWorksTest : public ::testing::Test {
 public:
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  // The open document at position (from 1), by the walk of first and next.
  void documentAt(int32_t position, heldC<ISwModelDoc>& out) { document(position, out); }

 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    char pattern[] = "/tmp/quil-solidworks-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
    win32::setRegistryFile(HKEY_CURRENT_USER, at("no-user.reg"));
    ASSERT_EQ(CLSIDFromProgID(u"SldWorks.Application", &clsid_), S_OK)
        << "the installation's registry names it";
    IUnknown* made = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid_, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&made)),
              S_OK);
    ASSERT_EQ(made->QueryInterface(ISwApplication::iid, reinterpret_cast<void**>(app_.out())), S_OK);
    made->Release();
    swControl().reset();
    swControl().closeDocuments();
  }
  void TearDown() override {
    fs::remove_all(dir_);
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
    win32::setRegistryFile(HKEY_CURRENT_USER, "");
  }

  // A new document from the installed template; its position among the open documents.
  int32_t newPart() { return swControl().newDocument("part.prtdot"); }
  // The open document at position (from 1), by the walk of first and next.
  void document(int32_t position, heldC<ISwModelDoc>& out) {
    ASSERT_EQ(app_->GetFirstDocument(out.out()), S_OK);
    for (int32_t k = 1; k < position && out; ++k) {
      ISwModelDoc* next = nullptr;
      ASSERT_EQ(out->GetNext(&next), S_OK);
      out->Release();
      out.p = next;
    }
    ASSERT_TRUE(out) << "no document at " << position;
  }

  // The calls of the journal in their order.
  std::vector<journalCallS> journal() {
    const std::string path = at("calls.journal");
    EXPECT_EQ(swControl().writeJournal(path.c_str()), 0);
    metaTreePtrT root = nullptr;
    EXPECT_EQ(store().readFile(path.c_str(), &root), 0u);
    std::vector<journalCallS> calls;
    metaTreePtrT entry = nullptr;
    (void)store().getFirstChild(root, &entry);
    for (; entry; (void)store().getNextSibling(entry, &entry)) {
      journalCallS call;
      metaTreePtrT field = nullptr;
      for ((void)store().getFirstChild(entry, &field); field; (void)store().getNextSibling(field, &field)) {
        std::string key;
        (void)store().getKeyText(field, &key);
        metaTreePtrT value = nullptr;
        (void)store().getFirstChild(field, &value);
        double number = 0;
        if (key == "MEMBER") (void)store().getStringText(value, &call.member);
        if (key == "INTERFACE") (void)store().getStringText(value, &call.interfaceId);
        if (key == "SLOT" && store().getNumber(value, &number) == 0) call.slot = static_cast<int>(number);
        if (key == "STATUS" && store().getNumber(value, &number) == 0) call.status = static_cast<int>(number);
      }
      calls.push_back(call);
    }
    (void)store().releaseNode(root);
    return calls;
  }

  static ::testing::AssertionResult fileIsFixture(const std::string& file, const std::string& fixture) {
    return cadtest::sameTreeAsFile(
        file, std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidworks/tests/data/" + fixture);
  }

  // The references the ledger gives the object of that journal name; -1 when it is not live.
  static long ledgerCount(const std::string& name) {
    std::string all(static_cast<size_t>(swControl().ledger(nullptr, 0)), '\0');
    (void)swControl().ledger(all.data(), static_cast<int32_t>(all.size()));
    std::istringstream lines(all.c_str());
    std::string entry;
    long count = 0;
    while (lines >> entry >> count)
      if (entry == name) return count;
    return -1;
  }

  fs::path dir_;
  CLSID clsid_{};
  heldC<ISwApplication> app_;
};

}  // namespace swtest
