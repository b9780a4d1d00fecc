// The rewrites of feature lists against the expected trees: bodies to both sides of their sketch
// (with and without draft, extrusions and revolutions, selected by flags), sweeps over more than two
// sections, mirror features and their reflection matrix; every refused rewrite leaves the tree as
// it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeatSweep.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "m3dTestSupport.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec3 = vectorC3d<double>;

// The fixture is a function-local static, loaded on the first call and then shared by the tests of
// this file. A test must therefore edit only the input copy held by a partS, since a change to a
// tree from expected() would reach later cases.
const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "resolve.psx");
  return f;
}

// A copy of a case's input part and its feature list.
struct partS : m3dFixturePartS {
  explicit partS(const char* name) : m3dFixturePartS(fixture(), name) {}
};

// The element key of the item gets the children of the element written in text (its own name
// does not count) as its content.
void setElement(const m3dFeatGenC& item, const char* key, const std::string& text) {
  // The parsed tree has to live until setAttr has returned, as the nodes passed on belong to it.
  // The outer name only gives the text a single root: "X(10.0 1.0 0.0)" puts three values under
  // the key.
  const metaObjectC content = parseTree(text);
  (void)item.setAttr(mzComStringC(key), metaops::firstChild(content.getThis()), 1);
}

// Bodies to both sides ------------------------------------------------------------------------------

TEST(m3dPartItemsC, BothSidesBodiesBecomeTheExpectedOneSidedItems) {
  struct caseS {
    const char* name;
    const char* body;
    bool throughList;  // resolveBodies(1), else resolveSymmetricBody of the body
  };
  // Each body is rewritten once by the walk over the list and once by the call on the body itself.
  // Both ways are held against the same expected tree, so they may not drift apart.
  const caseS cases[] = {{"DRAFT", "E1", true},    {"DRAFT", "E1", false},  {"NODRAFT", "E1", true},
                         {"NODRAFT", "E1", false}, {"REVOLVE", "R1", true}, {"REVOLVE", "R1", false}};
  for (const caseS& c : cases) {
    const partS p(c.name);
    const bool changed = c.throughList ? p.items.resolveBodies(1) : p.item(c.body).resolveSymmetricBody();
    EXPECT_TRUE(changed) << c.name;
    // The revolution's frame holds cos 30 and sin 30.
    EXPECT_TRUE(sameTreeWithin(p.tree.getThis(), fixture().expected(c.name), 1e-12)) << c.name;
    // Everything is one-sided now: a second walk changes nothing.
    const metaObjectC after = copyTree(p.tree.getThis());
    EXPECT_FALSE(p.items.resolveBodies(1)) << c.name;
    EXPECT_TRUE(sameTree(p.tree.getThis(), after.getThis())) << c.name;
  }
}

TEST(m3dPartItemsC, ResolveBodiesRewritesWhatTheFlagsSelect) {
  struct caseS {
    int32_t flags;
    std::vector<std::string> rewritten;
  };
  const std::vector<std::string> all = {"ED", "EQ", "EZ", "EN", "RV"};
  // The flags are bits. 1 takes every both-sided body, 2 the extrusions with a draft, 4 the
  // extrusions whatever their draft, 8 the revolutions. Bits add up, so 2 | 8 takes ED, EQ and RV,
  // while 16 on its own selects nothing.
  const caseS cases[] = {
      {1, all},
      // A draft of NaN counts as a draft; 0 and none do not.
      {2, {"ED", "EQ"}},
      {4, {"ED", "EQ", "EZ", "EN"}},
      {8, {"RV"}},
      {2 | 8, {"ED", "EQ", "RV"}},
      {0, {}},
      {16, {}},
  };
  for (const caseS& c : cases) {
    const partS p("FLAGS");
    // The return value tells whether anything was rewritten, so it is false when the flags select
    // no body.
    EXPECT_EQ(p.items.resolveBodies(c.flags), !c.rewritten.empty()) << c.flags;
    for (const std::string& name : all) {
      const bool expected = std::find(c.rewritten.begin(), c.rewritten.end(), name) != c.rewritten.end();
      // Kind 2 marks a body that still goes to both sides. Any other kind after the walk means the
      // body was rewritten, and unselected bodies must keep their 2.
      EXPECT_EQ(p.item(name.c_str()).getParamAxisKind() != 2, expected) << c.flags << " " << name;
    }
  }
}

