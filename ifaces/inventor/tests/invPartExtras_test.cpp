// The face colours, connection points, sweeps and foreign features of a part on stand-in parts
// (partextras.psx), built through the part-builder harness of invItemsTestSupport.h.
#include <gtest/gtest.h>

#include <cmath>

#include "invItemsTestSupport.h"
#include "inventor/invcolour.h"

namespace {

using namespace invitemstest;

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "partextras.psx");
  return f;
}

struct caseS {
  const char* name;
  // The stand-in's set-up beyond its reset.
  void (*setUp)(const invControlS& control);
  // Run on the new part document before its children are built.
  void (*partReady)(IDispatch* part);
};

void PrintTo(const caseS& c, std::ostream* out) { *out << c.name; }

void noSetUp(const invControlS&) {}

// The part holds a style named like the colour (1, 0, 0) but coloured 1, 2, 3.
void addRedStyle(IDispatch* part) {
  const dispPtrT styles = ids::getObject(part, invcolour::renderStyles);
  const dispPtrT style = ids::dispatchOf(
      ids::callById(styles.get(), invcolour::addRenderStyle, DISPATCH_METHOD, {_variant_t(L"RGB(255,0,0)")}));
  (void)ids::callById(style.get(), invcolour::setDiffuseColor, DISPATCH_METHOD,
                      {ids::integer(1), ids::integer(2), ids::integer(3)});
}

const caseS cases[] = {
    // Face colours.
    {"COLOURS", noSetUp, nullptr},
    {"EXISTING_STYLE", noSetUp, addRedStyle},
    {"NO_FACE_ATTRIBUTES", noSetUp, nullptr},
    // Connection points.
    {"CONNECTIONS", noSetUp, nullptr},
    {"NO_WORK_POINTS",
     [](const invControlS& c) { c.addNullResultRule("PartComponentDefinition", "WorkPoints", 0); }, nullptr},
};

class invPartExtrasTest : public invItemsTest, public ::testing::WithParamInterface<caseS> {
 protected:
  invPartExtrasTest() : invItemsTest(::fixture()) {}
};

TEST_P(invPartExtrasTest, BuildsAsTheCaseSays) {
  GetParam().setUp(control());
  partReady_ = GetParam().partReady;
  runCase(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(cases, invPartExtrasTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<caseS>& info) { return info.param.name; });

// The colour bytes: truncated towards zero, the low 8 bits; not finite or beyond 32 bits: 0.
TEST(invColourByteTest, TruncatesToTheLowByteAndGivesZeroForWhatIsNoInteger) {
  const struct {
    double component;
    int32_t byte;
  } rows[] = {{0.0, 0},           {127.5, 127},      {255.0, 255},  {306.0, 50},       {-1.0, 255},
              {-0.9, 0},          {1e300, 0},        {-1e300, 0},   {4294967296.0, 0}, {2147483647.9, 255},
              {-2147483648.0, 0}, {std::nan(""), 0}, {HUGE_VAL, 0}, {-HUGE_VAL, 0}};
  for (const auto& row : rows) EXPECT_EQ(invcolour::colourByte(row.component), row.byte) << row.component;
}

}  // namespace
