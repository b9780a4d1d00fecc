// 2D documents: the drawing and figure operations, their dispatch through the 2D document
// registry and the prototypes restored when a dispatched call throws.
#include "QuilMetaApi/m2d/m2dDocument.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "m2dTestSupport.h"

namespace {

using vec2 = vectorC2d<double>;

// A name that cannot be added is reported as a test failure, but the list is still returned, so
// the calling test runs on with the names that were accepted.
m2dNameListT namesOf(std::initializer_list<const char*> names) {
  m2dNameListT list;
  for (const char* name : names) EXPECT_TRUE(list.add(mzComStringC(name)));
  return list;
}

// The temporary view does not own the node. The answer points into the caller's tree and is valid
// as long as that tree keeps the child.
metaTreePtrT childNamed(metaTreePtrT node, const char* name) {
  return metaObjectC(node, false).findAttr(mzComStringC(name));
}

// Walks the sibling chain from the first child to its end, so the answer reflects the stored order
// of the children.
metaTreePtrT lastChild(metaTreePtrT node) { return metaops::lastSibling(metaops::firstChild(node)); }

// Runs the steps one after another on one tree, so each works on the result of the one before. The
// second unit change must do nothing, since the stored unit is 1000 by then; scaling again would
// make the geometry a thousand times too small.
TEST(m2dDrawingC, UnitChangeHatchIndicesAndShapeConversionGiveTheExpectedDrawing) {
  metaObjectC tree = m2dLoad("PIPELINE");
  const m2dDocumentC document(tree.getThis(), false);
  document.changeUnitBase(1000);
  document.changeUnitBase(1000);
  const m2dDrawingItemsC figures = m2dDrawingC(tree.getThis(), false).getDrawItems();
  // Indices are assigned before shapes are converted, because a conversion drops hatch loops and
  // the index pass has to see the figure while they are still there.
  for (int32_t i = 0; i < figures.countItems(); ++i) figures.getItem(i).getHatches().assignHatchIndices();
  // With mode 1 the names are the shapes to keep. One shape of the drawing is of a kind not
  // listed, hence the answer 1.
  EXPECT_EQ(document.acceptShapes(1, namesOf({"SHAPEATTR", "LINE", "ARC", "TEXT"})), 1);
  EXPECT_TRUE(savesAsOut(tree.getThis(), "PIPELINE"));
}

// One selection for acceptShapes. The field made is the expected return value and also picks the
// expected tree: the converted one when it is not 0, the unchanged input otherwise.
struct acceptCaseS {
  const char* what;
  int32_t mode;
  std::vector<const char*> names;
  int32_t made;
};

// Mode 1 reads the names as a keep list, mode 0 as a convert list, and mode 2 converts nothing. So
// ICRV2D is converted when it is missing from the mode 1 list or present in the mode 0 list, and
// both ways must lead to the same tree.
TEST(m2dFigureC, AcceptShapesConvertsTheSelectedShapesAndDropsHatchLoopsOnlyWhenOneWasConverted) {
  const acceptCaseS cases[] = {
      {"mode 1 with every name listed", 1, {"SHAPEATTR", "LINE", "ICRV2D", "TEXT"}, 0},
      {"mode 1 converts the unlisted curve", 1, {"SHAPEATTR", "LINE", "TEXT"}, 1},
      {"mode 0 converts the listed curve", 0, {"ICRV2D"}, 1},
      {"another mode converts nothing", 2, {"ICRV2D"}, 0},
  };
  for (const acceptCaseS& c : cases) {
    SCOPED_TRACE(c.what);
    // Loaded anew for each case, since a conversion changes the tree and would leave nothing to
    // convert for the next one.
    metaObjectC tree = m2dLoad("ACCEPT");
    m2dNameListT names;
    for (const char* name : c.names) EXPECT_TRUE(names.add(mzComStringC(name)));
    EXPECT_EQ(m2dDocumentC(tree.getThis(), false).acceptShapes(c.mode, names), c.made);
    if (c.made) {
      EXPECT_TRUE(savesAsOut(tree.getThis(), "ACCEPT"));
      // After a conversion FIGURITEMS is the last child of the figure. This pins its place among
      // the children by node identity.
      EXPECT_EQ(lastChild(tree.getThis()), childNamed(tree.getThis(), "FIGURITEMS"));
    } else {
      // With nothing converted the figure must equal its input, hatch loops included.
      EXPECT_TRUE(savesAs(tree.getThis(), m2dFixture().part("ACCEPT", "IN")));
    }
  }
}

// A missing unit counts as 1, so changing to 1000 multiplies lengths by 1/1000 and stores the new
// unit. Asking for 1000 again gives a factor of 1, and 0 is refused before it can act as a
// divisor.
TEST(m2dFigureC, ChangeUnitBaseScalesFromAMissingUnitOnceAndIgnoresZero) {
  metaObjectC tree = m2dLoad("FIGURE_UNIT");
  const m2dDocumentC document(tree.getThis(), false);
  document.changeUnitBase(1000);
  EXPECT_TRUE(savesAsOut(tree.getThis(), "FIGURE_UNIT"));
  document.changeUnitBase(1000);
  document.changeUnitBase(0);
  EXPECT_TRUE(savesAsOut(tree.getThis(), "FIGURE_UNIT"));
  // Back to 1: everything times 1000 again.
  document.changeUnitBase(1);
  // Just the items are compared with the input: the figure now stores a unit of 1 where the input
  // had none, so the whole trees would differ.
  EXPECT_TRUE(savesAs(
      m2dFigureC(tree.getThis(), false).getFigurItems().getThis(),
      m2dFigureC(m2dFixture().part("FIGURE_UNIT", "IN"), false).findAttr(mzComStringC("FIGURITEMS"))));
  EXPECT_EQ(m2dFigureC(tree.getThis(), false)
                .getFigurePrefs()
                .getUnitBase(metaObjectVirtualDataBaseC::ATTRVALUEREF),
            1.0);
}

// One measurement: the expected return value and the two corners. Corners are checked even where
// the answer is 0, since a figure without measurable shapes still overwrites them.
struct extentCaseS {
  const char* what;
  int32_t figure;  // index among the children of DRAWINGITEMS; -1: the whole drawing
  int32_t measured;
  vec2 min;
  vec2 max;
};

TEST(m2dDocumentC, ExtentsOfFiguresAndDrawingsInFigureCoordinates) {
  // The drawing's box is the union of its children: the line gives (-1, -4) to (3, 2) and the
  // circle (-5, -5) to (5, 5), so the corner (11, 12) can come just from the child of another
  // name. The figure holding nothing but attributes leaves the inverted start box, 1e10 and -1e10,
  // which any real point would shrink onto itself.
  const extentCaseS cases[] = {
      {"a figure with a line", 0, 1, {-1, -4}, {3, 2}},
      {"a child of another name measured as a figure by the drawing only", -1, 1, {-5, -5}, {11, 12}},
      {"a figure of shape attributes only", 2, 0, {1e10, 1e10}, {-1e10, -1e10}},
      {"a figure with a circle", 3, 1, {-5, -5}, {5, 5}},
  };
  metaObjectC tree = m2dLoad("EXTENTS");
  const metaTreePtrT items = childNamed(tree.getThis(), "DRAWINGITEMS");
  for (const extentCaseS& c : cases) {
    SCOPED_TRACE(c.what);
    const metaTreePtrT node = c.figure < 0 ? tree.getThis() : metaObjectC(items, false).getAttrAt(c.figure);
    // The start values 7 and 8 occur in no expected result, so a call that fails to write the
    // corners is noticed.
    vec2 min(7, 7);
    vec2 max(8, 8);
    EXPECT_EQ(m2dDocumentC(node, false).getExtents(min, max), c.measured);
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(max, c.max);
  }
  // A plain document view on a node of another name: no answer, the corners untouched.
  vec2 min(7, 7);
  vec2 max(8, 8);
  // The same child that the drawing measures gives no answer when viewed alone, because a plain
  // document view picks its operation by the node's name.
  EXPECT_EQ(m2dDocumentC(metaObjectC(items, false).getAttrAt(1), false).getExtents(min, max), 0);
  EXPECT_EQ(min, vec2(7, 7));
  EXPECT_EQ(max, vec2(8, 8));
}

// Measuring has a side effect: asking an empty drawing for its extents adds the missing
// DRAWINGITEMS block. The answer is 0 and the corners stay inverted, so a caller must look at the
// return value before using them.
TEST(m2dDrawingC, AnEmptyDrawingHasNoExtentsAndGainsAnEmptyItemList) {
  metaObjectC drawing = metaObjectC::create(m2dDrawingC::getClassKey(), true);
  vec2 min;
  vec2 max;
  EXPECT_EQ(m2dDocumentC(drawing.getThis(), false).getExtents(min, max), 0);
  EXPECT_EQ(min, vec2(1e10, 1e10));
  EXPECT_EQ(max, vec2(-1e10, -1e10));
  const metaTreePtrT items = childNamed(drawing.getThis(), "DRAWINGITEMS");
  // Stops the test if the block was not added, because the next check looks for children below it.
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(metaops::firstChild(items), nullptr);
}

TEST(m2dDocumentC, CollectDocumentsListsTheDrawingThenItsFigures) {
  metaObjectC tree = m2dLoad("EXTENTS");
  const metaTreePtrT items = childNamed(tree.getThis(), "DRAWINGITEMS");
  const metaObjectC list(items, false);
  const metaNodeListT documents = m2dDocumentC(tree.getThis(), false).collectDocuments();
  // Documents are compared by node pointer, so the list must refer to the tree itself and not to
  // copies. The child at index 1 has another name and is left out.
  const std::vector<metaTreePtrT> expected = {tree.getThis(), list.getAttrAt(0), list.getAttrAt(2),
                                              list.getAttrAt(3)};
  // Equal counts are asserted first, since the loop indexes expected with the positions of
  // documents.
  ASSERT_EQ(documents.count(), expected.size());
  for (uint32_t k = 0; k < documents.count(); ++k) EXPECT_EQ(documents[k], expected[k]) << k;
  const metaNodeListT figure = m2dDocumentC(list.getAttrAt(0), false).collectDocuments();
  ASSERT_EQ(figure.count(), 1u);
  EXPECT_EQ(figure[0], list.getAttrAt(0));
  // A node that is neither drawing nor figure does not even list itself.
  EXPECT_EQ(m2dDocumentC(list.getAttrAt(1), false).collectDocuments().count(), 0u);
}

TEST(m2dDocumentC, AttributesAndPreferencesAreTheDocumentsOwnBlocks) {
  metaObjectC drawing = metaObjectC::create(m2dDrawingC::getClassKey(), true);
  metaObjectC figure = metaObjectC::create(m2dFigureC::getClassKey(), true);
  metaObjectC other = metaObjectC::create(mzComStringC("SKETCH"), true);
  const m2dDocumentC ofDrawing(drawing.getThis(), false);
  const m2dDocumentC ofFigure(figure.getThis(), false);
  struct caseS {
    const char* what;
    metaTreePtrT answered;
    metaTreePtrT document;
    const char* child;
  };
  // The getters run while this table is built, before childNamed searches the trees, so a block
  // that a getter has to add is already in place when it is looked up.
  const caseS cases[] = {
      {"drawing attributes", ofDrawing.getDocAttr().getThis(), drawing.getThis(), "DRWATTR"},
      {"drawing preferences", ofDrawing.getDocPrefs().getThis(), drawing.getThis(), "DRAWINGPREFS"},
      {"figure attributes", ofFigure.getDocAttr().getThis(), figure.getThis(), "FGRATTR"},
      {"figure preferences", ofFigure.getDocPrefs().getThis(), figure.getThis(), "FIGUREPREFS"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed beside the next check: if the getter and the lookup both answered null, the two would
    // compare equal.
    EXPECT_NE(c.answered, nullptr);
    EXPECT_EQ(c.answered, childNamed(c.document, c.child));
  }
  // For a node of another name the same calls must answer empty views or 0 and do nothing. The
  // final check shows that none of them left a child behind, as getters on a real document may.
  const m2dDocumentC ofOther(other.getThis(), false);
  EXPECT_FALSE(ofOther.getDocAttr().isValidObj());
  EXPECT_FALSE(ofOther.getDocPrefs().isValidObj());
  EXPECT_EQ(ofOther.acceptShapes(1, m2dNameListT()), 0);
  ofOther.scale(2);
  ofOther.changeUnitBase(1000);
  EXPECT_EQ(metaops::firstChild(other.getThis()), nullptr);
}

// The group flag is stored as text and compared with case: "yes" does not count, and a missing
// GROUP means no group.
TEST(m2dFigureC, OnlyAnUpperCaseYesMakesAGroup) {
  struct caseS {
    const char* group;  // null: setGroup(true); "": no GROUP
    bool isGroup;
  };
  const caseS cases[] = {{nullptr, true}, {"YES", true}, {"yes", false}, {"NO", false}, {"", false}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.group ? c.group : "setGroup(true)");
    metaObjectC node = metaObjectC::create(m2dFigureC::getClassKey(), true);
    const m2dFigureC figure(node.getThis(), false);
    if (!c.group) {
      // Goes through the bool overload, which has to write a spelling that isGroup accepts.
      figure.setGroup(true);
    } else if (*c.group) {
      figure.setGroup(c.group);
    }
    EXPECT_EQ(figure.isGroup(), c.isGroup);
  }
  metaObjectC node = metaObjectC::create(m2dFigureC::getClassKey(), true);
  m2dFigureC(node.getThis(), false).setGroup(false);
  // Clearing the flag stores the text "NO" instead of leaving the figure without a GROUP.
  EXPECT_EQ(metaops::utf8(m2dFigureC(node.getThis(), false).getGroup()), "NO");
}

// The reference is resolved anew with each getRefShape call, so deleting the shape turns the
// answer into an empty view and not into a view of a freed node.
TEST(m2dFigureC, TheShapeReferenceResolvesToItsShapeUntilTheShapeIsDeleted) {
  metaObjectC tree = m2dLoad("HATCH_INDEX");
  const m2dFigureC figure(tree.getThis(), false);
  const metaTreePtrT line = figure.getFigurItems().getItemNode(0);
  figure.setRefShape(line);
  EXPECT_EQ(figure.getRefShape().getThis(), line);
  EXPECT_TRUE(figure.getFigurItems().delItem(0));
  EXPECT_FALSE(figure.getRefShape().isValidObj());
}

TEST(m2dPrototypes, DrawingAndFigureDispatchAtLevelFourAndTextAtLevelThree) {
  struct caseS {
    // The address of the global registry pointer, not its value: the loop dereferences it and
    // checks the registry that is in place at that moment.
    metaObjClassRegistryC* const* registry;
    const char* name;
    int32_t level;
  };
  const caseS cases[] = {{&metaRegistry2dDocuments, "DRAWING", 4},
                         {&metaRegistry2dDocuments, "FIGURE", 4},
                         {&metaRegistry2dShapes, "TEXT", 3}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    const metaObjClassRegistryC* registry = *c.registry;
    ASSERT_NE(registry, nullptr);
    bool found = false;
    for (uint32_t k = 0; k < registry->count(); ++k) {
      if (registry->at(k).name != c.name) continue;
      found = true;
      EXPECT_EQ(registry->at(k).level, c.level);
      // A registered prototype holds no node while idle; it is given one just for the time of a
      // dispatched call.
      EXPECT_EQ(registry->at(k).prototype->getThis(), nullptr);
    }
    // Without this a class missing from the registry would pass unnoticed, as the checks inside
    // the loop would never run.
    EXPECT_TRUE(found);
  }
  // Finding some prototype is not enough: the cast shows that the object answering for the name is
  // of the specific class, so its overrides are the ones called.
  EXPECT_NE(dynamic_cast<m2dDrawingC*>(m2dDocumentC::findPrototype(mzComStringC("DRAWING"))), nullptr);
  EXPECT_NE(dynamic_cast<m2dFigureC*>(m2dDocumentC::findPrototype(mzComStringC("FIGURE"))), nullptr);
  EXPECT_NE(dynamic_cast<m2dTextC*>(mBaseShape2dC::findPrototype(mzComStringC("TEXT"))), nullptr);
}

// A text class registered above the library's level whose scale throws.
class throwingTextC : public m2dTextC {
 public:
  // Notes the node lent by the dispatcher before throwing, which lets the test tell that the call
  // arrived here with a node set.
  int32_t scale(double) const override {
    seen = getThis();
    throw std::runtime_error("scale failed");
  }
  // Mutable because scale is const and still has to record its node.
  mutable metaTreePtrT seen = nullptr;
};

// Scaling dispatches twice, first to the figure's prototype and then to the text's. An exception
// from the inner call must pass through both levels, and each prototype must get back the node it
// held before.
TEST(m2dPrototypes, AThrowingShapeReachesTheCallerAndEveryPrototypeHoldsItsOldNodeAgain) {
  metaObjectC tree = m2dLoad("FIGURE_UNIT");
  registryOverlayC shapes(metaRegistry2dShapes);
  throwingTextC thrower;
  metaObjectC own = metaObjectC::create(mzComStringC("OWN"), true);
  // The thrower gets a node of its own first. With null as its old value, a dispatcher that merely
  // cleared the node would look the same as one that restores it.
  thrower.ovrThis(own.getThis(), false);
  // Level 4 outranks the library's text class, which is registered at 3, so texts now dispatch to
  // the thrower.
  registerPrototype(metaRegistry2dShapes, mzComStringC("TEXT"), &thrower, 4);
  // Looked up before the failing call, so that the same prototype object can be examined
  // afterwards.
  m2dDocumentC* figure = m2dDocumentC::findPrototype(mzComStringC("FIGURE"));
  ASSERT_NE(figure, nullptr);
  EXPECT_THROW(m2dDocumentC(tree.getThis(), false).scale(2), std::runtime_error);
  EXPECT_EQ(thrower.getThis(), own.getThis());
  EXPECT_NE(thrower.seen, nullptr);
  EXPECT_EQ(figure->getThis(), nullptr);
  // The shapes before the text were scaled; the text itself was not.
  const m2dExplodedDimsC exploded = m2dFigureC(tree.getThis(), false).getExplodedDimensions();
  // A failed scale is not rolled back. The line's end is already doubled, from 20 to 40, while the
  // text keeps its height of 3, which scaling would have made 6. A caller that catches the
  // exception holds a partly scaled figure.
  EXPECT_EQ(mBaseLine2dC(exploded.getItemNode(0), false).getSecondPoint(), vec2(40, 0));
  EXPECT_EQ(m2dTextC(exploded.getItemNode(1), false).getHeight(), 3.0);
}

}  // namespace