TEST(m3dFeatGenC, RefusedBothSidesRewritesLeaveTheTreeAsItWas) {
  struct caseS {
    const char* name;
    const char* body;
    const char* why;
    std::function<void(const partS&)> edit;
  };
  // Each edit takes away one thing the rewrite depends on: a usable centre line, a sketch that
  // USED can find, kind 2 in PARAM, a supported TYP, or an ITEMS list around the body. The centre
  // line matters for the revolution only, as it is the axis there; two equal points give it no
  // direction.
  const caseS cases[] = {
      {"REVOLVE", "R1", "the sketch has no centre line",
       [](const partS& p) { (void)p.item("S2").delAttr(mzComStringC("CENTER")); }},
      {"REVOLVE", "R1", "the centre line has length 0",
       [](const partS& p) { setElement(p.item("S2"), "CENTER", "X( POINT(1.0 2.0) POINT(1.0 2.0) )"); }},
      {"DRAFT", "E1", "USED names no item", [](const partS& p) { p.item("E1").setUsed(mzComStringC("S9")); }},
      {"NODRAFT", "E1", "USED names no item",
       [](const partS& p) { p.item("E1").setUsed(mzComStringC("S9")); }},
      {"REVOLVE", "R1", "USED names no item",
       [](const partS& p) { p.item("R1").setUsed(mzComStringC("S9")); }},
      {"NODRAFT", "E1", "USED names a plane",
       [](const partS& p) { p.item("E1").setUsed(mzComStringC("Plane XY")); }},
      {"NODRAFT", "E1", "a PARAM of two values reads as kind 0",
       [](const partS& p) { setElement(p.item("E1"), "PARAM", "X(10.0 1.0)"); }},
      {"NODRAFT", "E1", "one side only",
       [](const partS& p) { setElement(p.item("E1"), "PARAM", "X(10.0 1.0 0.0)"); }},
      {"NODRAFT", "E1", "neither extrusion nor revolution",
       [](const partS& p) { setElement(p.item("E1"), "TYP", "X(SWEPT)"); }},
      {"NODRAFT", "E1", "the list is no ITEMS list",
       [](const partS& p) { (void)p.items.setClassKey(mzComStringC("LIST")); }},
  };
  for (const caseS& c : cases) {
    const partS p(c.name);
    c.edit(p);
    // The copy is taken after the edit, so the comparison below shows only what the refused
    // rewrite did and not the edit itself.
    const metaObjectC before = copyTree(p.tree.getThis());
    const m3dFeatGenC body(metaObjectC(p.items.getThis(), false).findAttrNr(0, mzComStringC("BASE")), false);
    EXPECT_FALSE(body.resolveSymmetricBody()) << c.why;
    EXPECT_FALSE(p.items.resolveBodies(1)) << c.why;
    EXPECT_TRUE(sameTree(p.tree.getThis(), before.getThis())) << c.why;
  }
}

// Sweeps -------------------------------------------------------------------------------------------

TEST(m3dPartItemsC, SweepsOverMoreThanTwoSectionsBecomeChainsOfPairs) {
  const partS p("SWEEPS");
  // W2 is refused here without a look at the tree. The whole-tree comparison after resolveSweeps
  // also covers it, since anything this call had changed would show up there.
  EXPECT_FALSE(m3dFeatSweepC(p.item("W2").getThis(), false).resolveSweep());
  EXPECT_TRUE(p.items.resolveSweeps());
  EXPECT_TRUE(sameTree(p.tree.getThis(), fixture().expected("SWEEPS")));
  // After the first walk no sweep has more than two sections, so the second finds no work and
  // returns false.
  EXPECT_FALSE(p.items.resolveSweeps());
  EXPECT_TRUE(sameTree(p.tree.getThis(), fixture().expected("SWEEPS")));

  // A sweep of that kind alone, in no list, is left as it is.
  const metaObjectC loose = parseTree("SWEEP( SWEEPSKLIST(\"a\" \"b\" \"c\") )");
  EXPECT_FALSE(m3dFeatSweepC(loose.getThis(), false).resolveSweep());
  EXPECT_TRUE(sameTree(loose.getThis(), parseTree("SWEEP( SWEEPSKLIST(\"a\" \"b\" \"c\") )").getThis()));
}

// Mirrors ------------------------------------------------------------------------------------------

TEST(m3dFeatGenC, MirrorIsReplacedByReflectedCopies) {
  const partS p("MIRROR");
  EXPECT_EQ(p.item("MI").resolveMirror(), 1);
  EXPECT_TRUE(sameTree(p.tree.getThis(), fixture().expected("MIRROR")));

  // The normal is normalised: (0, 0, 2) reflects as (0, 0, 1) does.
  const partS longer("MIRROR");
  // Row 2 of the plane matrix is the normal. It is doubled only while the mirror is resolved and
  // put back before the comparison, because the expected tree holds the plane with its unit
  // normal.
  const m3dPlaneC plane(longer.item("M").getThis(), false);
  const matrix4 frame = plane.getPlaneMatrix();
  matrix4 doubled = frame;
  doubled.setRow(2, vec3(0, 0, 2));
  plane.setPlaneMatrix(doubled);
  EXPECT_EQ(longer.item("MI").resolveMirror(), 1);
  plane.setPlaneMatrix(frame);
  EXPECT_TRUE(sameTree(longer.tree.getThis(), fixture().expected("MIRROR")));
}

