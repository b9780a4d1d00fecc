// Pattern expansion: resolved drilling and body patterns (coplanar, offset from a named plane or a
// face, circular) against the expected parts, through each entry point; patterns that cannot be
// expanded (no base feature, no sketch, a missing reference plane, a reference vector of length 0)
// against theirs; the working set on a detached list; patterns outside a part.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPatternExpansion.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "m3dLogSupport.h"
#include "m3dTestSupport.h"
#include "metaTestSupport.h"

namespace {

const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "expansion.psx");
  return f;
}

struct partS : m3dFixturePartS {
  explicit partS(const char* name) : m3dFixturePartS(fixture(), name) {}
  m3dFeatPatternC pattern(const char* name) const { return m3dFeatPatternC(item(name).getThis(), false); }
};

// Whether every number under node is finite.
bool allFinite(metaTreePtrT node) {
  double value = 0;
  if (store().getNumber(node, &value) == 0 && !std::isfinite(value)) return false;
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child)) {
    if (!allFinite(child)) return false;
  }
  return true;
}

// The bodies of the list whose "USED" names no "SKETCH" item of it.
std::vector<std::string> bodiesWithoutSketch(const m3dPartItemsC& items) {
  std::vector<std::string> found;
  for (int32_t k = 0; k < items.countItems(); ++k) {
    const m3dFeatGenC item = items.getFeature(k);
    if (!m3dFeatBaseC::isValidClass(item) && !m3dFeatCutC::isValidClass(item)) continue;
    if (!m3dSketchC::isValidClass(items.findFeatureByName(item.getUsed())))
      found.push_back(metaops::utf8(item.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)));
  }
  return found;
}

std::vector<std::string> namesOf(metaTreePtrT list) {
  std::vector<std::string> names;
  for (metaTreePtrT item = metaops::firstChild(list); item; item = metaops::nextSibling(item)) {
    names.push_back(
        metaops::utf8(m3dGeomOpBaseC(item, false).getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)));
  }
  return names;
}

struct expansionCaseS {
  const char* name;
  const char* pattern;
  // The entry expected from the expansion, empty for none.
  const char* message;
};

const expansionCaseS kCases[] = {
    // Drillings 3, 2, 1 where the pattern stood, each start moved by the point minus the base point.
    {"DRILLPATTERN", "P1", ""},
    // No planes; the sketch copies lie where the pattern sketch does; only the later P2 of "twice"
    // is replaced.
    {"COPLANAR", "P2", ""},
    // "OFF_TO_PLANE" planes of "Plane XY", flipped, offset 5.
    {"NAMEDPLANE", "P3", ""},
    // "ABS_PLANE" planes; the copies lie on them instead of the face.
    {"FACE", "P4", ""},
    // Angle 0 at the reference direction, a quarter turn at 90 degrees.
    {"CIRCULAR", "P5", ""},
    {"ZEROREFERENCE", "P5", ""},
    {"NOBASE", "P6", "FEATPATTERN \"P6\" makes no copies: its base feature \"E9\" is no item of its list"},
    {"NOSKETCH", "P7",
     "FEATPATTERN \"P7\" makes no copies: the sketch \"S9\" of its base feature \"E2\" is no SKETCH item"},
    {"MISSINGPLANE", "P3", ""},
};

// Resolve -----------------------------------------------------------------------------------------

