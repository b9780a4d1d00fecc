// The stand-in as its own program: "Inventor.Application" started as a local server from the
// installation's registry (LocalServer32 only), found in the run's running object table, and its
// end after quit as the control file's EXIT says, with its journal written when it has ended.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "QuilCadSystem/tests/childProcess.h"
#include "inventorTest.h"

namespace invtest {
namespace {

// Each case: a folder of its own for the run's running objects and the program's control file
// (its journal and its process id written there).
class inventorLocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    char pattern[] = "/tmp/quil-invlocal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("QUIL_RUNNING_OBJECTS", at("running").c_str(), 1);
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
    win32::setRegistryFile(HKEY_CURRENT_USER, at("no-user.reg"));
    ASSERT_EQ(CLSIDFromProgID(u"Inventor.Application", &clsid_), S_OK);
  }
  void TearDown() override {
    if (app_) app_->Release();
    for (pid_t pid : servers_)
      if (!processGone(pid)) {
        ADD_FAILURE() << "the program " << pid << " is still running; killed";
        kill(pid, SIGKILL);
        (void)processGone(pid);
      }
    unsetenv("QUIL_INVENTOR_CONTROL");
    unsetenv("QUIL_RUNNING_OBJECTS");
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
    win32::setRegistryFile(HKEY_CURRENT_USER, "");
    std::error_code failed;
    fs::remove_all(dir_, failed);
    CoUninitialize();
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  void control(const std::string& more) {
    std::ofstream(at("server.control"), std::ios::trunc)
        << "JOURNAL( FILE(\"local.journal\") FILTER( CLASS(\"Application\") ) )\nPIDFILE(\"server.pid\")\n"
        << more << "\n";
    setenv("QUIL_INVENTOR_CONTROL", at("server.control").c_str(), 1);
  }
  // Starts the application as the link's launch does (all contexts, 23; run; the application
  // interface): the program's process id.
  pid_t start() {
    IUnknown* made = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid_, nullptr, 23, IID_IUnknown, reinterpret_cast<void**>(&made)), S_OK);
    if (!made) return 0;
    EXPECT_EQ(OleRun(made), S_OK);
    EXPECT_EQ(made->QueryInterface(IID_Application, reinterpret_cast<void**>(&app_)), S_OK);
    made->Release();
    long pid = 0;
    std::ifstream(at("server.pid")) >> pid;
    EXPECT_GT(pid, 0) << "the program wrote its process id";
    if (pid > 0 && std::find(servers_.begin(), servers_.end(), pid) == servers_.end())
      servers_.push_back(pid);
    return static_cast<pid_t>(pid);
  }
  // The running application as the link looks it up.
  bool running() {
    IUnknown* found = nullptr;
    if (FAILED(GetActiveObject(clsid_, nullptr, &found)) || !found) return false;
    IDispatch* app = nullptr;
    const HRESULT asked = found->QueryInterface(IID_Application, reinterpret_cast<void**>(&app));
    found->Release();
    if (app) app->Release();
    return SUCCEEDED(asked);
  }

  fs::path dir_;
  CLSID clsid_{};
  IDispatch* app_ = nullptr;
  std::vector<pid_t> servers_;
};

TEST_F(inventorLocalTest, StartedReadyAfterThreePollsAndGoneAfterTwoLookUpsOnceQuit) {
  control("READY(3)\nEXIT( AFTER(2) )");
  const pid_t pid = start();
  ASSERT_NE(app_, nullptr);
  EXPECT_NE(pid, getpid()) << "a program of its own";
  EXPECT_TRUE(running());
  ASSERT_EQ(call(app_, u"Visible", 0, DISPATCH_PROPERTYPUT, {_variant_t(true)}).status, S_OK);
  std::vector<bool> polls;
  for (int k = 0; k < 5; ++k)
    polls.push_back(static_cast<bool>(call(app_, u"Ready", 0, DISPATCH_PROPERTYGET).result));
  EXPECT_EQ(polls, (std::vector<bool>{false, false, false, true, true}));
  ASSERT_EQ(call(app_, u"Quit", 0, DISPATCH_METHOD).status, S_OK);
  app_->Release();
  app_ = nullptr;
  EXPECT_TRUE(running()) << "first look-up after quit";
  EXPECT_TRUE(running()) << "second";
  EXPECT_FALSE(running()) << "third";
  ASSERT_TRUE(processGone(pid));
  EXPECT_TRUE(cadtest::sameTreeAsFile(
      at("local.journal"), std::string(QUIL_SOURCE_DIR) + "/platform/cad/inventor/tests/data/local.journal"));
}

