// The Solid Edge stand-in as the system reaches it: created through COM from the installation's
// registry, called through IDispatch by dispatch id and by name, set up through its control
// table; its saved documents read back with compareTrees.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "cad/solidedge/seControl.h"
#include "win32/comutil.h"
#include "win32/objbase.h"
#include "win32/winreg.h"

namespace {

namespace fs = std::filesystem;

const std::string moduleFile = std::string(QUIL_INST_DIR) + "/cad/solidedge/solidedge.so";
constexpr IID IID_Application{0xDED89DB0, 0x45B6, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};

IMetaTreeApi& store() {
  static IMetaTreeApi* api = [] {
    void* library = dlopen((std::string(QUIL_INST_DIR) + "/bin/x86/64/QuilMetaApi.so").c_str(), RTLD_NOW);
    auto getter = library ? reinterpret_cast<getIMetaTreeApiFn*>(dlsym(library, "getIMetaTreeApi")) : nullptr;
    IMetaTreeApi* found = nullptr;
    if (getter) (void)getter(&found);
    return found;
  }();
  return *api;
}

const seControlS& seControl() {
  void* loaded = dlopen(moduleFile.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr) << "the module is loaded by the first creation";
  const auto table = reinterpret_cast<quilSolidEdgeControlF*>(dlsym(loaded, "quilSolidEdgeControl"));
  return *table();
}

// One call by dispatch id (name null) or by name; arguments in declared order.
struct outcomeS {
  HRESULT status = E_UNEXPECTED;
  _variant_t result;
};
outcomeS call(IDispatch* target, const char16_t* name, DISPID id, WORD flags, const std::vector<_variant_t>& arguments = {}) {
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
  DISPPARAMS parameters{reversed.data(), put ? &putId : nullptr, static_cast<UINT>(reversed.size()), put ? 1u : 0u};
  out.status = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, &out.result, nullptr, nullptr);
  return out;
}
IDispatch* object(const outcomeS& outcome) { return outcome.result.vt == VT_DISPATCH ? outcome.result.pdispVal : nullptr; }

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
    ASSERT_EQ(CLSIDFromProgID(u"SolidEdge.Application", &clsid), S_OK) << "the installation's registry names it";
    IUnknown* made = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&made)), S_OK);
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
    metaTreePtrT actual = nullptr, expected = nullptr;
    if (store().readFile(file.c_str(), &actual) != 0) return ::testing::AssertionFailure() << "cannot read " << file;
    const std::string path = std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidedge/tests/data/" + fixture;
    if (store().readFile(path.c_str(), &expected) != 0) return ::testing::AssertionFailure() << "cannot read " << path;
    int32_t equal = 0;
    const bool same = store().compareTrees(actual, expected, 0, &equal) == 0 && equal;
    (void)store().releaseNode(actual);
    (void)store().releaseNode(expected);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << file << " differs from " << fixture << ":\n" << text.str();
  }

  fs::path dir_;
  IDispatch* app_ = nullptr;
  IDispatch* documents_ = nullptr;
};

TEST_F(solidEdgeTest, TheRunningApplicationIsFoundAndQuitRemovesIt) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"SolidEdge.Application", &clsid), S_OK);
  IUnknown* running = nullptr;
  ASSERT_EQ(GetActiveObject(clsid, nullptr, &running), S_OK);
  EXPECT_EQ(static_cast<void*>(running), static_cast<void*>(app_));
  running->Release();
  (void)call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")});
  EXPECT_EQ(seControl().documentCount(), 1);
  EXPECT_EQ(call(app_, nullptr, 40, DISPATCH_METHOD).status, S_OK);
  EXPECT_EQ(seControl().documentCount(), 0) << "quit closes the documents";
  EXPECT_EQ(GetActiveObject(clsid, nullptr, &running), MK_E_UNAVAILABLE);
}

