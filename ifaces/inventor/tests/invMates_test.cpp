// The assembly constraints' lookups and constraint makers against stand-in assemblies: parts "a"
// and "b" carrying the work features of connection points "CP1" and "CP2", a sub-assembly "s"
// holding b and a, and a top assembly a, a, a, a, s, b. The constraints made are read back from
// the saved assembly and compared with the cases of mates.psx; the log lines with its LOG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cadWinTestSupport.h"
#include "invToolsTestSupport.h"
#include "inventor/build3dassembly.h"
#include "inventor/build3dmates.h"
#include "inventor/invRelease.h"
#include "inventor/invtools.h"

namespace {

using namespace invtoolstest;
namespace own = invcomtools::mates;
constexpr double pi = 3.141592653589793;

// The static is built on the first call and kept for the rest of the run, so the tests share one
// read of mates.psx. Callers get a const reference and must not keep state in it.
const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "mates.psx");
  return f;
}

// The files are rebuilt for each test, and the top assembly stays open in top_. Its positions
// count from 1: occurrences 1 to 4 are part a, 5 is the sub-assembly s and 6 is part b. The case
// tables rely on these numbers, so a change to the list in SetUp shifts the expected values too.
class invMatesTest : public invToolsTest {
 protected:
  void SetUp() override {
    invToolsTest::SetUp();
    control().setRoot(dir_.string().c_str());
    // The order is fixed: occurrences are added by file name, so the parts must be on disk before
    // the sub-assembly uses them, and s.iam before the top assembly does. The extra plane in b
    // moves CP2_XY one position further back than CP1_XY has in a, so a lookup by fixed position
    // would not work for both parts.
    savePart("a.ipt", "CP1", 0);
    savePart("b.ipt", "CP2", 1);
    const dispPtrT sub = newDocument(ids::document::assemblyType);
    // b comes before a here, the reverse of their order in the top assembly. That makes 1@5 and
    // 2@5 tell whether the inner number is really counted inside the sub-assembly.
    addOccurrences(sub.get(), {"b.ipt", "a.ipt"});
    saveAndClose(sub.get(), "s.iam");
    top_ = newDocument(ids::document::assemblyType);
    addOccurrences(top_.get(), {"a.ipt", "a.ipt", "a.ipt", "a.ipt", "s.iam", "b.ipt"});
    occurrences_ = child(definitionOf(top_.get()).get(), ids::definition::occurrences);
    constraints_ = child(definitionOf(top_.get()).get(), own::constraints);
    control().reset();
    // The release year lives outside the fixture object and would carry over from one test to the
    // next. It is therefore put back to 0 both here and in TearDown.
    invlink::setInvReleaseYear(0);
  }
  void TearDown() override {
    invlink::setInvReleaseYear(0);
    (void)control().setVersion(2012);
    // The collections are released before the document they came from, and all three before the
    // base class tears down what it set up.
    constraints_.reset();
    occurrences_.reset();
    top_.reset();
    invToolsTest::TearDown();
  }

