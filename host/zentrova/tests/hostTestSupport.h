// Helpers of the simulated host's tests: test data, journal comparison and a host on the build's
// installation tree (the test program runs with TAVORIN set to it).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <type_traits>

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "zentrova/zentrovaHost.h"

// The host reads and answers the system's strings, variants and argument lists in place: each is
// one handle of the core's services, as the host's own are.
static_assert(sizeof(mzComStringC) == sizeof(hostStringC) && std::is_standard_layout_v<mzComStringC>);
static_assert(sizeof(mzComVariantC) == sizeof(hostVariantC) && std::is_standard_layout_v<mzComVariantC>);
static_assert(sizeof(mzComVariantArrayC) == sizeof(hostVariantListC) &&
              std::is_standard_layout_v<mzComVariantArrayC>);

// The host's values and the system's hold handles of the same variant service (the core library
// of the installation tree): copies from one side to the other.
inline mzComVariantC systemValue(const hostVariantC& value) {
  return mzComVariantC(hostVariantC(value).release());
}
inline hostVariantC hostValue(const mzComVariantC& value) { return hostVariantC::copyOf(value.handle()); }

inline std::string dataPath(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/host/zentrova/tests/data/" + name;
}

// The first node of a neutral-model text (the caller releases it).
inline metaTreePtrT parse(const std::string& text) {
  metaTreePtrT root = nullptr;
  if (store().parseString(text, &root) != 0) {
    std::string message;
    (void)store().getReadError(&message);
    ADD_FAILURE() << text << ": " << message;
  }
  return root;
}

// The journal equals the expected file at the path.
inline ::testing::AssertionResult journalIsFile(hostSimulationC& host, const std::string& expectedPath) {
  metaTreePtrT expected = nullptr;
  if (store().readFile(expectedPath.c_str(), &expected) != 0) {
    return ::testing::AssertionFailure() << "cannot read " << expectedPath;
  }
  metaTreePtrT actual = host.journalTree();
  ::testing::AssertionResult result = sameTree(actual, expected);
  (void)store().releaseNode(actual);
  (void)store().releaseNode(expected);
  return result;
}

// The journal equals the expected file of the test data.
inline ::testing::AssertionResult journalIs(hostSimulationC& host, const std::string& expectedFile) {
  return journalIsFile(host, dataPath(expectedFile));
}

// A host started with a script; stopped and emptied at the end of the test. Scripts are files of
// this folder's test data unless a derived fixture says otherwise.
class hostSimulationTest : public ::testing::Test {
 protected:
  virtual std::string scriptPath(const std::string& script) const { return dataPath(script); }
  void startWith(const std::string& script) {
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(scriptPath(script)));
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
  }
  hostSimulationC& simulation() { return *host_.simulation(); }
  zentrovaHostC host_;
};

// A scriptable object of the test with the member Ping(int): it keeps the last value, counts the
// calls and notes the thread of the last one.
class pingC : public proxyObjectC {
 public:
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }

  int32_t ping(int32_t value) {
    thread = std::this_thread::get_id();
    pinged = value;
    ++calls;
    return value;
  }

  std::atomic<int32_t> pinged{0};
  std::atomic<int32_t> calls{0};
  std::thread::id thread;
};

inline constexpr auto pingMembers = proxyMemberTable<pingC>(proxyMethod<&pingC::ping>("Ping"));
inline const proxyMemberDescListS pingC::descriptor =
    proxyDescribe<pingC, proxyObjectC>("pingC", pingMembers);

// A remote CAD connection of the host script with a new pingC as its "Owner": the connection,
// the owner and the caller's reference to it. The connection is empty when it cannot be made.
struct pingOwnedConnectionS {
  mzIDispatchC conn;
  pingC* owner = nullptr;
  mzComPtrC hold;
};
inline pingOwnedConnectionS connectionOwnedByPing() {
  pingOwnedConnectionS made;
  made.conn = mzIDispatchC::createObject("zkttools.remotecadconn");
  if (!made.conn.isValid()) return made;
  made.owner = new pingC;
  made.hold.attach(made.owner->getControllingObject());
  EXPECT_EQ(
      made.conn.setProperty(mzComStringC("Owner"), mzComVariantC(static_cast<proxyObjectC*>(made.owner))),
      0u);
  return made;
}
