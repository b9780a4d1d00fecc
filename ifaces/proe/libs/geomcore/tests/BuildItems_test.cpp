// The child-list builders: the children of ITEMS and HISTORY go to the reader in document order
// with the same data, over the nodes of items.psx.
#include <gtest/gtest.h>

#include <stdexcept>

#include "geomcoreTestSupport.h"
#include "proe/ProEPartData.h"
#include "proe/build3d.h"

namespace {

using namespace proegeomtest;

constexpr char kBase[] = "BASE";
constexpr char kCut[] = "CUT";
constexpr char kDrilling[] = "DRILLING";

// A builder that records its node and then fails.
class failingForeignC : public ProE3dBuilderC {
 public:
  failingForeignC() : ProE3dBuilderC(mzComStringC("FOEFEAT")) {}
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override {
    records().add(getName(), reader, node, data);
    throw build3dErrorC(mzComStringC("foreign feature refused"));
  }
};

// The driver's table with recorders in the BASE, CUT and DRILLING rows and the failing builder in
// the FOEFEAT row; ITEMS and HISTORY are the driver's.
ProE3dHandlerTableT testHandlers() {
  ProE3dHandlerTableT table = ProE3dHandlers();
  table[4] = make<recorderT<kBase>>;
  table[5] = make<recorderT<kCut>>;
  table[8] = make<failingForeignC>;
  table[9] = make<recorderT<kDrilling>>;
  return table;
}

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolder, "items.psx");
  return f;
}

TEST(ProE3dItemsBuilderC, HandsEveryChildOnInOrderWithTheSameData) {
  const struct {
    const char* name;
    bool withData;
    const char* error;  // the text of the build3dErrorC that passes, or none
  } cases[] = {
      // a HISTORY among the items hands its DRILLING on like any other child; a child of no
      // builder is skipped
      {"IN_ORDER", true, nullptr}, {"IN_ORDER_WITHOUT_DATA", false, nullptr},
      {"EMPTY", true, nullptr},    {"FIRST_FAILURE_ENDS", true, "foreign feature refused"},
      {"HISTORY", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const metaObjectC node = copyTree(fixture().part(c.name, "IN"));
    ProEGlobalDataC globalData;
    const ProEPartDataC partData{m3dPartC()};
    void* data = c.withData ? const_cast<ProEPartDataC*>(&partData) : nullptr;
    records().reset(&partData, &globalData);
    ProEReaderC reader(testHandlers());
    reader.setUserData(&globalData);
    try {
      reader.exeNode(node.getThis(), data, 0);
      EXPECT_EQ(c.error, nullptr) << "no error passed";
    } catch (const build3dErrorC& error) {
      ASSERT_NE(c.error, nullptr) << error.message.toUtf8();
      EXPECT_EQ(error.message, mzComStringC(c.error));
    }
    EXPECT_TRUE(sameTree(records().tree.getThis(), fixture().part(c.name, "RECORD")));
  }
}

}  // namespace