  // A part whose connection point name carries the seven work features; the first "_XY" plane
  // twice (the second lifted by 5) and, after them, its name in lower case; the extra plane
  // "extra_XY" before them when extra is set.
  void savePart(const std::string& file, const std::string& name, int extra) {
    const dispPtrT part = newDocument(ids::document::partType);
    const dispPtrT definition = definitionOf(part.get());
    const dispPtrT planes = child(definition.get(), own::workPlanes);
    const dispPtrT axes = child(definition.get(), own::workAxes);
    const dispPtrT points = child(definition.get(), own::workPoints);
    // Names a feature through its property after creation, since the creating calls below take
    // only geometry and a flag. Each of those calls returns the new feature, which is passed
    // straight in here.
    const auto named = [](const dispPtrT& feature, const std::string& text) {
      ids::putProperty(feature.get(), own::workName, _variant_t(text.c_str()));
    };
    const _variant_t origin(point(0, 0, 0).get()), lifted(point(0, 0, 5).get());
    const _variant_t x(vector(1, 0, 0).get()), y(vector(0, 1, 0).get()), z(vector(0, 0, 1).get());
    // The plane passes through the point at and is spanned by the directions u and v. Their order
    // gives the normal: x, y yields +z and y, z yields +x. For _ZX it is z, x, which yields +y,
    // where x, z would turn the plane over.
    const auto plane = [&](const _variant_t& at, const _variant_t& u, const _variant_t& v,
                           const std::string& text) {
      named(method(planes.get(), 90110, {at, u, v, ids::vbool(false)}), text);
    };
    if (extra) plane(origin, x, y, "extra_XY");
    plane(origin, x, y, name + "_XY");
    plane(lifted, x, y, name + "_XY");
    plane(origin, y, z, name + "_YZ");
    plane(origin, z, x, name + "_ZX");
    // The lower-case names are written out for the two parts in use: a name other than CP1 gets
    // cp2_xy. A third connection point name would need its own text here.
    plane(origin, x, y, name == "CP1" ? "cp1_xy" : "cp2_xy");
    // The pairs hold the addresses of the direction variants, so the variants are not copied into
    // the list. They must stay alive for the loop, which they do as locals of this method.
    for (const auto& [direction, suffix] : {std::pair{&x, "_X"}, std::pair{&y, "_Y"}, std::pair{&z, "_Z"}})
      named(method(axes.get(), 90111, {origin, *direction, ids::vbool(false)}), name + suffix);
    named(method(points.get(), 90112, {origin, ids::vbool(false)}), name + "_Center");
    saveAndClose(part.get(), file);
  }
  // The path is built with at(), as in addOccurrences, so a document saved here under a bare file
  // name is found again there under the same one. The document is closed afterwards, and callers
  // must not use their pointer for further calls on it.
  void saveAndClose(IDispatch* document, const std::string& file) const {
    (void)ids::callById(document, ids::document::saveAs, DISPATCH_METHOD,
                        {_variant_t(at(file).c_str()), ids::vbool(false)});
    (void)ids::callById(document, ids::document::close, DISPATCH_METHOD, {ids::vbool(true)});
  }
  // Adds the files in the order given, and this order is what fixes their positions. Every
  // occurrence gets a fresh identity matrix, so parts start at the origin, unturned, and any later
  // displacement comes from a constraint.
  void addOccurrences(IDispatch* assembly, const std::vector<std::string>& files) const {
    const dispPtrT occurrences = child(definitionOf(assembly).get(), ids::definition::occurrences);
    for (const std::string& file : files) {
      const dispPtrT identity = method(geometry_.get(), ids::transientGeometry::createMatrix);
      (void)method(occurrences.get(), ids::assembly::addOccurrence,
                   {_variant_t(at(file).c_str()), _variant_t(identity.get())});
    }
  }
  // Positions count from 1, as in the member paths of the mates.
  dispPtrT occurrence(int32_t position) const { return item(occurrences_.get(), position); }
  static std::string nameOf(IDispatch* object, DISPID id) {
    return QuilCadWin::text(ids::getText(object, id)).toStdString();
  }
  // The constraints of the saved top assembly against the case's CONSTRAINTS; none without it.
  ::testing::AssertionResult constraintsAre(const char* name) const {
    // Each call saves the open top assembly to top.iam and reads that file back, so the comparison
    // covers what was stored, not what the maker returned. The nodes compared belong to read and
    // are valid while it is in scope.
    const metaObjectC read = saved(top_.get(), "top.iam");
    const metaTreePtrT made = childNamed(read.getThis(), "CONSTRAINTS");
    // A case without a CONSTRAINTS node is an expectation of its own: the saved assembly must then
    // have no such node either, and anything found is shown in the failure text.
    if (!childNamed(fixture().caseNode(name), "CONSTRAINTS")) {
      if (!made) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << canon(made) << " made";
    }
    return sameTree(made, fixture().part(name, "CONSTRAINTS"));
  }
  // The lines logged against the case's LOG; with lookupsLeft the lookups' "Returning" lines and
  // the reader's own left out.
  static ::testing::AssertionResult loggedAre(const logCaptureC& log, const char* name,
                                              bool lookupsLeft = false) {
    std::vector<std::string> lines = log.messages();
    if (lookupsLeft)
      lines.erase(std::remove_if(lines.begin(), lines.end(),
                                 [](const std::string& line) {
                                   // rfind with start position 0 can match at the very beginning
                                   // alone, which makes it a test for a prefix. Lines that merely
                                   // contain these words further on are kept.
                                   return line.rfind("Returning ", 0) == 0 || line.rfind("ExeNode ", 0) == 0;
                                 }),
                  lines.end());
    const std::vector<std::string> wanted = textsOf(childNamed(fixture().caseNode(name), "LOG"));
    // Order and number of the lines count as well as their text, so a message logged twice or too
    // early fails the case.
    if (lines == wanted) return ::testing::AssertionSuccess();
    std::string shown;
    for (const std::string& line : lines) shown += "\n  " + line;
    return ::testing::AssertionFailure() << "logged:" << shown;
  }

  dispPtrT top_;
  dispPtrT occurrences_;
  dispPtrT constraints_;
};

// ---- the occurrence of a member path ----

struct pathCaseS {
  // The innermost position comes first and the top-level one last, so the path is walked from
  // right to left: 2@5 goes to top-level occurrence 5, then to the second occurrence inside it.
  const char* path;
  bool empty;  // looked up in an assembly without occurrences
  bool found;
  // This is the leading number of the path, expected even when the lookup fails: 3@5 finds nothing
  // in a sub-assembly of two, yet last is 3.
  int32_t last;
  const char* occurrence;  // the name of the occurrence found
};

// Occurrence names are unique within one assembly only, which is why 1@5 and 6 both expect b:1.
// The failing rows cover a position past the end, zero, a sub-position past the end, a step into a
// part and an empty assembly.
const pathCaseS pathCases[] = {
    {"2@5", false, true, 2, "a:1"},  // top-level 5 (the sub-assembly), then its second
    {"1@5", false, true, 1, "b:1"},  //
    {"3", false, true, 3, "a:3"},    //
    {"6", false, true, 6, "b:1"},    //
    {"7", false, false, 7, ""},      // six top-level occurrences
    {"0", false, false, 0, ""},      //
    {"3@5", false, false, 3, ""},    // the sub-assembly holds two
    {"1@1", false, false, 1, ""},    // a part has no sub-occurrences
    {"1", true, false, 1, ""},       // no occurrences at all
};

TEST_F(invMatesTest, OccurrenceByPathWalksFromTheTopLevelInwards) {
  const dispPtrT none = newDocument(ids::document::assemblyType);
  const dispPtrT noOccurrences = child(definitionOf(none.get()).get(), ids::definition::occurrences);
  for (const pathCaseS& c : pathCases) {
    SCOPED_TRACE(c.path);
    memberPath path{mzComStringC(c.path)};
    dispPtrT found;
    // Starts at -1, a value no case expects, so a lookup that leaves it unset is noticed.
    int32_t last = -1;
    EXPECT_EQ(
        invmates::getOccurrenceByPath(path, (c.empty ? noOccurrences : occurrences_).get(), found, last),
        c.found);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(static_cast<bool>(found), c.found);
    if (found) {
      EXPECT_EQ(nameOf(found.get(), own::occurrenceName), c.occurrence);
    }
  }
}

// ---- the kind of a mate group ----

struct typeCaseS {
  // The elements inside MATES, parsed for each case. SWIVEL sets neither the kind nor a position,
  // but it does take up a place in the counting.
  const char* group;
  int32_t type;      // 2011 and 2012
  int32_t type2009;  // without limit flags
  // Positions count from 0 over all elements of the group, whatever their kind: behind a SWIVEL,
  // TRANSZ is at 1.
  int32_t transZ;    // positions; -1 unchanged
  int32_t rotateZ;
};

