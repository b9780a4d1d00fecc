// The host of the translator tests: the host program's library on the build's installation tree,
// in-process, with its services registered, and readings of the engine's journal.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilMetaApi/metaObject.h"
#include "translator/mzITranslatorPluginV1.h"
#include "zentrova/zentrovaHost.h"

inline const std::string registerLine = "zkttools.geoformatmgr: registerPlugin ";
inline const std::string unregisterLine = "zkttools.geoformatmgr: unregisterPlugin ";

// Attaches the test program's own registration objects to the engine (the first call does).
inline void attachTestProgram() {
  mzComPtrT<mzIComEngine> engine;
  ASSERT_EQ(mzComGetEngine(engine), 0u);
}

// Stopped and its modules unloaded at the end of the test.
class translatorHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.start(installation()));
    ASSERT_TRUE(host_.registerServices());
  }
  // The installation tree the host runs on: the build's.
  virtual std::string installation() const { return QUIL_INST_DIR; }
  void TearDown() override {
    (void)host_.stop();
    (void)host_.unloadModules();
  }
  std::vector<std::string> journal() const {
    std::vector<std::string> lines;
    char buffer[1024];
    for (size_t k = 0; k < host_.control()->journalSize(); ++k) {
      if (host_.control()->journalLine(k, buffer, sizeof buffer)) lines.emplace_back(buffer);
    }
    return lines;
  }
  long count(const std::string& line) const {
    const std::vector<std::string> lines = journal();
    return std::count(lines.begin(), lines.end(), line);
  }
  // The position of the first line from line from on that begins with the text, or -1.
  long positionOf(const std::string& text, long from = 0) const {
    const std::vector<std::string> lines = journal();
    for (size_t k = static_cast<size_t>(from); k < lines.size(); ++k) {
      if (lines[k].rfind(text, 0) == 0) return static_cast<long>(k);
    }
    return -1;
  }
  // A module's lines (from line from on) come in this order: its resources, its translations, its
  // plug-in.
  void expectRegisteredInOrder(const std::string& module, const std::string& plugin, long from = 0) const {
    const long resource = positionOf("registerResource " + module + ".so", from);
    const long translation = positionOf("registerTranslation " + module, from);
    const long registered = positionOf(registerLine + plugin, from);
    EXPECT_GE(resource, 0);
    EXPECT_GT(translation, resource);
    EXPECT_GT(registered, translation);
  }
  // At stop the plug-in goes first, the resource table last.
  void expectUnregisteredInOrder(const std::string& module, const std::string& plugin, long from = 0) const {
    const long unregistered = positionOf(unregisterLine + plugin, from);
    const long resource = positionOf("unregisterResource " + module + ".so", from);
    EXPECT_GE(unregistered, 0);
    EXPECT_GT(resource, unregistered);
  }
  void expectSampleRegisteredInOrder() const { expectRegisteredInOrder("psample", "PSamplePlugin"); }
  void expectSampleUnregisteredInOrder() const { expectUnregisteredInOrder("psample", "PSamplePlugin"); }

  zentrovaHostC host_;
};

// The host with one plug-in module loaded and its plug-in taken from the format manager.
class translatorPluginHostTest : public translatorHostTest {
 protected:
  void TearDown() override {
    // Both go before the module that holds the object is unloaded.
    plugin_ = mzComPtrT<mzITranslatorPluginV1>();
    object_ = mzComPtrT<mzIUnknown>();
    translatorHostTest::TearDown();
  }
  void loadPlugin(const std::string& module, const std::string& className) {
    ASSERT_TRUE(host_.loadModules({module}));
    object_ = host_.formats()->find(className).object;
    ASSERT_TRUE(object_);
    plugin_ = mzComPtrT<mzITranslatorPluginV1>(object_.iface());
    ASSERT_TRUE(plugin_.isValid());
  }
  // A new description from getCaps, owned by the view.
  metaObjectC caps() {
    metaTreePtrT root = nullptr;
    EXPECT_EQ(plugin_->getCaps(root), 0u);
    return metaObjectC(root, true);
  }

  mzComPtrT<mzIUnknown> object_;
  mzComPtrT<mzITranslatorPluginV1> plugin_;
};