TEST_F(solidEdgeTest, AddMakesADocumentFromItsKindOrFromATemplate) {
  IDispatch* plain = object(call(documents_, u"add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")}));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(lengthUnit(plain), 1) << "the defaults";
  const std::string folder = _bstr_t(call(documents_, nullptr, 8, DISPATCH_PROPERTYGET).result).toUtf8();
  EXPECT_EQ(fs::path(folder), fs::path(templateFile("")).parent_path());
  IDispatch* templated = object(call(documents_, u"Add", 0, DISPATCH_METHOD,
                                     {_variant_t("SolidEdge.PartDocument"), _variant_t((folder + "/iso part.par").c_str())}));
  ASSERT_NE(templated, nullptr);
  EXPECT_EQ(lengthUnit(templated), 17) << "the template's units";
  IDispatch* sets = object(call(templated, nullptr, 52, DISPATCH_PROPERTYGET));
  IDispatch* custom = object(call(sets, nullptr, 0, DISPATCH_METHOD, {_variant_t("Custom")}));
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(call(custom, nullptr, 1, DISPATCH_PROPERTYGET).result.lVal, 1) << "the template's property";
  EXPECT_EQ(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.Nothing")}).status, E_INVALIDARG);
  EXPECT_EQ(seControl().documentCount(), 2);
}

TEST_F(solidEdgeTest, PropertySetsAreWrittenSavedClosedAndOpenedAgain) {
  IDispatch* document = object(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")}));
  ASSERT_NE(document, nullptr);
  IDispatch* sets = object(call(document, nullptr, 52, DISPATCH_PROPERTYGET));
  ASSERT_EQ(call(sets, nullptr, 1, DISPATCH_PROPERTYGET).result.lVal, 2);
  IDispatch* custom = object(call(sets, nullptr, 0, DISPATCH_METHOD, {2}));
  EXPECT_EQ(object(call(sets, nullptr, 0, DISPATCH_METHOD, {_variant_t("custom")})), custom) << "by index or name";
  ASSERT_EQ(call(custom, nullptr, 8, DISPATCH_METHOD, {_variant_t("TAVORINIDSTR"), _variant_t("DOCATTR")}).status, S_OK);
  ASSERT_EQ(call(custom, nullptr, 8, DISPATCH_METHOD, {_variant_t("Purchased"), _variant_t(true)}).status, S_OK);
  IDispatch* first = object(call(custom, nullptr, 0, DISPATCH_METHOD, {1}));
  ASSERT_EQ(call(first, nullptr, 2, DISPATCH_PROPERTYPUT, {_variant_t("DOCATTR( IDENT(\"4711\") )")}).status, S_OK);
  EXPECT_EQ(call(sets, nullptr, 5, DISPATCH_METHOD).status, S_OK);
  ASSERT_EQ(call(document, nullptr, 57, DISPATCH_PROPERTYPUT, {3}).status, S_OK);

  const std::string saved = at("bolt.par");
  ASSERT_EQ(call(document, nullptr, 35, DISPATCH_METHOD, {_variant_t(saved.c_str())}).status, S_OK);
  EXPECT_EQ(_bstr_t(call(document, u"FullName", 0, DISPATCH_PROPERTYGET).result).toUtf8(), saved);
  EXPECT_EQ(_bstr_t(call(document, nullptr, 9, DISPATCH_PROPERTYGET).result).toUtf8(), "bolt.par");
  EXPECT_TRUE(fileIsFixture(saved, "bolt.par"));
  EXPECT_EQ(call(document, nullptr, 6, DISPATCH_METHOD).status, S_OK);
  EXPECT_EQ(seControl().documentCount(), 0);

  IDispatch* opened = object(call(documents_, nullptr, 6, DISPATCH_METHOD, {_variant_t(saved.c_str())}));
  ASSERT_NE(opened, nullptr);
  IDispatch* again = object(call(object(call(opened, nullptr, 52, DISPATCH_PROPERTYGET)), nullptr, 0, DISPATCH_METHOD,
                                 {_variant_t("Custom")}));
  IDispatch* flag = object(call(again, nullptr, 0, DISPATCH_METHOD, {2}));
  const _variant_t value = call(flag, nullptr, 2, DISPATCH_PROPERTYGET).result;
  EXPECT_EQ(value.vt, VT_BOOL) << "booleans are kept";
  const std::string copy = at("copy.par");
  ASSERT_EQ(call(opened, u"SaveAs", 0, DISPATCH_METHOD, {_variant_t(copy.c_str())}).status, S_OK);
  EXPECT_TRUE(fileIsFixture(copy, "bolt.par")) << "opened equal";
  std::ofstream(at("broken.par")) << "SEDOCUMENT( TYPE(1) STATUS(";
  EXPECT_EQ(call(documents_, nullptr, 6, DISPATCH_METHOD, {_variant_t(at("broken.par").c_str())}).status, E_FAIL);
}

TEST_F(solidEdgeTest, EveryKindAnswersItsTypeAndInterface) {
  struct kindS {
    long type;
    IID iid;
  };
  const std::vector<kindS> kinds = {
      {1, {0x23C52E80, 0x4698, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}}},
      {2, {0x016B11FB, 0xCDC0, 0x11CE, {0xA0, 0x35, 0x08, 0x00, 0x36, 0x01, 0xE5, 0x3B}}},
      {3, {0x00C6BF00, 0x483B, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}}},
      {4, {0xDD8522E0, 0x2375, 0x11D0, {0xAC, 0x05, 0x08, 0x00, 0x36, 0xFD, 0x18, 0x02}}},
      {6, {0x98CCDF9C, 0x213B, 0x11D4, {0xB6, 0x4C, 0x00, 0xC0, 0x4F, 0x79, 0xB2, 0xBF}}},
      {8, {0x5854E4B9, 0xDA16, 0x415B, {0xAE, 0xD5, 0xF6, 0xBA, 0x2E, 0xC0, 0x8C, 0x9B}}},
      {9, {0xF779EDBF, 0xEC73, 0x4D27, {0x9C, 0xA9, 0xF9, 0x6F, 0x58, 0x26, 0x7A, 0xD1}}},
      {10, {0x213A04B0, 0x815B, 0x4ADE, {0x97, 0xD6, 0x85, 0x9B, 0xDA, 0x68, 0x34, 0x13}}},
  };
  for (const kindS& kind : kinds) {
    seControl().setNextKind(kind.type);
    IDispatch* document = object(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")}));
    ASSERT_NE(document, nullptr) << kind.type;
    EXPECT_EQ(call(document, u"Type", 0, DISPATCH_PROPERTYGET).result.lVal, kind.type);
    void* held = nullptr;
    EXPECT_EQ(document->QueryInterface(kind.iid, &held), S_OK) << kind.type;
    if (held) static_cast<IUnknown*>(held)->Release();
    for (const kindS& other : kinds)
      if (other.type != kind.type) {
        EXPECT_EQ(document->QueryInterface(other.iid, &held), E_NOINTERFACE) << kind.type;
      }
    ITypeInfo* info = nullptr;
    ASSERT_EQ(document->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, kind.iid)) << kind.type;
    info->ReleaseTypeAttr(attributes);
    info->Release();
  }
}

