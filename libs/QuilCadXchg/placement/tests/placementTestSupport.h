// Helpers of the placement tests: the simulated host with this folder's scripts, the manager
// registered where the host finds it, strategies whose answers a test sets, and documents.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "QuilCadXchg/placement/cadPlacementManager.h"
#include "QuilCadXchg/placement/cadPlacementStrategy.h"
#include "QuilCore/loader/mzComEngine.h"
#include "tests/hostTestSupport.h"

inline std::string placementDataPath(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/libs/QuilCadXchg/placement/tests/data/" + name;
}

// A strategy whose texts, statuses and execution a test sets.
class testStrategyC final : public QuilCadXchg::cadPlacementStrategyC {
 public:
  unsigned GetIconName(mzComStringC& out) override {
    out = iconName;
    return iconStatus;
  }
  unsigned GetName(mzComStringC& out) override {
    out = name;
    return nameStatus;
  }
  // The base answers, with the status a test sets.
  unsigned GetIconPreviewName(mzComStringC& out) override {
    return previewStatus ? previewStatus : cadPlacementStrategyC::GetIconPreviewName(out);
  }
  unsigned GetDoExecuteImmediate(int32_t& out) override {
    return immediateStatus ? immediateStatus : cadPlacementStrategyC::GetDoExecuteImmediate(out);
  }
  unsigned GetCanExecuteRepeated(int32_t& out) override {
    return repeatedStatus ? repeatedStatus : cadPlacementStrategyC::GetCanExecuteRepeated(out);
  }
  unsigned GetDescription(mzComStringC& out) override {
    out = description;
    return descriptionStatus;
  }
  unsigned Supports(const QuilCadXchg::cadPlacementC& placement, bool& out) override {
    mzComStringC placementName;
    (void)placement.GetName(placementName);  // always 0
    out = supports;
    return supportsStatus;
  }
  unsigned PrepareExecute(bool& out) override {
    out = true;
    return prepareStatus;
  }
  unsigned Execute(const QuilCadXchg::cadPlacementC& placement, mzComStringC& out) override {
    ++executed;
    if (throws) throw std::runtime_error("the CAD system refused");
    mzComStringC placementName;
    (void)placement.GetName(placementName);  // always 0
    out = mzComStringC("placed ") + placementName;
    return executeStatus;
  }
  unsigned EndExecute() override { return endStatus; }

  mzComStringC name{"Point"};
  mzComStringC iconName{"point.png"};
  mzComStringC description{"Place on a point"};
  bool supports = true;
  bool throws = false;
  unsigned iconStatus = 0, previewStatus = 0, immediateStatus = 0, repeatedStatus = 0, nameStatus = 0,
           descriptionStatus = 0, supportsStatus = 0, prepareStatus = 0, executeStatus = 0, endStatus = 0;
  int32_t executed = 0;
};

// A strategy that gives only what a derived class must give.
class bareStrategyC final : public QuilCadXchg::cadPlacementStrategyC {
 public:
  unsigned GetName(mzComStringC& out) override {
    out = "Bare";
    return 0;
  }
  unsigned GetDescription(mzComStringC& out) override {
    out = "";
    return 0;
  }
  unsigned Supports(const QuilCadXchg::cadPlacementC&, bool& out) override {
    out = false;
    return 0;
  }
  unsigned PrepareExecute(bool& out) override {
    out = false;
    return 0;
  }
  unsigned Execute(const QuilCadXchg::cadPlacementC&, mzComStringC&) override { return 0; }
  unsigned EndExecute() override { return 0; }
};

// The object a proxy is held by (the caller's reference).
inline mzComPtrC holdProxy(proxyObjectC* proxy) { return mzComPtrC(proxy->getControllingObject()); }

// A host started with a script of this folder; the test's manager is registered as the running
// object the host hands its assistant to, and revoked at the end.
class placementHostTest : public hostSimulationTest {
 protected:
  std::string scriptPath(const std::string& script) const override { return placementDataPath(script); }
  void startWithManager(const std::string& script) {
    startWith(script);
    ASSERT_EQ(mzComRegisterActiveObjectByName(held_.iface(), "cadPlacementManagerC", 0, &cookie_), 0u);
  }
  void TearDown() override {
    if (cookie_) (void)mzComRevokeActiveObject(cookie_);
    // The manager lets go of the host's objects while the host still runs.
    manager_ = nullptr;
    held_.detach();
    strategies_.clear();
    for (metaTreePtrT node : nodes_) (void)store().releaseNode(node);
    hostSimulationTest::TearDown();
  }
  // The name of the host's placement at k.
  std::string placementName(int32_t k) {
    QuilCadXchg::cadPlacementC placement;
    EXPECT_EQ(manager_->GetPlacement(k, placement), 0u);
    mzComStringC name;
    EXPECT_EQ(placement.GetName(name), 0u);
    return name.toStdString();
  }
  // The number of the host's placements.
  int32_t placementCount() {
    int32_t count = 0;
    EXPECT_EQ(manager_->GetCountPlacements(count), 0u);
    return count;
  }
  // A placement of the host with the path entries.
  QuilCadXchg::cadPlacementC withPath(std::initializer_list<int32_t> entries) {
    QuilCadXchg::cadPlacementC placement;
    EXPECT_EQ(manager_->CreatePlacement(mzComStringC("P"), mzComStringC("P"), mzComStringC("T"), placement),
              0u);
    for (int32_t entry : entries) EXPECT_EQ(placement.AddComponentPathEntry(entry), 0u);
    return placement;
  }
  ::testing::AssertionResult journalIs(const std::string& expectedFile) {
    return journalIsFile(simulation(), placementDataPath(expectedFile));
  }
  // A view of a part document named name (the fixture owns the node until the end).
  m3dPartC part(const char* name) {
    nodes_.push_back(parse(std::string("PART( NAME(\"") + name + "\") )"));
    return m3dPartC(nodes_.back(), false);
  }
  // The host started with the script, the manager initialised and a strategy of the test
  // registered (held until the end of the test).
  testStrategyC* startWithStrategy(const std::string& script) {
    startWithManager(script);
    EXPECT_EQ(manager_->InternalInitialize(), 0u);
    auto* strategy = new testStrategyC;
    strategies_.push_back(holdProxy(strategy));
    EXPECT_EQ(manager_->RegisterStrategy(strategy), 0u);
    return strategy;
  }
  // Lets the engine run the calls the host's rules carry to this thread until done holds.
  template <class Done>
  void pumpUntil(Done done) {
    for (int round = 0; round < 6000 && !done(); ++round) (void)mzComProcessEvents(100, 0, 0);
    simulation().waitForCallbacks();
  }

  QuilCadXchg::cadPlacementManagerC* manager_ = new QuilCadXchg::cadPlacementManagerC;
  mzComPtrC held_ = holdProxy(manager_);
  uint32_t cookie_ = 0;
  std::vector<metaTreePtrT> nodes_;
  std::vector<mzComPtrC> strategies_;
};