// With both elements the kind is 9 + 4t + r, where t and r are 0 for FREEVAL, 1 for FREEVAL with a
// limit, 2 for VALUE and 3 for VALUE with a limit. TRANSZ with VALUE and MAXVAL and ROTATEZ with
// plain VALUE give 9 + 12 + 2 = 23. Without limit flags t falls from 3 to 2, giving 19. TRANSZ
// alone counts from 1 and ROTATEZ alone from 5 in the same order. One of MINVAL and MAXVAL is
// enough to count as limited.
const typeCaseS typeCases[] = {
    {"", 0, 0, -1, -1},
    {"SWIVEL( VALUE(1.0) )", 0, 0, -1, -1},
    {"TRANSZ( FREEVAL(1.0) )", 1, 1, 0, -1},
    {"TRANSZ( FREEVAL(1.0) MAXVAL(2.0) )", 2, 1, 0, -1},
    {"SWIVEL( VALUE(1.0) ) TRANSZ( VALUE(1.0) )", 3, 3, 1, -1},
    {"TRANSZ( VALUE(1.0) MINVAL(0.5) )", 4, 3, 0, -1},
    {"ROTATEZ( FREEVAL(10.0) )", 5, 5, -1, 0},
    {"ROTATEZ( FREEVAL(10.0) MINVAL(0.0) MAXVAL(90.0) )", 6, 5, -1, 0},
    {"ROTATEZ( VALUE(10.0) )", 7, 7, -1, 0},
    {"ROTATEZ( VALUE(10.0) MAXVAL(90.0) )", 8, 7, -1, 0},
    {"TRANSZ( FREEVAL(1.0) ) ROTATEZ( FREEVAL(10.0) )", 9, 9, 0, 1},
    {"ROTATEZ( FREEVAL(10.0) MAXVAL(90.0) ) TRANSZ( FREEVAL(1.0) )", 10, 9, 1, 0},
    {"TRANSZ( FREEVAL(1.0) ) ROTATEZ( VALUE(10.0) )", 11, 11, 0, 1},
    {"TRANSZ( FREEVAL(1.0) ) ROTATEZ( VALUE(10.0) MINVAL(0.0) )", 12, 11, 0, 1},
    {"TRANSZ( FREEVAL(1.0) MAXVAL(2.0) ) ROTATEZ( FREEVAL(10.0) )", 13, 9, 0, 1},
    {"TRANSZ( FREEVAL(1.0) MINVAL(0.0) ) ROTATEZ( FREEVAL(10.0) MINVAL(0.0) )", 14, 9, 0, 1},
    {"TRANSZ( FREEVAL(1.0) MAXVAL(2.0) ) ROTATEZ( VALUE(10.0) )", 15, 11, 0, 1},
    {"TRANSZ( FREEVAL(1.0) MAXVAL(2.0) ) ROTATEZ( VALUE(10.0) MAXVAL(90.0) )", 16, 11, 0, 1},
    {"TRANSZ( VALUE(1.0) ) ROTATEZ( FREEVAL(10.0) )", 17, 17, 0, 1},
    {"TRANSZ( VALUE(1.0) ) ROTATEZ( FREEVAL(10.0) MINVAL(0.0) )", 18, 17, 0, 1},
    {"TRANSZ( VALUE(1.0) ) ROTATEZ( VALUE(10.0) )", 19, 19, 0, 1},
    {"TRANSZ( VALUE(1.0) ) ROTATEZ( VALUE(10.0) MINVAL(0.0) MAXVAL(90.0) )", 20, 19, 0, 1},
    {"TRANSZ( VALUE(1.0) MAXVAL(2.0) ) ROTATEZ( FREEVAL(10.0) )", 21, 17, 0, 1},
    {"TRANSZ( VALUE(1.0) MINVAL(0.0) ) ROTATEZ( FREEVAL(10.0) MAXVAL(90.0) )", 22, 17, 0, 1},
    {"TRANSZ( VALUE(1.0) MINVAL(0.0) MAXVAL(2.0) ) ROTATEZ( VALUE(10.0) )", 23, 19, 0, 1},
    {"TRANSZ( VALUE(1.0) MAXVAL(2.0) ) ROTATEZ( VALUE(10.0) MAXVAL(90.0) )", 24, 19, 0, 1},
    // A later element of a kind replaces the earlier one's flags and position.
    {"TRANSZ( VALUE(1.0) MAXVAL(2.0) ) ROTATEZ( VALUE(10.0) ) TRANSZ( FREEVAL(1.0) )", 11, 11, 2, 1},
    {"ROTATEZ( FREEVAL(10.0) ) ROTATEZ( VALUE(10.0) MAXVAL(90.0) )", 8, 7, -1, 1},
};

TEST(invMatesTypeTest, GroupKindFollowsItsTranslationAndRotation) {
  // The years lie on both sides of the change between 2010 and 2011. They are not in ascending
  // order, so the result has to follow the year set last.
  for (const int32_t year : {2012, 2011, 2009, 2010}) {
    invlink::setInvReleaseYear(year);
    for (const typeCaseS& c : typeCases) {
      SCOPED_TRACE(std::to_string(year) + ": " + c.group);
      metaTreePtrT root = nullptr;
      ASSERT_EQ(store().parseString(std::string("MATES( ") + c.group + " )", &root), 0u);
      // The tree is held here and declared before the group, whose elements are made from its
      // nodes. Locals go in reverse order, so the group is gone before the tree.
      const metaObjectC mates(root, true);
      mateList group;
      for (metaTreePtrT node = metaops::firstChild(root); node; node = metaops::nextSibling(node))
        ASSERT_TRUE(group.add(m3dMateC(node, false)));
      // The lookup writes a position only for an element it finds, so -1 must survive where the
      // group has no such element.
      int32_t transZ = -1, rotateZ = -1;
      EXPECT_EQ(invmates::getConstraintType(group, transZ, rotateZ), year >= 2011 ? c.type : c.type2009);
      EXPECT_EQ(transZ, c.transZ);
      EXPECT_EQ(rotateZ, c.rotateZ);
    }
  }
  // This suite does not use the fixture class and so has no TearDown to put the year back.
  invlink::setInvReleaseYear(0);
}

