// The item builders of a part on stand-in parts (items.psx), built through the part-builder
// harness of invItemsTestSupport.h.
#include <gtest/gtest.h>

#include "invItemsTestSupport.h"

namespace {

using namespace invitemstest;

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "items.psx");
  return f;
}

// ---- the cases ----

struct caseS {
  const char* name;
  // The stand-in's set-up beyond its reset.
  void (*setUp)(const invControlS& control);
};

void PrintTo(const caseS& c, std::ostream* out) { *out << c.name; }

void noSetUp(const invControlS&) {}
void addThreadRow(const invControlS& control) { control.addThread("ISO Metric profile", "M10x1.5", "6g"); }

const caseS cases[] = {
    // Items, planes, sketches and loops.
    {"PLANES", noSetUp},
    {"SKETCH_PLACES", noSetUp},
    {"CENTER_AND_LOOPS", noSetUp},
    {"ITEMS_SKIPPED", noSetUp},
    {"FIXED", [](const invControlS& c) { c.addRule("GeometricConstraints", "AddGround", 5, E_FAIL); }},
    {"UNPLACEABLE", [](const invControlS& c) { c.addNullResultRule("WorkPlanes", "AddFixed", 0); }},
    // Base and cut features.
    {"FEATURES", noSetUp},
    {"BOTH_KINDS", noSetUp},
    {"REFUSED_CUT",
     [](const invControlS& c) { c.addNullResultRule("ExtrudeFeatures", "AddByDistanceExtent", 0); }},
    {"SHAPELESS", noSetUp},
    {"THREADED", addThreadRow},
    // Feature patterns.
    {"GRID", noSetUp},
    {"GRID_GAP", noSetUp},
    {"CIRCLE_GAP", noSetUp},
    {"THREADS_REPEATED", addThreadRow},
    {"COMPUTE_NONE", [](const invControlS& c) { c.refuseComputeType(47361); }},
    {"COMPUTE_RAISES",
     [](const invControlS& c) { c.addRule("RectangularPatternFeatures", "Add", 1, E_FAIL); }},
    {"HISTORY_BASE", noSetUp},
};

class invItemsCaseTest : public invItemsTest, public ::testing::WithParamInterface<caseS> {
 protected:
  invItemsCaseTest() : invItemsTest(::fixture()) {}
};

TEST_P(invItemsCaseTest, BuildsAsTheCaseSays) {
  GetParam().setUp(control());
  EXPECT_EQ(buildCase(GetParam().name), expectedMessage(GetParam().name)) << GetParam().name;
  expectCase(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(cases, invItemsCaseTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<caseS>& info) { return info.param.name; });

// ---- without application ----

// Each item builder run by the reader of a build without application raises E_POINTER before it
// reads anything.
TEST(invItemsNoApplicationTest, EveryBuilderRaisesEPointer) {
  const metaObjectC document = copyTree(fixture().part("NO_APPLICATION", "IN"));
  invPartC part(document.getThis());
  creation3dS context;
  invReaderDataC data{&context, 0, 0, 0};
  invReader3dC reader;
  reader.setUserData(&data);
  for (const invCommandRowS& row : invCommands())
    if (row.make) reader.addCom(row.make());
  const metaTreePtrT items = childNamed(document.getThis(), "ITEMS");
  int32_t seen = 0;
  for (metaTreePtrT item = metaops::firstChild(items); item; item = metaops::nextSibling(item), ++seen) {
    SCOPED_TRACE(keyOf(item));
    try {
      reader.exeNode(item, &part, 0);
      ADD_FAILURE() << "no error";
    } catch (const _com_error& error) {
      EXPECT_EQ(error.Error(), E_POINTER);
    }
  }
  EXPECT_EQ(seen, 7);
  // The items list itself, with a sketch in it that it would hand on.
  try {
    reader.exeNode(items, &part, 0);
    ADD_FAILURE() << "no error";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
}

}  // namespace