TEST_F(solidEdgeTest, CopiesAndForeignFilesAsSolidEdgeTakesThem) {
  IDispatch* document = object(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")}));
  EXPECT_EQ(call(document, u"SaveCopyAs", 0, DISPATCH_METHOD, {_variant_t(at("bolt.x_b").c_str())}).status, S_OK);
  EXPECT_TRUE(fs::exists(at("bolt.x_b")));
  EXPECT_EQ(call(document, u"SaveCopyAs", 0, DISPATCH_METHOD, {_variant_t(at("bolt.pdf").c_str())}).status, E_FAIL);
  EXPECT_FALSE(fs::exists(at("bolt.pdf")));

  std::ofstream(at("shape.jt")) << "jt data";
  std::ofstream(at("notes.txt")) << "text";
  const _variant_t templ(templateFile("iso part.par").c_str());
  const outcomeS jt = call(documents_, nullptr, 7, DISPATCH_METHOD, {_variant_t(at("shape.jt").c_str()), templ});
  ASSERT_EQ(jt.status, S_OK);
  ASSERT_NE(object(jt), nullptr);
  EXPECT_EQ(lengthUnit(object(jt)), 17) << "made from the template";
  const outcomeS txt = call(documents_, nullptr, 7, DISPATCH_METHOD, {_variant_t(at("notes.txt").c_str()), templ});
  EXPECT_EQ(txt.status, S_OK);
  EXPECT_EQ(object(txt), nullptr) << "a format Solid Edge does not open";
}

TEST_F(solidEdgeTest, AnInjectedSFalseFromSaveAsReachesTheCaller) {
  IDispatch* document = object(call(documents_, u"Add", 0, DISPATCH_METHOD, {_variant_t("SolidEdge.PartDocument")}));
  seControl().addRule("PartDocument", "SaveAs", 1, S_FALSE);
  EXPECT_EQ(call(document, nullptr, 35, DISPATCH_METHOD, {_variant_t(at("a.par").c_str())}).status, S_FALSE);
  EXPECT_EQ(call(document, nullptr, 35, DISPATCH_METHOD, {_variant_t(at("a.par").c_str())}).status, S_OK);
}

}  // namespace