// ---- work features by name and their proxies ----

enum kindE { plane, axis, point };

// Picks the lookup for the kind, so one table can drive all three. It takes the part's document,
// while proxyByName takes an occurrence.
dispPtrT byName(kindE kind, IDispatch* document, const mzComStringC& name) {
  switch (kind) {
    case plane:
      return invmates::getPlaneByName(document, name);
    case axis:
      return invmates::getAxisByName(document, name);
    default:
      return invmates::getPointByName(document, name);
  }
}
// The same choice for proxies. The argument must be an occurrence, because a proxy stands for a
// feature as seen through one placement of its part.
dispPtrT proxyByName(kindE kind, IDispatch* occurrence, const mzComStringC& name) {
  switch (kind) {
    case plane:
      return invmates::getPlaneProxyByName(occurrence, name);
    case axis:
      return invmates::getAxisProxyByName(occurrence, name);
    default:
      return invmates::getPointProxyByName(occurrence, name);
  }
}

struct nameCaseS {
  kindE kind;
  const char* name;
  // The number includes the origin planes that a new part already has. Zero also means that no
  // line may be logged.
  int32_t position;  // in the part's collection; 0 none
  const char* logged;
};

// Part a: the three origin planes, then CP1_XY twice, CP1_YZ, CP1_ZX, cp1_xy; the axes CP1_X,
// CP1_Y, CP1_Z; the point CP1_Center.
const nameCaseS nameCases[] = {
    {plane, "CP1_XY", 4, "Returning plane: CP1_XY !"},  // the lower of two
    {plane, "CP1_YZ", 6, "Returning plane: CP1_YZ !"},
    {plane, "cp1_xy", 8, "Returning plane: cp1_xy !"},
    {plane, "Cp1_XY", 0, ""},  // letter case counts
    {plane, "CP1_XY ", 0, ""},
    {plane, "CP2_XY", 0, ""},
    {axis, "CP1_Z", 3, "Returning axis: CP1_Z !"},
    {axis, "CP1_X", 1, "Returning axis: CP1_X !"},
    {axis, "CP1_XY", 0, ""},
    {point, "CP1_Center", 1, "Returning point: CP1_Center !"},
    {point, "CP1_center", 0, ""},
};

TEST_F(invMatesTest, WorkFeaturesAreFoundByTheirExactNameFromTheFirstPosition) {
  const dispPtrT definition = child(occurrence(1).get(), ids::occurrence::definition);
  const dispPtrT document = child(definition.get(), ids::definition::document);
  // Indexed by kindE, so the order must stay plane, axis, point.
  const DISPID collections[] = {own::workPlanes, own::workAxes, own::workPoints};
  for (const nameCaseS& c : nameCases) {
    SCOPED_TRACE(c.name);
    const logCaptureC log;
    const dispPtrT found = byName(c.kind, document.get(), mzComStringC(c.name));
    // An assertion, not an expectation: the lines below take the case's position to be valid once
    // something was found.
    ASSERT_EQ(static_cast<bool>(found), c.position != 0);
    if (found) {
      const dispPtrT expected = item(child(definition.get(), collections[c.kind]).get(), c.position);
      // The objects themselves are compared, since names would not do: CP1_XY stands at positions
      // 4 and 5, and the first must be returned.
      EXPECT_EQ(found.get(), expected.get());
    }
    EXPECT_EQ(log.messages(), c.position ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
  }
}

struct proxyCaseS {
  kindE kind;
  const char* path;
  const char* name;
  bool found;
  // The feature is logged before its proxy, so success leaves two lines. A name the part lacks
  // leaves none, as the search ends before a proxy is asked for.
  std::vector<std::string> logged;
};

const proxyCaseS proxyCases[] = {
    {plane, "2", "CP1_XY", true, {"Returning plane: CP1_XY !", "Returning plane proxy: CP1_XY !"}},
    {axis, "6", "CP2_Z", true, {"Returning axis: CP2_Z !", "Returning axis proxy: CP2_Z !"}},
    {point,
     "2@5",
     "CP1_Center",
     true,
     {"Returning point: CP1_Center !", "Returning point proxy: CP1_Center !"}},
    {plane, "1@5", "CP2_YZ", true, {"Returning plane: CP2_YZ !", "Returning plane proxy: CP2_YZ !"}},
    {plane, "1", "CP2_XY", false, {}},  // part a has no CP2
    {axis, "6", "CP2_z", false, {}},
};

TEST_F(invMatesTest, ProxiesStandForTheOccurrencesWorkFeatures) {
  for (const proxyCaseS& c : proxyCases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.name);
    memberPath path{mzComStringC(c.path)};
    dispPtrT occurrence;
    int32_t last = 0;
    ASSERT_TRUE(invmates::getOccurrenceByPath(path, occurrences_.get(), occurrence, last));
    // Capturing starts after the path lookup, so the expected lines are those of the proxy lookup
    // alone.
    const logCaptureC log;
    const dispPtrT proxy = proxyByName(c.kind, occurrence.get(), mzComStringC(c.name));
    EXPECT_EQ(static_cast<bool>(proxy), c.found);
    if (proxy) {
      EXPECT_EQ(nameOf(proxy.get(), own::proxyName), c.name);
      // A proxy has its feature's name, so the name does not show which placement it belongs to.
      // The occurrence holding it is checked for that.
      const dispPtrT holder = child(proxy.get(), own::containingOccurrence);
      EXPECT_EQ(nameOf(holder.get(), own::occurrenceName), nameOf(occurrence.get(), own::occurrenceName));
    }
    EXPECT_EQ(log.messages(), c.logged);
  }
}