TEST(m3dFeatPatternC, ResolveGivesTheExpectedPartThroughEveryEntryPoint) {
  struct entryS {
    const char* how;
    std::function<void(const partS&, const char*)> run;
  };
  const entryS entries[] = {
      {"typed", [](const partS& p, const char* pattern) { EXPECT_EQ(p.pattern(pattern).resolve(), 1); }},
      {"through the feature registry",
       [](const partS& p, const char* pattern) {
         EXPECT_EQ(m3dFeatGenC(p.item(pattern).getThis(), false).resolve(), 1);
       }},
      {"through the part's resolvePatterns",
       [](const partS& p, const char*) { p.part.resolvePatterns(false); }},
      {"through resolveDocumentPatterns",
       [](const partS& p, const char*) { EXPECT_EQ(resolveDocumentPatterns(m3dDocumentC(p.part, -1)), 1); }},
  };
  for (const expansionCaseS& c : kCases) {
    for (const entryS& entry : entries) {
      m3dMessageLogC log;
      ASSERT_TRUE(log.ready());
      const partS p(c.name);
      const std::vector<std::string> unbuilt = bodiesWithoutSketch(p.items);
      entry.run(p, c.pattern);
      const std::string what = std::string(c.name) + " " + entry.how;
      // The turned frames hold cos 90 and sin 90.
      EXPECT_TRUE(sameTreeWithin(p.tree.getThis(), fixture().expected(c.name), 1e-12)) << what;
      EXPECT_TRUE(allFinite(p.tree.getThis())) << what;
      // No inserted body names a sketch that is not there.
      EXPECT_EQ(bodiesWithoutSketch(p.items), unbuilt) << what;
      const std::vector<std::string> expected =
          *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{};
      EXPECT_EQ(log.messages("m3dPatternExpansion.cpp"), expected) << what;
    }
  }
}

TEST(m3dFeatPatternC, ResolveOutsideAPartAnswersZeroAndChangesNothing) {
  struct caseS {
    const char* why;
    std::function<metaObjectC(const metaFixtureC&)> make;
    // The pattern: the last item of the list, or the tree itself.
    bool inList;
  };
  const caseS cases[] = {
      {"a list under an assembly", [](const metaFixtureC& f) { return f.input("UNDERASSEMBLY"); }, true},
      {"a list of no document",
       [](const metaFixtureC& f) {
         const metaObjectC assembly = f.input("UNDERASSEMBLY");
         return copyTree(assembly.findAttr(mzComStringC("ITEMS")));
       },
       true},
      {"a pattern in no list",
       [](const metaFixtureC&) {
         const partS p("COPLANAR");
         return copyTree(p.item("P2").getThis());
       },
       false},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = c.make(fixture());
    metaTreePtrT node = tree.getThis();
    if (c.inList) {
      const metaTreePtrT items =
          m3dPartItemsC::isValidClass(tree) ? node : tree.findAttr(mzComStringC("ITEMS"));
      node = metaops::lastSibling(metaops::firstChild(items));
    }
    const metaObjectC before = copyTree(tree.getThis());
    EXPECT_EQ(m3dFeatPatternC(node, false).resolve(), 0) << c.why;
    EXPECT_TRUE(sameTree(tree.getThis(), before.getThis())) << c.why;
  }
}

// The working set ----------------------------------------------------------------------------------

TEST(patternExpansionSetC, ExpandWithoutAPartFillsTheSetAndLeavesTheModelAsItIs) {
  struct caseS {
    const char* name;
    const char* pattern;
    std::vector<std::string> features;
    std::vector<std::string> sketches;
  };
  const caseS cases[] = {
      {"DRILLPATTERN", "P1", {"P1_D1_1", "P1_D1_2", "P1_D1_3"}, {}},
      {"COPLANAR", "P2", {"E1_1", "E1_2"}, {"P2_SKETCH_1", "P2_SKETCH_2"}},
  };
  for (const caseS& c : cases) {
    const partS p(c.name);
    const metaObjectC before = copyTree(p.tree.getThis());
    patternExpansionSetC set(mzComStringC(c.pattern));
    // A second expansion into the same set replaces what the first one made.
    for (int32_t round = 0; round < 2; ++round) EXPECT_EQ(p.pattern(c.pattern).expand(m3dPartC(), set), 1);
    EXPECT_EQ(namesOf(set.features.getThis()), c.features) << c.name;
    EXPECT_EQ(namesOf(set.sketches.getThis()), c.sketches) << c.name;
    // Without a part there is no cosmetic sketch to copy.
    EXPECT_EQ(set.cosmeticSketches.countItems(), 0) << c.name;
    EXPECT_TRUE(sameTree(p.tree.getThis(), before.getThis())) << c.name;

    // Into a detached list without anchor: appended in the order made, features first.
    const m3dPartItemsC items = m3dPartItemsC::createDetached();
    set.insertIntoItems(items, nullptr);
    std::vector<std::string> all = c.features;
    all.insert(all.end(), c.sketches.begin(), c.sketches.end());
    EXPECT_EQ(namesOf(items.getThis()), all) << c.name;
    EXPECT_EQ(set.features.countItems(), 0) << c.name << ": the nodes moved";
    EXPECT_EQ(items.getParent(), nullptr) << c.name;
  }
}

