// The assembly constraints of an assembly built through the 3D build driver, with the stand-in and
// the simulated host in process (matesbuild.psx): the driver's own commands build the members'
// parts (their connection points made into work features) and the assembly, whose MATES the
// constraints command handles; the stand-in's placement rules move occurrences as constraints
// would. The constraint calls (journaled while the command runs), the saved assembly's constraints
// and occurrences and the constraint lines logged are compared with the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QuilMetaApi/metaStoreOps.h"
#include "cadWinTestSupport.h"
#include "invBuildTestSupport.h"
#include "inventor/build3d.h"
#include "inventor/build3dmates.h"

namespace {

using namespace invtoolstest;
namespace own = invcomtools::mates;

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "matesbuild.psx");
  return f;
}

// The driver's MATES command with the stand-in's journal on while it runs.
class journaledMatesC : public metaComC {
 public:
  journaledMatesC() : metaComC(mzComStringC("MATES")) {}
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override {
    struct offOnLeaveS {
      ~offOnLeaveS() { invtest::invControl().setJournalOn(0); }
    } offOnLeave;
    invtest::invControl().setJournalOn(1);
    real_.execute(reader, content, data);
  }

 private:
  meta3dComMatesC real_;
};

// A placement rule: after the call-th constraint of the kind, occurrence k moved along x.
struct motionS {
  const char* kind;
  int32_t call;
  int32_t occurrence;
  double shift;
};

struct buildCaseS {
  const char* name;  // the case of matesbuild.psx: its MATES and what it expects
  std::vector<motionS> motions;
  const char* failingClass = nullptr;  // the first calls of this member fail
  const char* failingMember = nullptr;
  int32_t failures = 0;
  const char* errorText = "";         // of a build that fails
  bool everyCall = false;             // every call journaled, not only the watched classes'
  const char* bareProxies = nullptr;  // a proxy class whose proxies answer no interface of their own
};

void PrintTo(const buildCaseS& c, std::ostream* out) { *out << c.name; }

const buildCaseS buildCases[] = {
    {"NO_MATES", {}},
    // Without groups the command only reads the document: every call it makes journaled.
    {"NO_GROUPS", {}, nullptr, nullptr, 0, "", true},
    // SWIVEL only: the type logged, occurrence 3 left ungrounded, nothing added.
    {"TYPE0", {}},
    {"NAMES_MADE_SAFE", {}},
    {"TYPE1_OPPOSED", {}},
    {"TYPE1_ALIGNED", {}},
    {"TYPE3_ALIGNED", {}},
    {"TYPE3_OPPOSED", {}},
    {"TYPE5", {}},
    {"TYPE7", {}},
    {"TYPE17", {}},
    {"MAXVAL_ONLY", {}},
    {"LIMITS", {}},
    // The first member grounded: moved by its constraint, it is not compared and stays.
    {"FIRST_GROUNDED", {{"flush", 1, 1, 0.0002}}},
    // Occurrence 2, ungrounded by the first group, moved by the second group's flush.
    {"FIRST_MOVED", {{"flush", 2, 2, 0.0002}}},
    {"FIRST_MOVED_LITTLE", {{"flush", 2, 2, 0.0001}}},
    // The flush before the angle moved the second member: the angle turned by pi.
    {"ANGLE_AFTER_MOVE", {{"flush", 1, 3, 0.5}}},
    {"MISSING_YZ", {}},
    // The axis proxies answer no axis proxy interface: none, as if the axes were missing.
    {"BARE_AXIS_PROXIES", {}, nullptr, nullptr, 0, "", false, "WorkAxisProxy"},
    {"TWO_REFUSED", {}, "AssemblyConstraints", "AddFlush", 2},
    // A proxy refused before the constraints: the command and the build are left.
    {"EARLY_FAILURE",
     {},
     "ComponentOccurrence",
     "CreateGeometryProxy",
     1,
     "Beim Erzeugen ist ein Fehler aufgetreten."},
};

class matesBuildTest : public invBuildTest, public ::testing::WithParamInterface<buildCaseS> {
 protected:
  metaObjectC parsed(const std::string& text) const {
    metaTreePtrT root = nullptr;
    EXPECT_EQ(store().parseString(text, &root), 0u) << text;
    return metaObjectC(root, true);
  }
  // TOP's assembly with the case's MATES as its last element.
  metaObjectC inputOf(const char* name) const {
    std::string text = canon(fixture().part("TOP", "IN"));
    const metaTreePtrT mates = childNamed(fixture().caseNode(name), "MATES");
    if (mates) text.insert(text.rfind(')'), " " + canon(metaops::firstChild(mates)) + " ");
    return parsed(placed(text));
  }

