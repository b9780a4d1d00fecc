// The face colours, connection points, sweeps and foreign features of a part on stand-in parts
// (partextras.psx), built through the part-builder harness of invItemsTestSupport.h.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "invItemsTestSupport.h"
#include "inventor/invRelease.h"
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
  // The application's silent-operation flag before the build.
  bool silentBefore = false;
  // The link's release year for the build (0: the build's own).
  int32_t releaseYear = 0;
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
    // Foreign features.
    {"FOREIGN_STEP", noSetUp, nullptr},
    {"FOREIGN_SAT", noSetUp, nullptr},
    {"FOREIGN_SAT_2009", noSetUp, nullptr, false, 2009},
    {"FOREIGN_OTHER", noSetUp, nullptr},
    {"NAME_UP", noSetUp, nullptr},
    {"NAME_ABSOLUTE", noSetUp, nullptr},
    {"NAME_DRIVE", noSetUp, nullptr},
    {"NAME_EMPTY", noSetUp, nullptr},
    {"NAME_DOTS", noSetUp, nullptr},
    {"UNWRITABLE", noSetUp, nullptr},
    {"OPEN_FAILS", [](const invControlS& c) { c.addRule("Documents", "Open", 1, E_FAIL); }, nullptr, true},
    // Sweeps.
    {"SWEEP_ONE", noSetUp, nullptr},
    {"SWEEP_REVERSED", noSetUp, nullptr},
    {"SWEEP_FIVE", noSetUp, nullptr},
    {"SWEEP_FOUR_SIX", noSetUp, nullptr},
    {"SWEEP_NO_SKETCH", noSetUp, nullptr},
};

// "%temp%" is a folder of the test's own while it runs (TEMP names it).
class invPartExtrasTest : public invItemsTest, public ::testing::WithParamInterface<caseS> {
 protected:
  invPartExtrasTest() : invItemsTest(::fixture()) {}
  void SetUp() override {
    invItemsTest::SetUp();
    const char* temp = std::getenv("TEMP");
    hadTemp_ = temp != nullptr;
    savedTemp_ = temp ? temp : "";
    temp_ = dir_ / "temp";
    std::filesystem::create_directories(temp_);
    ::setenv("TEMP", temp_.c_str(), 1);
    shown_ = [this](std::string text) { return jobShown(std::move(text)); };
  }
  void TearDown() override {
    invlink::setInvReleaseYear(0);
    if (hadTemp_)
      ::setenv("TEMP", savedTemp_.c_str(), 1);
    else
      ::unsetenv("TEMP");
    invItemsTest::TearDown();
  }
  // The journal with the job's private folder ("invTemp" and its unique part under "%temp%")
  // shown as "$temp/JOB".
  // The text with the job's private folder ("invTemp" and its unique part under "%temp%") shown
  // as "$temp/JOB".
  std::string jobShown(std::string text) const {
    const std::string folder = temp_.string() + "/invTemp";
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) {
      const size_t end = text.find_first_of("/\"", at + folder.size());
      text.replace(at, end - at, "$temp/JOB");
    }
    return text;
  }

  std::filesystem::path temp_;
  std::string savedTemp_;
  bool hadTemp_ = false;
};

TEST_P(invPartExtrasTest, BuildsAsTheCaseSays) {
  const caseS& c = GetParam();
  c.setUp(control());
  partReady_ = c.partReady;
  if (c.silentBefore) ids::putProperty(app_.get(), ids::application::silentOperation, ids::vbool(true));
  invlink::setInvReleaseYear(c.releaseYear);
  EXPECT_EQ(buildCase(c.name), expectedMessage(c.name)) << c.name;
  expectCase(c.name);
  invlink::setInvReleaseYear(0);
  if (has(c.name, "JOB")) {
    const metaObjectC shown = parseTree(jobShown(canon(journal().getThis())));
    EXPECT_TRUE(sameTree(shown.getThis(), fixture().part(c.name, "JOB")));
  }
  // The flag has its old value again, and nothing is left under "%temp%".
  const _variant_t silent = ids::getProperty(app_.get(), ids::application::silentOperation);
  EXPECT_EQ(silent.vt == VT_BOOL && silent.boolVal != VARIANT_FALSE, c.silentBefore);
  EXPECT_TRUE(std::filesystem::is_empty(temp_));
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