TEST(m3dPartItemsC, CreateDetachedOwnsAnEmptyListOfNoTree) {
  const m3dPartItemsC items = m3dPartItemsC::createDetached();
  EXPECT_TRUE(m3dPartItemsC::isValidClass(items));
  EXPECT_EQ(items.countItems(), 0);
  EXPECT_EQ(items.getParent(), nullptr);
}

TEST(patternExpansionSetC, CosmeticSketchesGoToTheEndOfTheGivenDrawing) {
  const partS p("COPLANAR");
  patternExpansionSetC set(mzComStringC("P2"));
  EXPECT_EQ(p.pattern("P2").expand(p.part, set), 1);
  EXPECT_EQ(namesOf(set.cosmeticSketches.getThis()),
            (std::vector<std::string>{"P2_SKETCH_1_COSMETIC", "P2_SKETCH_2_COSMETIC"}));
  // Without a drawing nothing moves.
  set.appendCosmeticSketches(metaObjectC());
  EXPECT_EQ(set.cosmeticSketches.countItems(), 2);
  const metaObjectC drawing = parseTree("COSDRAW( COSSKETCH( NAME(\"X\") ) )");
  set.appendCosmeticSketches(drawing);
  EXPECT_EQ(namesOf(drawing.getThis()),
            (std::vector<std::string>{"X", "P2_SKETCH_1_COSMETIC", "P2_SKETCH_2_COSMETIC"}));
  EXPECT_EQ(set.cosmeticSketches.countItems(), 0);
}

}  // namespace

namespace {

TEST(m3dPartItemsC, LookupsRightAfterAnEditFindTheFirstItemOfTheName) {
  const metaObjectC tree = parseTree(
      "ITEMS( SKETCH( NAME(\"A\") ) BASE( NAME(\"B\") ) BASE( NAME(\"A\") ) PLANE( NOTANAME ) BASE( "
      "NAME(\"C\") ) )");
  const m3dPartItemsC items(tree.getThis(), false);
  const metaTreePtrT first = metaops::firstChild(tree.getThis());
  // More lookups than the list has items: the first ones scan, the later ones use the index.
  for (int32_t round = 0; round < 3; ++round) {
    (void)items.appendItem(mzComStringC("BASE"));  // an edit: what was known of the list is stale
    for (int32_t k = 0; k < 12; ++k) {
      EXPECT_EQ(items.findFeatureByName(mzComStringC("A")).getThis(), first) << round << " " << k;
      EXPECT_EQ(items.findFeatureByName(mzComStringC("C")).getThis(), items.getFeature(4).getThis());
      EXPECT_FALSE(items.findFeatureByName(mzComStringC("Z")).isValidObj());
      // An item without "NAME" counts as named "" and keeps its node as it is.
      EXPECT_EQ(items.findFeatureByName(mzComStringC()).getThis(), items.getFeature(3).getThis());
      EXPECT_FALSE(items.getFeature(3).hasAttr(mzComStringC("NAME")));
    }
  }
}

}  // namespace