TEST_F(inventorLocalTest, WithExitNeverTheProgramStaysUntilItIsKilled) {
  control("EXIT( NEVER )");
  const pid_t pid = start();
  ASSERT_NE(app_, nullptr);
  ASSERT_EQ(call(app_, u"Quit", 0, DISPATCH_METHOD).status, S_OK);
  app_->Release();
  app_ = nullptr;
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(running()) << "look-up " << k + 1;
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  ASSERT_TRUE(processGone(pid));
  EXPECT_FALSE(running()) << "an ended program's entry is not found";
}

// Across processes a document answers the document interface, a work plane's proxy the work-plane
// proxy interface and a mate the mate-constraint interface, as they do in process.
TEST_F(inventorLocalTest, AssemblyInterfacesAnswerAcrossProcesses) {
  control("");
  const pid_t pid = start();
  ASSERT_NE(app_, nullptr);
  const auto asks = [](IDispatch* object, const IID& iid) {
    IUnknown* asked = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&asked)))) return false;
    asked->Release();
    return true;
  };
  // The answers are proxies of the program's objects: each is held until the case ends.
  std::vector<_variant_t> held;
  const auto get = [&held](IDispatch* target, const char16_t* name,
                           const std::vector<_variant_t>& arguments = {}) {
    held.push_back(call(target, name, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD, arguments).result);
    return held.back().vt == VT_DISPATCH ? held.back().pdispVal : nullptr;
  };
  IDispatch* documents = get(app_, u"Documents");
  IDispatch* part = get(documents, u"Add", {_variant_t(12290L)});
  ASSERT_EQ(
      call(part, nullptr, idSaveAs, DISPATCH_METHOD, {_variant_t(at("p.ipt").c_str()), _variant_t(false)})
          .status,
      S_OK);
  IDispatch* assembly = get(documents, u"Add", {_variant_t(12291L)});
  EXPECT_TRUE(asks(assembly, {0x29F0D463, 0xC114, 0x11D2, {0xB7, 0x7F, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}}));
  // The part- and assembly-document interfaces, each answered by its own kind only.
  const IID partDocument{0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x53}};
  const IID assemblyDocument{0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x54}};
  EXPECT_TRUE(asks(part, partDocument));
  EXPECT_FALSE(asks(part, assemblyDocument));
  EXPECT_TRUE(asks(assembly, assemblyDocument));
  EXPECT_FALSE(asks(assembly, partDocument));
  IDispatch* occurrence = get(
      get(get(assembly, u"ComponentDefinition"), u"Occurrences"), u"Add",
      {_variant_t(at("p.ipt").c_str()), _variant_t(get(get(app_, u"TransientGeometry"), u"CreateMatrix"))});
  ASSERT_NE(occurrence, nullptr);
  IDispatch* plane = get(get(get(occurrence, u"Definition"), u"WorkPlanes"), u"Item", {_variant_t(3L)});
  IDispatch* proxy = nullptr;
  VARIANT place;
  VariantInit(&place);
  place.vt = VT_BYREF | VT_DISPATCH;
  place.byref = &proxy;
  ASSERT_EQ(
      call(occurrence, u"CreateGeometryProxy", 0, DISPATCH_METHOD, {_variant_t(plane), _variant_t(place)})
          .status,
      S_OK);
  EXPECT_TRUE(asks(proxy, {0x3CBE8A9F, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}}));
  IDispatch* mate =
      get(get(get(assembly, u"ComponentDefinition"), u"Constraints"), u"AddMate",
          {_variant_t(proxy), _variant_t(proxy), _variant_t("0"), _variant_t(24833L), _variant_t(24833L)});
  EXPECT_TRUE(asks(mate, {0xAA044AA2, 0xD685, 0x11D3, {0xB7, 0xA0, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}}));
  if (proxy) proxy->Release();
  held.clear();
  ASSERT_EQ(call(app_, u"Quit", 0, DISPATCH_METHOD).status, S_OK);
  app_->Release();
  app_ = nullptr;
  EXPECT_TRUE(processGone(pid));
}

}  // namespace
}  // namespace invtest