  // Part c in the pool: connection point CP3's work features without the plane CP3_YZ.
  void savePartWithoutYZ() const {
    const dispPtrT part = newDocument(ids::document::partType);
    const dispPtrT definition = definitionOf(part.get());
    const auto named = [](const dispPtrT& feature, const char* text) {
      ids::putProperty(feature.get(), own::workName, _variant_t(text));
    };
    const _variant_t origin(point(0, 0, 0).get());
    const _variant_t x(vector(1, 0, 0).get()), y(vector(0, 1, 0).get()), z(vector(0, 0, 1).get());
    const dispPtrT planes = child(definition.get(), own::workPlanes);
    named(method(planes.get(), 90110, {origin, x, y, ids::vbool(false)}), "CP3_XY");
    named(method(planes.get(), 90110, {origin, z, x, ids::vbool(false)}), "CP3_ZX");
    const dispPtrT axes = child(definition.get(), own::workAxes);
    for (const auto& [direction, name] :
         {std::pair{&x, "CP3_X"}, std::pair{&y, "CP3_Y"}, std::pair{&z, "CP3_Z"}})
      named(method(axes.get(), 90111, {origin, *direction, ids::vbool(false)}), name);
    named(method(child(definition.get(), own::workPoints).get(), 90112, {origin, ids::vbool(false)}),
          "CP3_Center");
    (void)ids::callById(part.get(), ids::document::saveAs, DISPATCH_METHOD,
                        {_variant_t(at("pool/c.ipt").c_str()), ids::vbool(false)});
    (void)ids::callById(part.get(), ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
  }

  static invCommandTableT commands() {
    invCommandTableT table = invCommands();
    table[11].make = [] { return static_cast<metaComC*>(new journaledMatesC()); };
    return table;
  }

  // The lines the constraints command logged: from its first group's line on, the lookups' and the
  // builder's own left out.
  static std::vector<std::string> constraintLines(const std::vector<std::string>& lines) {
    static const char* const own[] = {
        "Assembly constraint ", "actual <matePairType> : ", "setting constraint: ", "set MAXVAL to: ",
        "set MINVAL to: ",      "Error: Not all proxies",   "Com_Error while "};
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
      const bool mine =
          std::any_of(std::begin(own), std::end(own),
                      [&](const char* prefix) { return line.rfind(prefix, 0) == 0; }) ||
          line.find(" constraints failed. Some Parts may be not positioned correctly.") != std::string::npos;
      if (mine) kept.push_back(line);
    }
    return kept;
  }
};

TEST_P(matesBuildTest, ConstrainsTheBuiltAssembly) {
  const buildCaseS& c = GetParam();
  savePartWithoutYZ();
  startScript("", "", true);
  control().reset();
  control().setRoot(dir_.string().c_str());
  control().setJournalOn(0);
  if (!c.everyCall) {
    for (const char* cls : {"AssemblyConstraints", "AssemblyConstraint", "Parameter"})
      control().addJournalFilter(cls, nullptr);
    control().addJournalFilter("ComponentOccurrence", "Grounded");
    control().addJournalFilter("ComponentOccurrence", "Transformation");
  }
  for (const motionS& motion : c.motions) {
    const double cells[16] = {1, 0, 0, motion.shift, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(control().addMotion(motion.kind, motion.call, motion.occurrence, cells), 0);
  }
  if (c.bareProxies) control().makeProxiesBare(c.bareProxies);
  for (int32_t call = 1; call <= c.failures; ++call)
    control().addRule(c.failingClass, c.failingMember, call, static_cast<int32_t>(E_FAIL));

  const metaObjectC document = inputOf(c.name);
  creation3dS context = createForLocal();
  bool built = false;
  std::vector<std::string> lines, traces;
  {
    const logCaptureC log(true);
    built = build3d(document.getThis(), context, commands());
    lines = log.messages();
    traces = log.traces();
  }
  EXPECT_EQ(built, std::string(c.errorText).empty());
  EXPECT_EQ(context.errorText.toStdString(), c.errorText);

  const metaTreePtrT expected = fixture().caseNode(c.name);
  EXPECT_EQ(constraintLines(lines), textsOf(childNamed(expected, "LOG")));
  std::vector<std::string> putBack;
  for (const std::string& entry : traces)
    if (entry.find(": transformation changed after setting constraint !") != std::string::npos)
      putBack.push_back(entry.substr(entry.find(' ') + 1));
  EXPECT_EQ(putBack, textsOf(childNamed(expected, "PUT_BACK")));
  EXPECT_TRUE(sameTree(journal().getThis(), fixture().part(c.name, "JOURNAL")));
  if (!built) {
    EXPECT_FALSE(std::filesystem::exists(dir_ / "pool" / "top.iam"));
    return;
  }
  const metaObjectC saved = shown(readTree(dir_ / "pool" / "top.iam").getThis());
  EXPECT_TRUE(sameTree(childNamed(saved.getThis(), "OCCURRENCES"), fixture().part(c.name, "OCCURRENCES")));
  const metaTreePtrT made = childNamed(saved.getThis(), "CONSTRAINTS");
  if (childNamed(expected, "CONSTRAINTS")) {
    EXPECT_TRUE(sameTree(made, fixture().part(c.name, "CONSTRAINTS")));
  } else {
    EXPECT_EQ(made, nullptr) << (made ? canon(made) : "");
  }
}

INSTANTIATE_TEST_SUITE_P(cases, matesBuildTest, ::testing::ValuesIn(buildCases),
                         [](const ::testing::TestParamInfo<buildCaseS>& info) { return info.param.name; });

}  // namespace