// A failing proxy call reaches the caller.
TEST_F(invMatesTest, AFailingProxyCallReachesTheCaller) {
  // The number is the call that fails, counted from 1. The plane itself is still found, and the
  // error arises when its proxy is created.
  control().addRule("ComponentOccurrence", "CreateGeometryProxy", 1, E_FAIL);
  EXPECT_THROW(invmates::getPlaneProxyByName(occurrence(1).get(), mzComStringC("CP1_XY")), _com_error);
}

// A proxy that does not answer its kind's interface is none: the entity is found, the proxy is
// not logged.
TEST_F(invMatesTest, AProxyWithoutItsKindsInterfaceIsNone) {
  const struct {
    kindE kind;
    const char* proxyClass;
    const char* name;
    const char* logged;
  } cases[] = {{kindE::plane, "WorkPlaneProxy", "CP1_XY", "Returning plane: CP1_XY !"},
               {kindE::axis, "WorkAxisProxy", "CP1_Z", "Returning axis: CP1_Z !"},
               {kindE::point, "WorkPointProxy", "CP1_Center", "Returning point: CP1_Center !"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous case's setting, so that one proxy class at a time lacks its interface.
    control().reset();
    control().makeProxiesBare(c.proxyClass);
    const logCaptureC log;
    // The missing interface gives an empty pointer and no exception, unlike a failing call. The
    // single log line shows that the feature had been found by then.
    EXPECT_FALSE(proxyByName(c.kind, occurrence(3).get(), mzComStringC(c.name)));
    EXPECT_EQ(log.messages(), std::vector<std::string>{c.logged});
  }
}

// ---- the constraint makers ----

// The release both the link and the stand-in play.
void playRelease(int32_t year) {
  invlink::setInvReleaseYear(year);
  ASSERT_EQ(invtest::invControl().setVersion(year), 0);
}

struct transCaseS {
  const char* name;
  // 1 asks for a mate and 2 for a flush. With another value no constraint is made and the result
  // is empty.
  int32_t type;
  int32_t unit;
  double distance;
  bool limits;
  double minVal, maxVal;
  int32_t year;
};

// 2.54 and 5.08 are one and two inches in centimetres, so the inch cases come out as whole
// numbers. LIMITS_2009 repeats the arguments of LIMITS_MM and differs in the release alone.
// NO_TYPE asks for limits as well, to show that they do not lead to a constraint without a type.
const transCaseS transCases[] = {
    {"MATE_MM", 1, 11269, 1.5, false, 0, 0, 2012},
    {"FLUSH_INCH", 2, 11272, 2.54, false, 0, 0, 2012},
    {"MATE_OTHER_UNIT", 1, 11268, 1.5, false, 0, 0, 2012},
    {"LIMITS_MM", 1, 11269, 1.5, true, 0.1, 0.5, 2012},
    {"LIMITS_INCH", 2, 11272, 2.54, true, 2.54, 5.08, 2011},
    {"LIMITS_2009", 1, 11269, 1.5, true, 0.1, 0.5, 2009},
    {"NO_TYPE", 0, 11269, 1.5, true, 0.1, 0.5, 2012},
    {"OTHER_TYPE", 3, 11269, 1.5, false, 0, 0, 2012},
};

TEST_F(invMatesTest, DistanceConstraintsInTheDocumentsLengthUnit) {
  for (const transCaseS& c : transCases) {
    SCOPED_TRACE(c.name);
    // Removes the constraints of the previous case. The count is read once and item 1 is deleted
    // that many times, because the rest move up after each deletion; counting positions upwards
    // would skip some.
    for (int32_t k = ids::collection::countOf(constraints_.get()); k > 0; --k)
      (void)method(item(constraints_.get(), 1).get(), own::deleteConstraint);
    playRelease(c.year);
    // The proxies are fetched before the journal is cleared, so their calls are not part of what
    // is compared.
    const dispPtrT first = invmates::getPlaneProxyByName(occurrence(2).get(), mzComStringC("CP1_XY"));
    const dispPtrT second = invmates::getPlaneProxyByName(occurrence(6).get(), mzComStringC("CP2_XY"));
    control().reset();
    control().addJournalFilter("AssemblyConstraints", "");
    // The release is set a second time so that the maker runs under the case's year whatever the
    // reset has done to it.
    playRelease(c.year);
    dispPtrT made;
    {
      const logCaptureC log;
      // The two texts need not lead to the proxies: the second says @3 while its proxy belongs to
      // occurrence 6. Other tests pass plain words here.
      made = invmates::addTransConst(constraints_.get(), c.distance, first.get(), second.get(),
                                     mzComStringC("CP1_XY@2"), mzComStringC("CP2_XY@3"), c.type, c.unit,
                                     c.limits, c.minVal, c.maxVal);
      EXPECT_TRUE(loggedAre(log, c.name));
    }
    EXPECT_EQ(static_cast<bool>(made), c.type == 1 || c.type == 2);
    // The journal is compared before the assembly is saved and read back, as the reading makes
    // calls of its own.
    EXPECT_TRUE(journalIs(fixture(), c.name));
    // Set back before the file is read, so that the reader does not work under the case's release.
    invlink::setInvReleaseYear(0);
    EXPECT_TRUE(constraintsAre(c.name));
  }
}

struct angleCaseS {
  const char* name;
  double angle;  // degrees
  bool moves;    // the constraint moves the occurrence
  bool limits;
  int32_t year;
  double value;  // the angle parameter afterwards, radians
};

// A moved occurrence turns the angle by half a circle: pi is added up to and including pi and
// subtracted above it. 4 radians become 4 - pi, about 0.858; 1 becomes 1 + pi, about 4.142;
// exactly pi becomes 2 pi. Without a movement 30 degrees stay pi / 6. The cases at 4 and 1 radians
// are written as degrees, since that is what the maker takes.
const angleCaseS angleCases[] = {
    {"ANGLE_STILL", 30, false, false, 2012, pi / 6},
    {"ANGLE_PI", 180, true, false, 2012, 2 * pi},
    {"ANGLE_FOUR", 4 * 180 / pi, true, false, 2012, 4 - pi},
    {"ANGLE_ONE", 180 / pi, true, false, 2012, 1 + pi},
    {"ANGLE_LIMITS", 30, false, true, 2012, pi / 6},
    {"ANGLE_2009", 180 / pi, true, true, 2009, 1 + pi},
};

TEST_F(invMatesTest, AngleConstraintsTurnWhenTheOccurrenceMoved) {
  for (const angleCaseS& c : angleCases) {
    SCOPED_TRACE(c.name);
    for (int32_t k = ids::collection::countOf(constraints_.get()); k > 0; --k)
      (void)method(item(constraints_.get(), 1).get(), own::deleteConstraint);
    control().reset();
    playRelease(c.year);
    const dispPtrT first = invmates::getPlaneProxyByName(occurrence(2).get(), mzComStringC("CP1_YZ"));
    const dispPtrT second = invmates::getPlaneProxyByName(occurrence(6).get(), mzComStringC("CP2_YZ"));
    const dispPtrT reference = invmates::getAxisProxyByName(occurrence(2).get(), mzComStringC("CP1_Z"));
    // The placement before the constraint is made. The maker gets it together with the occurrence
    // and can tell from the two whether the constraint moved it, so it must be read before the
    // call.
    matrixC4x4<double> before;
    invMatrixToMeta(before, child(occurrence(6).get(), ids::assembly::transformation).get());
    // Turned by 90 degrees about Z and shifted along x.
    const double turned[16] = {0, -1, 0, 0.5, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (c.moves) {
      ASSERT_EQ(control().addMotion("angle", 1, 6, turned), 0);
    }
    dispPtrT made;
    {
      const logCaptureC log;
      made = invmates::addAngleConst(constraints_.get(), c.angle, first.get(), second.get(), reference.get(),
                                     mzComStringC("CP1_YZ@2"), mzComStringC("CP2_YZ@3"), before,
                                     occurrence(6).get(), c.limits, 0, 90);
      EXPECT_TRUE(loggedAre(log, c.name));
    }
    // The parameter is read from the result next, so the test cannot go on without one.
    ASSERT_TRUE(made);
    const dispPtrT parameter = child(made.get(), own::angleParameter);
    EXPECT_NEAR(static_cast<double>(ids::getProperty(parameter.get(), own::parameterValue)), c.value, 1e-12);
    invlink::setInvReleaseYear(0);
    EXPECT_TRUE(constraintsAre(c.name));
    // The occurrence put back for the next case.
    dispPtrT back;
    // A moved part would otherwise be the starting placement of the next case, and its constraint
    // would then bring no further change.
    metaMatrixToInv(back, before, geometry_.get());
    ids::putProperty(occurrence(6).get(), ids::assembly::transformation, _variant_t(back.get()));
  }
}

// A constraint Inventor refuses: its failure reaches the caller.
TEST_F(invMatesTest, ARefusedConstraintReachesTheCaller) {
  const dispPtrT first = invmates::getPlaneProxyByName(occurrence(2).get(), mzComStringC("CP1_XY"));
  const dispPtrT second = invmates::getPlaneProxyByName(occurrence(6).get(), mzComStringC("CP2_XY"));
  // Each rule refuses the first call of its kind. Type 1 below leads to AddMate, so the two makers
  // fail independently within one test.
  control().addRule("AssemblyConstraints", "AddMate", 1, E_FAIL);
  control().addRule("AssemblyConstraints", "AddAngle", 1, E_FAIL);
  EXPECT_THROW(invmates::addTransConst(constraints_.get(), 1, first.get(), second.get(), mzComStringC("a"),
                                       mzComStringC("b"), 1, 11269, false, 0, 0),
               _com_error);
  matrixC4x4<double> before;
  invMatrixToMeta(before, child(occurrence(6).get(), ids::assembly::transformation).get());
  EXPECT_THROW(
      invmates::addAngleConst(constraints_.get(), 1, first.get(), second.get(), nullptr, mzComStringC("a"),
                              mzComStringC("b"), before, occurrence(6).get(), false, 0, 0),
      _com_error);
  // A refusal must leave no constraint behind.
  EXPECT_EQ(ids::collection::countOf(constraints_.get()), 0);
}

// ---- the handler through the reader ----

// The neutral twin of the top assembly: a, a, a, a, s (b, a), b; a's points CP1 and CP-1.A, b's CP2,
// every frame and placement the identity.
const char* const identity = "MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0)";

// b's CP2 turned over (its Z against a's) when opposed.
std::string neutralMember(const char* part, bool opposed = false) {
  // Half a turn about x: y and z change sign and x stays. With two signs changed it remains a
  // rotation and not a mirror image, and Z points the opposite way.
  const char* const turned = "MAT(1.0 0.0 0.0 0.0 0.0 -1.0 0.0 0.0 0.0 0.0 -1.0 0.0 0.0 0.0 0.0 1.0)";
  // Any name but "a" gets CP2. CP-1.A exists in this neutral text alone: the saved part a has no
  // work features of that name, so a mate on it is known to the handler but finds no planes or
  // axes.
  const std::string points =
      std::string(part) == "a"
          ? std::string("CONNPOINT( NAME(\"CP1\") ") + identity + " ) CONNPOINT( NAME(\"CP-1.A\") " +
                identity + " )"
          : std::string("CONNPOINT( NAME(\"CP2\") ") + (opposed ? turned : identity) + " )";
  return std::string("MEMBER( ") + identity + " PART( NAME(\"" + part + "\") CONNECT( " + points + " ) ) ) ";
}

// The neutral twin with these mates, b's last member turned over when opposed.
std::string neutralAssembly(const std::string& mates, bool opposed = false) {
  // The order must match the occurrences added in SetUp. A path such as CP1@2@5 is resolved both
  // in this tree and in the open assembly and has to mean the same part in each.
  return std::string("ASSEMBLY( NAME(\"top\") ") + neutralMember("a") + neutralMember("a") +
         neutralMember("a") + neutralMember("a") + "MEMBER( " + identity + " ASSEMBLY( NAME(\"s\") " +
         neutralMember("b") + neutralMember("a") + " ) ) " + neutralMember("b", opposed) + " MATES( " +
         mates + " ) )";
}

// The mates command run by a reader on the twin's MATES, the stand-in's top assembly its build
// state.
void runMates(metaTreePtrT root, const dispPtrT& application, const dispPtrT& top) {
  // Wraps the tree without taking it over; the calling test keeps it alive and frees it.
  const m3dAsmC neutral(root, false);
  creation3dS context;
  context.application = application;
  invReaderDataC data;
  // The reader is given data by address, and data points to context. Both must outlive the run, so
  // they are locals of this function next to the reader.
  data.context = &context;
  invReader3dC reader;
  reader.setUserData(&data);
  // The mates command is the only one registered and the run starts at the MATES node. The members
  // are therefore not built here: the open assembly must already hold them.
  reader.addCom(makeMatesCommand());
  invAsmC built(root, top);
  reader.exeNode(neutral.getMates().getThis(), &built, 0);
}

struct handlerCaseS {
  const char* name;
  const char* mates;
  // Null leaves the loop that adds the rules without a single round.
  const char* failing;       // a constraint kind Inventor refuses ("AddFlush"), or none
  double shift;              // how far the first flush moves occurrence 2 along x
  double shiftAfter;         // where occurrence 2 is along x afterwards
  bool opposed = false;      // b's connection point turned over
  int32_t refusals = 1;      // how many of the failing kind's calls fail
  bool groundFirst = false;  // occurrence 2, the first member, grounded
};

// Mates on the same pair of connection points form one group: in GROUP_TYPE17 a fixed shift and a
// free turn give 9 + 8 + 0 = 17. GROUP_TWO_REFUSED has two pairs, CP1@2 and CP1@3, and so two
// groups, each meeting a refusal. The tolerance lies between the two shifts used: 0.0001 is left
// in place, 0.0002 is put back.
const handlerCaseS handlerCases[] = {
    {"GROUP_TYPE3", "TRANSZ( MEMBER(\"CP1@2\" \"CP2@6\") VALUE(1.0) )", nullptr, 0, 0},
    {"GROUP_TYPE7", "ROTATEZ( MEMBER(\"CP1@2\" \"CP2@6\") VALUE(30.0) )", nullptr, 0, 0},
    {"GROUP_TYPE17",
     "TRANSZ( MEMBER(\"CP1@2\" \"CP2@6\") VALUE(1.0) ) ROTATEZ( MEMBER(\"CP1@2\" \"CP2@6\") FREEVAL(0.0) )",
     nullptr, 0, 0},
    {"GROUP_TYPE0", "SWIVEL( MEMBER(\"CP1@3\" \"CP2@6\") VALUE(1.0) )", nullptr, 0, 0},
    {"GROUP_SUB", "TRANSZ( MEMBER(\"CP1@2@5\" \"CP2@6\") VALUE(1.0) )", nullptr, 0, 0},
    {"GROUP_NO_PROXIES", "TRANSZ( MEMBER(\"CP-1.A@1\" \"CP2@6\") VALUE(1.0) )", nullptr, 0, 0},
    {"GROUP_REFUSED", "TRANSZ( MEMBER(\"CP1@2\" \"CP2@6\") VALUE(1.0) )", "AddFlush", 0, 0},
    // Moved beyond the tolerance: put back, and every constraint goes (the one made before too).
    {"GROUP_MOVED", "TRANSZ( MEMBER(\"CP1@2\" \"CP2@6\") VALUE(1.0) )", nullptr, 0.0002, 0},
    {"GROUP_MOVED_LITTLE", "TRANSZ( MEMBER(\"CP1@2\" \"CP2@6\") VALUE(1.0) )", nullptr, 0.0001, 0.0001},
    {"GROUP_TYPE3_OPPOSED", "TRANSZ( MEMBER(\"CP1@2\" \"CP2@6\") VALUE(1.0) )", nullptr, 0, 0, true},
    {"GROUP_TYPE1_OPPOSED", "TRANSZ( MEMBER(\"CP1@2\" \"CP2@6\") FREEVAL(1.0) )", nullptr, 0, 0, true},
    {"GROUP_TYPE1_ALIGNED", "TRANSZ( MEMBER(\"CP1@2\" \"CP2@6\") FREEVAL(1.0) )", nullptr, 0, 0},
    {"GROUP_TYPE5", "ROTATEZ( MEMBER(\"CP1@2\" \"CP2@6\") FREEVAL(0.0) )", nullptr, 0, 0},
    // A limited TRANSZ with MAXVAL only: classified limited (4), no limits set.
    {"GROUP_MAXVAL_ONLY", "TRANSZ( MEMBER(\"CP1@2\" \"CP2@6\") VALUE(1.0) MAXVAL(2.0) )", nullptr, 0, 0},
    {"GROUP_TWO_REFUSED",
     "TRANSZ( MEMBER(\"CP1@2\" \"CP2@6\") VALUE(1.0) ) TRANSZ( MEMBER(\"CP1@3\" \"CP2@6\") VALUE(1.0) )",
     "AddFlush", 0, 0, false, 2},
    // A grounded first member is not compared: it stays where the flush moved it.
    {"GROUP_FIRST_GROUNDED", "TRANSZ( MEMBER(\"CP1@2\" \"CP2@6\") VALUE(1.0) )", nullptr, 0.0002, 0.0002,
     false, 1, true},
};

TEST_F(invMatesTest, HandlerConstrainsEachGroup) {
  for (const handlerCaseS& c : handlerCases) {
    SCOPED_TRACE(c.name);
    for (int32_t k = ids::collection::countOf(constraints_.get()); k > 0; --k)
      (void)method(item(constraints_.get(), 1).get(), own::deleteConstraint);
    // Occurrence 6 starts grounded in every case, so the check after the run can tell whether the
    // handler released it.
    ids::putProperty(occurrence(6).get(), ids::assembly::grounded, ids::vbool(true));
    ids::putProperty(occurrence(2).get(), ids::assembly::grounded, ids::vbool(c.groundFirst));
    matrixC4x4<double> start;
    invMatrixToMeta(start, child(occurrence(2).get(), ids::assembly::transformation).get());
    control().reset();
    // One rule per call number, since a rule covers a single call: two refusals need rules for
    // calls 1 and 2.
    for (int32_t call = 1; c.failing && call <= c.refusals; ++call)
      control().addRule("AssemblyConstraints", c.failing, call, E_FAIL);
    if (c.shift != 0) {
      const double shifted[16] = {1, 0, 0, c.shift, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      // The motion waits for the first flush. The constraint added below is of type 1, a mate, so
      // it does not use the motion up before the handler runs.
      ASSERT_EQ(control().addMotion("flush", 1, 2, shifted), 0);
      const dispPtrT first = invmates::getAxisProxyByName(occurrence(1).get(), mzComStringC("CP1_Z"));
      const dispPtrT second = invmates::getAxisProxyByName(occurrence(3).get(), mzComStringC("CP1_Z"));
      // This constraint joins occurrences 1 and 3, which the mate under test does not name. It
      // shows what happens to constraints that were there before the handler came.
      ASSERT_TRUE(invmates::addTransConst(constraints_.get(), 0, first.get(), second.get(),
                                          mzComStringC("before"), mzComStringC("call"), 1, 11269, false, 0,
                                          0));
    }
    const std::string text = neutralAssembly(c.mates, c.opposed);
    metaTreePtrT root = nullptr;
    ASSERT_EQ(store().parseString(text, &root), 0u) << text;
    const metaObjectC tree(root, true);
    {
      // With true the capture also keeps trace entries, which the put-back message needs: it is
      // looked for there and not among the messages.
      const logCaptureC log(true);
      runMates(root, app_, top_);
      EXPECT_TRUE(loggedAre(log, c.name, true));
      const std::vector<std::string> traces = log.traces();
      const bool putBack = std::any_of(traces.begin(), traces.end(), [](const std::string& entry) {
        return entry.find("Part #2: transformation changed after setting constraint !") != std::string::npos;
      });
      // The message belongs to GROUP_MOVED alone. GROUP_MOVED_LITTLE stays within the tolerance,
      // and in GROUP_FIRST_GROUNDED the moved part is not compared, so neither may trace it.
      EXPECT_EQ(putBack, std::string(c.name) == "GROUP_MOVED");
    }
    EXPECT_TRUE(constraintsAre(c.name));
    // The handler releases the second member before it constrains the group. Where no proxies are
    // found it does not get that far and the part stays grounded.
    EXPECT_EQ(static_cast<bool>(ids::getProperty(occurrence(6).get(), ids::assembly::grounded)),
              std::string(c.name) == "GROUP_NO_PROXIES");
    matrixC4x4<double> placed;
    invMatrixToMeta(placed, child(occurrence(2).get(), ids::assembly::transformation).get());
    EXPECT_NEAR(placed[12], c.shiftAfter, 1e-12);
    dispPtrT back;
    metaMatrixToInv(back, start, geometry_.get());
    // Needed after the two cases that leave the part displaced, by 0.0001 and 0.0002; the next
    // case must start from the original placement.
    ids::putProperty(occurrence(2).get(), ids::assembly::transformation, _variant_t(back.get()));
  }
}

// A failing call before a group's constraints leaves the handler: no later group, no message.
TEST_F(invMatesTest, AFailureBeforeTheConstraintsLeavesTheHandler) {
  control().reset();
  // The failure comes while the first group's proxies are fetched. A refused constraint, as in
  // GROUP_REFUSED, is dealt with inside the handler, whereas this error passes through the reader
  // to the caller.
  control().addRule("ComponentOccurrence", "CreateGeometryProxy", 1, E_FAIL);
  const std::string text = neutralAssembly(
      "TRANSZ( MEMBER(\"CP1@2\" \"CP2@6\") VALUE(1.0) ) TRANSZ( MEMBER(\"CP1@3\" \"CP2@6\") VALUE(1.0) )");
  metaTreePtrT root = nullptr;
  ASSERT_EQ(store().parseString(text, &root), 0u) << text;
  const metaObjectC tree(root, true);
  const logCaptureC log;
  EXPECT_THROW(runMates(root, app_, top_), _com_error);
  EXPECT_TRUE(loggedAre(log, "GROUP_EARLY_FAILURE", true));
  // The second group would have been possible, since the rule covers one call. An assembly without
  // its constraints shows that the handler did not go on to it.
  EXPECT_TRUE(constraintsAre("GROUP_EARLY_FAILURE"));
}

// A MATES node without groups: the document's four reads, then nothing.
TEST_F(invMatesTest, NoGroupsOnlyReadsTheDocument) {
  metaTreePtrT root = nullptr;
  ASSERT_EQ(store().parseString("ASSEMBLY( NAME(\"top\") MATES )", &root), 0u);
  const metaObjectC tree(root, true);
  // The journal is compared in full here, without a filter, so it has to start empty right before
  // the run.
  control().reset();
  const logCaptureC log;
  runMates(root, app_, top_);
  EXPECT_TRUE(loggedAre(log, "NO_GROUPS", true));
  EXPECT_TRUE(journalIs(fixture(), "NO_GROUPS"));
}

}  // namespace