// With no base features there is nothing to copy, yet this counts as success: the result is 1 and
// the mirror item goes. The expected tree is copied after the base features are cleared, and index
// 6 is the mirror's place in the fixture's list, so an item added before it there would shift the
// index.
TEST(m3dFeatGenC, MirrorWithoutBaseFeaturesIsRemoved) {
  const partS p("MIRROR");
  (void)p.item("MI").getMirrorBaseFeats().clearAttrs();
  const metaObjectC expected = copyTree(p.tree.getThis());
  (void)m3dPartC(expected.getThis(), false).getItems().delAttrAt(6);
  EXPECT_EQ(p.item("MI").resolveMirror(), 1);
  EXPECT_TRUE(sameTree(p.tree.getThis(), expected.getThis()));
}

TEST(m3dFeatGenC, RefusedMirrorsLeaveTheTreeAsItWas) {
  struct caseS {
    const char* why;
    std::function<void(const partS&)> edit;
  };
  // Returns an edit that captures only the pointer to the name, so the name must outlive the case
  // table; the string literals passed below do.
  const auto setPlaneName = [](const char* name) {
    return [name](const partS& p) {
      setElement(p.item("MI"), "MIRRORPLANENAME", std::string("X(\"") + name + "\")");
    };
  };
  const caseS cases[] = {
      {"the plane name names no item", setPlaneName("Q")},
      {"the plane name names a sketch", setPlaneName("S1")},
      {"the mirror plane's normal is 0",
       [](const partS& p) {
         // A normal of length 0 cannot be normalised and so gives no reflection.
         const m3dPlaneC plane(p.item("M").getThis(), false);
         matrix4 frame = plane.getPlaneMatrix();
         frame.setRow(2, vec3());
         plane.setPlaneMatrix(frame);
       }},
      {"a base feature names no item",
       [](const partS& p) {
         // The second base feature is broken and the first left intact. A rewrite that copied
         // features while still checking them would have changed the tree by the time it failed,
         // so every check has to come before the first insertion.
         const m3dFeatMirrorBaseFeatC second = p.item("MI").getMirrorBaseFeats().getBaseFeat(1);
         metaObjStrC(second.getSafeAttr(mzComStringC("NAME")), false).set(mzComStringC("E9"));
       }},
      {"a base feature's sketch is missing",
       [](const partS& p) { p.item("C1").setUsed(mzComStringC("S9")); }},
      {"a base feature's sketch lies on a missing plane",
       [](const partS& p) {
         // The fault lies two steps away from the base feature, which leads to its sketch and from
         // there to the plane by name. The whole chain must resolve before anything is copied.
         m3dSketchC(p.item("S1").getThis(), false).getSketchOn().setPlaneName(mzComStringC("Q"));
       }},
  };
  for (const caseS& c : cases) {
    const partS p("MIRROR");
    c.edit(p);
    const metaObjectC before = copyTree(p.tree.getThis());
    EXPECT_EQ(p.item("MI").resolveMirror(), 0) << c.why;
    EXPECT_TRUE(sameTree(p.tree.getThis(), before.getThis())) << c.why;
  }
  // A mirror in no list.
  const metaObjectC loose = parseTree("MIRROR( MIRRORPLANENAME(\"M\") FPBASEFEATS )");
  EXPECT_EQ(m3dFeatGenC(loose.getThis(), false).resolveMirror(), 0);
  // A view without a node answers 0 like any other refusal.
  EXPECT_EQ(m3dFeatGenC().resolveMirror(), 0);
}

TEST(setReflection, MirrorsPointsAboutThePlane) {
  struct caseS {
    vec3 origin;
    vec3 normal;  // unit
    vec3 point;
    vec3 image;
  };
  const double h = std::sqrt(0.5);
  // The image is p - 2((p - o)·n)n. In the first case (p - o)·n is 3 - 5 = -2, so z becomes 3 + 4
  // = 7; the opposite normal gives the same. In the third the product is h, and 2h·h = 1 is taken
  // from x and y, giving (0, -1, 0). The last point lies on the plane and stays.
  const caseS cases[] = {
      {{0, 0, 5}, {0, 0, 1}, {1, 2, 3}, {1, 2, 7}},
      {{0, 0, 5}, {0, 0, -1}, {1, 2, 3}, {1, 2, 7}},
      {{0, 0, 0}, {h, h, 0}, {1, 0, 0}, {0, -1, 0}},
      {{3, 0, 0}, {1, 0, 0}, {3, 4, 5}, {3, 4, 5}},
  };
  for (const caseS& c : cases) {
    matrix4 reflection;
    setReflection(reflection, c.origin, c.normal);
    EXPECT_TRUE(isSamePoint3d(reflection.transformPoint(c.point), c.image, 1e-12));
    // Reflecting twice gives the point back; the reflection mirrors.
    const matrix4 twice = matrix4::applyThen(reflection, reflection);
    EXPECT_TRUE(isSamePoint3d(twice.transformPoint(c.point), c.point, 1e-12));
    EXPECT_LT(reflection.determinant3(), 0);
    // The last case maps x to 6 - x, yet at(0, 3) is still 0: the shift is not kept in that
    // column.
    EXPECT_EQ(reflection.at(0, 3), 0.0);
    EXPECT_EQ(reflection.at(3, 3), 1.0);
  }
}

}  // namespace
