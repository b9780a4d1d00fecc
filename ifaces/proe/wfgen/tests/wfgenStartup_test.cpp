// The start-up of a generator program in a test program linked as the generator is (its
// registration objects, the base library's statics and the program's own): the listener list in
// the order of the engine's start, the stop in reverse with the translator plug-in first, and the
// neutral-model prototypes of the 3D drilling feature.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "QuilCadComm/QuilCadComm.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComServerState.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "translatorTestSupport.h"

namespace {

// A listener's record as the engine reads it by address: the interface table, the next and the
// previous listener, the priority.
struct listenerRecordS {
  const void* table;
  const mzComServerStateEventC* next;
  const mzComServerStateEventC* previous;
  int32_t priority;
};

std::string demangled(const char* name) {
  int status = 0;
  const std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                    std::free);
  return status == 0 && text ? std::string(text.get()) : std::string(name);
}

// Each listener of the program's list from first to last, as "<priority> <class>"; the walk is
// checked to end at the list's last listener.
std::vector<std::string> listeners() {
  std::vector<std::string> lines;
  const mzComServerStateListS* list = mzComModuleServerStateList();
  const mzComServerStateEventC* previous = nullptr;
  for (const mzComServerStateEventC* l = list->first; l;
       l = reinterpret_cast<const listenerRecordS*>(l)->next) {
    const auto* record = reinterpret_cast<const listenerRecordS*>(l);
    EXPECT_EQ(record->previous, previous);
    EXPECT_EQ(record->priority, l->priority());
    lines.push_back(std::to_string(l->priority()) + " " + demangled(typeid(*l).name()));
    previous = l;
  }
  EXPECT_EQ(previous, list->last);
  return lines;
}

using wfgenStartup = translatorHostTest;

TEST_F(wfgenStartup, TheEngineStartsTheRegistrationsByPriorityAndStopsThemInReverse) {
  attachTestProgram();
  // The communication layer's application pointer is made at the program's bind, after the start.
  (void)QuilCadComm::applicationPointer();
  std::vector<std::string> lines = listeners();
  // The init walk follows the list sorted at its start; the listeners made later (the proxy
  // factory's, when the first class registers, and the application pointer) follow it.
  const std::vector<std::string> ownFirst = {
      "100 mzComAutoResource",
      "90 mzComAutoTranslator",
      "80 proxyAutoRegisterT<ProEWildfireProxy>",
      "80 proxyAutoRegisterT<QuilCadProxies::cadObjectC>",
      "80 proxyAutoRegisterT<QuilCadProxies::cadScriptingRootC>",
      "80 proxyAutoRegisterT<QuilCadProxies::cadDocumentC>",
      "80 proxyAutoRegisterT<QuilCadProxies::cadModelC>",
      "80 proxyAutoRegisterT<QuilCadProxies::cadPartC>",
      "80 proxyAutoRegisterT<QuilCadProxies::cadAssemblyC>",
      "80 proxyAutoRegisterT<QuilCadProxies::cadWindowC>",
      "80 proxyAutoRegisterT<QuilCadProxies::cadFeatureC>",
      "80 proxyAutoRegisterT<QuilCadProxies::cadCsysFeatureC>",
      "80 proxyAutoRegisterT<QuilCadProxies::cadPlaneFeatureC>",
      "80 proxyAutoRegisterT<ProEDocumentProxy>",
      "80 proxyAutoRegisterT<ProEFeatureProxy>",
      "80 proxyAutoRegisterT<ProEModelProxy>",
      "80 proxyAutoRegisterT<ProEScriptingRootProxy>",
      "80 proxyAutoRegisterT<ProEWindowProxy>",
      "80 proxyAutoRegisterT<proEWindchillC>",
  };
  // The base library's registrations of one priority come in the order its units are linked.
  std::vector<std::string> baseProxies = {
      "80 proxyAutoRegisterT<QuilCadComm::cadApplicationProxyC>",
      "80 proxyAutoRegisterT<QuilCadXchg::ownerTargetC>",
      "80 proxyAutoRegisterT<QuilCadXchg::cadMeasureProxyC>",
      "80 proxyAutoRegisterT<QuilCadXchg::cadPlacementStrategyC>",
      "80 proxyAutoRegisterT<QuilCadXchg::cadPlacementManagerC>",
  };
  std::vector<std::string> baseObjects = {"0 QuilCadComm::QuilCadCommCleanupC", "0 clearLastErrorC"};
  const std::vector<std::string> later = {
      "-1000 PTranslatorPluginAutoRegister<ProEWildfirePlugin>",
      "100 proxyFactoryCPrivate",
      "0 QuilCadComm::mzComApiPtrT<mzIDispatchC>",
  };
  const size_t own = ownFirst.size(), base = baseProxies.size(), objects = baseObjects.size();
  ASSERT_EQ(lines.size(), own + base + objects + later.size()) << testing::PrintToString(lines);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + own), ownFirst);
  std::vector<std::string> found(lines.begin() + own, lines.begin() + own + base);
  std::sort(found.begin(), found.end());
  std::sort(baseProxies.begin(), baseProxies.end());
  EXPECT_EQ(found, baseProxies);
  found.assign(lines.begin() + own + base, lines.begin() + own + base + objects);
  std::sort(found.begin(), found.end());
  std::sort(baseObjects.begin(), baseObjects.end());
  EXPECT_EQ(found, baseObjects);
  EXPECT_EQ(std::vector<std::string>(lines.end() - later.size(), lines.end()), later);

  const long started = positionOf(registerLine + "ProEWildfirePlugin");
  ASSERT_GE(started, 0);
  const long stop = static_cast<long>(journal().size());
  (void)QuilCadComm::QuilCadCommTerm();
  // The stop runs from the other end: the plug-in first, the resource table last.
  const long unregistered = positionOf(unregisterLine + "ProEWildfirePlugin", stop);
  const long resource = positionOf("unregisterResource wfgen" + std::to_string(QUIL_WILDFIRE_VERSION), stop);
  EXPECT_GE(unregistered, stop);
  EXPECT_GT(resource, unregistered);
  EXPECT_EQ(positionOf(unregisterLine, stop), unregistered) << "nothing is unregistered before the plug-in";
}

TEST(wfgenPrototypes, TheDrillingFeatureIsAtLevelFiveInBothItsRegistries) {
  for (metaObjClassRegistryC* registry : {metaRegistry3dObjects, metaRegistry3dFeatures}) {
    ASSERT_NE(registry, nullptr);
    bool found = false;
    for (uint32_t k = 0; k < registry->count(); ++k) {
      const metaObjClassRegistryC::entryS& entry = registry->at(k);
      if (entry.name != "DRILLING") continue;
      found = true;
      EXPECT_EQ(entry.level, 5);
      EXPECT_NE(dynamic_cast<m3dFeatDrillingC*>(entry.prototype), nullptr);
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
