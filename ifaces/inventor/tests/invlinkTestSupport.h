// Shared pieces of the Inventor link's tests: the fixture folder, and a test with the Inventor
// stand-in's application made in process (through a registry file of the test's own that names the
// module as InprocServer32; the application registers itself as running) and the simulated host
// in process, whose stand-in journal a test compares with an expected tree.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "inventor/build3d.h"
#include "inventorTest.h"
#include "zentrova/zentrovaHost.h"

inline const std::string invlinkData = "ifaces/inventor/tests/data";
inline const std::string invlinkDataFolder = std::string(QUIL_SOURCE_DIR) + "/" + invlinkData;

// The host script of the builders' tests: the document proxies of the keys (a part builder's
// "PART", an assembly builder's "ASSEMBLY" too), the option service, the event dictionary, the
// object "inventor" a test hands the stand-in's documents, and the call-backs answered in order
// (every later one, and all without answers, true), then the rules.
inline std::string builderHostScript(const std::string& answers, const std::string& rules, bool assemblies) {
  return std::string(assemblies ? "METAOBJECT( KEY(\"ASSEMBLY\") OBJECT(\"document\") )\n" : "") +
         "METAOBJECT( KEY(\"PART\") OBJECT(\"document\") )\n"
         "OBJECT( NAME(\"document\") INTERFACE(\"prxMetaBaseI\") )\n"
         "OBJECT( NAME(\"options\") RUNNING(\"iface.metaoptionservice\")\n"
         "  MEMBER( NAME(\"SetupObjectWithConfigName\") ARGS(2) ANSWER(5) ) )\n"
         "OBJECT( NAME(\"dict\") CLASS(\"scripting.dictionary\") MEMBER( NAME(\"Add\") ARGS(2) ) )\n"
         "OBJECT( NAME(\"inventor\") CLASS(\"test.inventor\") MEMBER( NAME(\"Documents\") KIND(6) ) )\n"
         "OBJECT( NAME(\"xchg\") RUNNING(\"iface.xchgservice\")\n"
         "  MEMBER( NAME(\"ExecuteCallback\") ARGS(2) " +
         answers + " ) )\n" + rules;
}

class invStandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    char pattern[] = "/tmp/quil-invlink-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    invtest::writeRegistry(at("machine.reg"), "InprocServer32", invtest::moduleFile);
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, at("machine.reg"));
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(invcomtools::progId, &clsid), S_OK);
    IUnknown* made = nullptr;
    ASSERT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&made)),
        S_OK);
    made->Release();
    control().reset();
    control().setRunning(1);
  }
  void TearDown() override {
    (void)host_.stop();
    (void)host_.unloadModules();
    control().setRunning(0);
    std::filesystem::remove_all(dir_);
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
    CoUninitialize();
  }
  static const invControlS& control() { return invtest::invControl(); }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  // The host started with the simulation script of the fixture folder.
  void startHost(const std::string& script) {
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(invlinkDataFolder + "/" + script));
  }
  // The call-back names the host was asked to run, in order.
  std::vector<std::string> callbacks() const {
    const metaObjectC hostJournal(host_.simulation()->journalTree(), true);
    std::vector<std::string> names;
    for (metaTreePtrT call = metaops::firstChild(hostJournal.getThis()); call;
         call = metaops::nextSibling(call)) {
      if (textsOf(childNamed(call, "OBJECT")) != std::vector<std::string>{"xchg"}) continue;
      const std::vector<std::string> arguments = textsOf(childNamed(call, "ARGS"));
      names.push_back(arguments.empty() ? "" : arguments.front());
    }
    return names;
  }
  // The stand-in's journal since the last reset, owned by the view.
  metaObjectC journal() const {
    const std::string written = at("calls." + std::to_string(getpid()) + ".journal");
    EXPECT_EQ(control().writeJournal(written.c_str()), 0) << "the journal is written";
    metaObjectC read = readTree(written);
    std::remove(written.c_str());
    return read;
  }
  // The journal with every occurrence of the text (a folder) written as shown.
  metaObjectC journalShowing(const std::string& text, const std::string& shown) const {
    const metaObjectC calls = journal();
    std::string canonical = canon(calls.getThis());
    for (size_t at = canonical.find(text); !text.empty() && at != std::string::npos;
         at = canonical.find(text, at + shown.size()))
      canonical.replace(at, text.size(), shown);
    metaTreePtrT root = nullptr;
    EXPECT_EQ(store().parseString(canonical, &root), 0u) << canonical;
    return metaObjectC(root, true);
  }

  std::filesystem::path dir_;
  zentrovaHostC host_;
};
