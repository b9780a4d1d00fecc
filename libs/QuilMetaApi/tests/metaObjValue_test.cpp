// Typed value elements and node views: get with its found state, set in place or creating.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "metaTestSupport.h"

namespace {

using stateE = metaObjectVirtualDataBaseC::attrStateE;

// What a view read: the state and the value as a number or a text.
struct readS {
  // Numeric reads leave text empty and text reads leave number at 0, so the test can compare all
  // three fields in every row whatever the view's kind.
  stateE state = stateE::attrNotFound;
  double number = 0;
  std::string text;
};

// Works for element views and node views alike, since both are built from a node and a flag and
// have a get that writes the state. An int result is widened to double without loss.
template <class View>
readS readNumber(metaTreePtrT node) {
  readS r;
  r.number = View(node, false).get(r.state);
  return r;
}
template <class View>
readS readText(metaTreePtrT node) {
  readS r;
  r.text = View(node, false).get(r.state).toThirdForm();
  return r;
}
readS readVariant(metaTreePtrT node) {
  readS r;
  mzComVariantC value = metaObjVariantC(node, false).get(r.state);
  int32_t held = 0;
  // getExt answers 0 when it could deliver the value as int32_t. Otherwise number keeps its 0, as
  // the missing rows expect.
  if (value.getExt(held) == 0) r.number = held;
  return r;
}

// The element view reads the element; the node view reads the element's content.
metaTreePtrT contentOf(metaTreePtrT element) {
  // The status of getFirstChild is dropped, so the null start value matters: if no child is found
  // and nothing is written, the node view gets a null node.
  metaTreePtrT first = nullptr;
  (void)store().getFirstChild(element, &first);
  return first;
}

}  // namespace

// Each row reads one element through one view. Numbers cross between the double and int views, but
// a string is never parsed as a number, and strings and keys do not stand in for each other. The
// state is what separates a stored 0 from no value: NOT_A_NUMBER as int is found with 0, EMPTY as
// double is missing with 0.
TEST(metaObjValue, GetAnswersTheValueOfItsKindOrTheDefault) {
  struct caseS {
    const char* name;
    const char* view;
    std::function<readS(metaTreePtrT element)> read;
    stateE state;
    double number;
    const char* text;
  };
  const stateE found = stateE::attrFound;
  const stateE missing = stateE::attrNotFound;
  auto dbl = readNumber<metaObjDoubleC>;
  auto integer = readNumber<metaObjIntC>;
  auto str = readText<metaObjStrC>;
  auto key = readText<metaObjKeyC>;
  // Node views take the content and not the element around it, so these readers step down to the
  // first child before reading.
  auto dblNode = [](metaTreePtrT e) { return readNumber<metaObjDoubleNodeC>(contentOf(e)); };
  auto intNode = [](metaTreePtrT e) { return readNumber<metaObjIntNodeC>(contentOf(e)); };
  auto strNode = [](metaTreePtrT e) { return readText<metaObjStrNodeC>(contentOf(e)); };
  // The int rows follow metaNumberToInt: 2.5 gives 2, values beyond the range stop at INT32_MAX or
  // INT32_MIN, and a value that is no number gives 0.
  const caseS cases[] = {
      {"DOUBLE", "double", dbl, found, 2.5, ""},
      {"INT", "double", dbl, found, 7, ""},
      {"DOUBLE", "int", integer, found, 2, ""},
      {"FRACTION", "int", integer, found, 2, ""},
      {"NEGATIVE_FRACTION", "int", integer, found, -2, ""},
      {"HUGE", "int", integer, found, INT32_MAX, ""},
      {"NEGATIVE_HUGE", "int", integer, found, INT32_MIN, ""},
      {"NOT_A_NUMBER", "int", integer, found, 0, ""},
      {"STRING", "double", dbl, missing, 0, ""},
      {"NUMBER_TEXT", "int", integer, missing, 0, ""},
      {"EMPTY", "double", dbl, missing, 0, ""},
      {"EMPTY_NODE", "int", integer, missing, 0, ""},
      {"STRING", "string", str, found, 0, "text"},
      {"INT", "string", str, missing, 0, ""},
      {"KEY", "string", str, missing, 0, ""},
      {"KEY", "key", key, found, 0, "WORD"},
      {"STRING", "key", key, missing, 0, ""},
      {"EMPTY", "key", key, missing, 0, ""},
      {"VARIANT", "variant", readVariant, found, 12, ""},
      {"INT", "variant", readVariant, missing, 0, ""},
      {"DOUBLE", "double node", dblNode, found, 2.5, ""},
      {"FRACTION", "int node", intNode, found, 2, ""},
      {"NOT_A_NUMBER", "int node", intNode, found, 0, ""},
      {"STRING", "double node", dblNode, missing, 0, ""},
      {"STRING", "string node", strNode, found, 0, "text"},
      {"INT", "string node", strNode, missing, 0, ""},
      {"EMPTY", "string node", strNode, missing, 0, ""},
  };
  metaFixtureC fixture("values.psx");
  for (const caseS& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as " + c.view);
    metaObjectC element = fixture.input(c.name);
    const readS r = c.read(element);
    EXPECT_EQ(r.state, c.state);
    EXPECT_EQ(r.number, c.number);
    EXPECT_EQ(r.text, c.text);
    // A get must leave the tree alone, also in the rows where it finds nothing and answers the
    // default.
    EXPECT_TRUE(sameTree(element, fixture.part(c.name, "IN")));
  }
  // Views without node.
  stateE state = found;
  // The state still holds found at this point, so the missing state checked next was written by
  // this call.
  EXPECT_EQ(metaObjDoubleC().get(state), 0.0);
  EXPECT_EQ(state, missing);
  EXPECT_TRUE(metaObjStrNodeC().get(state).isEmpty());
  EXPECT_EQ(state, missing);
  EXPECT_EQ(metaObjIntC().getOrZero(), 0);
  EXPECT_TRUE(metaObjKeyC().getOrEmpty().isEmpty());
}

// Each row writes through one view, and the tree is compared with the expected part of the same
// name. The rows cover an element with no content, content of the view's own kind and content of
// another kind, with set and setValue both in use.
TEST(metaObjValue, SetWritesItsKindInPlaceOrCreatesTheContent) {
  // The braces with int32_t fix the type the variant is built from. The two variant rows capture
  // it by reference, so it has to outlive the loop below.
  const mzComVariantC twelve(int32_t{12});
  struct caseS {
    const char* name;
    std::function<void(metaTreePtrT element)> write;
  };
  const caseS cases[] = {
      {"SET_DOUBLE_EMPTY", [](metaTreePtrT e) { metaObjDoubleC(e, false).set(2.5); }},
      {"SET_INT_EMPTY", [](metaTreePtrT e) { metaObjIntC(e, false).set(7); }},
      {"SET_INT_ON_DOUBLE", [](metaTreePtrT e) { metaObjIntC(e, false).setValue(7); }},
      {"SET_DOUBLE_ON_INT", [](metaTreePtrT e) { metaObjDoubleC(e, false).set(2.5); }},
      {"SET_STRING_EMPTY", [](metaTreePtrT e) { metaObjStrC(e, false).set("new"); }},
      {"SET_STRING_ON_STRING", [](metaTreePtrT e) { metaObjStrC(e, false).setValue("new"); }},
      {"SET_STRING_ON_NUMBER", [](metaTreePtrT e) { metaObjStrC(e, false).set("new"); }},
      {"SET_KEY_ON_KEY", [](metaTreePtrT e) { metaObjKeyC(e, false).set("NEW"); }},
      {"SET_KEY_EMPTY", [](metaTreePtrT e) { metaObjKeyC(e, false).set("NEW"); }},
      {"SET_NUMBER_ON_STRING", [](metaTreePtrT e) { metaObjDoubleC(e, false).set(2.5); }},
      {"SET_VARIANT_EMPTY", [&](metaTreePtrT e) { metaObjVariantC(e, false).set(twelve); }},
      {"SET_VARIANT_ON_EMPTY_NODE", [&](metaTreePtrT e) { metaObjVariantC(e, false).set(twelve); }},
      {"SET_NODE_STRING", [](metaTreePtrT e) { metaObjStrNodeC(contentOf(e), false).set("new"); }},
      {"SET_NODE_NUMBER_ON_STRING", [](metaTreePtrT e) { metaObjDoubleNodeC(contentOf(e), false).set(2.5); }},
      {"SET_NODE_INT", [](metaTreePtrT e) { metaObjIntNodeC(contentOf(e), false).setValue(7); }},
  };
  metaFixtureC fixture("values.psx");
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    metaObjectC element = fixture.input(c.name);
    c.write(element);
    EXPECT_TRUE(sameTree(element, fixture.expected(c.name)));
  }
  // Writing through views without a node has no result to compare; the calls only have to return.
  metaObjDoubleC().set(1.0);
  metaObjDoubleNodeC().set(1.0);
}

// Both views work on the same stored number: -5 written by the int view is found as -5.0 by the
// double view. The state starts as missing, so found has to come from the first get.
TEST(metaObjValue, AnIntegerWrittenReadsBackAsANumberOfEitherView) {
  metaObjectC element = metaObjectC::create("E", true);
  stateE state = stateE::attrNotFound;
  metaObjIntC(element.getThis(), false).set(-5);
  EXPECT_EQ(metaObjDoubleC(element.getThis(), false).get(state), -5.0);
  EXPECT_EQ(state, stateE::attrFound);
  EXPECT_EQ(metaObjIntC(element.getThis(), false).get(state), -5);
  EXPECT_EQ(state, stateE::attrFound);
}

// The accessor pattern of the model classes: getSafeAttr, then a borrowing typed view.
TEST(metaObjValue, ReadingAMissingAttributeAddsAnEmptyElement) {
  metaFixtureC fixture("elements.psx");
  metaObjectC element = fixture.input("SAFEATTR_MISSING");
  stateE state = stateE::attrFound;
  // getSafeAttr adds C when it is absent, so this read changes the tree even though get itself
  // writes nothing. The new element has no content, hence the missing state and 0.0.
  EXPECT_EQ(metaObjDoubleC(element.getSafeAttr("C"), false).get(state), 0.0);
  EXPECT_EQ(state, stateE::attrNotFound);
  EXPECT_TRUE(sameTree(element, fixture.expected("SAFEATTR_MISSING")));
  // Now C exists, so the repeated getSafeAttr calls reach the same element: the 1.5 written
  // through one temporary view is read back through the next.
  metaObjDoubleC(element.getSafeAttr("C"), false).set(1.5);
  EXPECT_EQ(metaObjDoubleC(element.getSafeAttr("C"), false).get(state), 1.5);
  EXPECT_EQ(state, stateE::attrFound);
}

// The limits have to be handled before any conversion, because casting a double outside the
// int32_t range is undefined in C++.
TEST(metaNumberToInt, TruncatesTowardZeroAndClampsToTheIntegerRange) {
  struct caseS {
    double value;
    int32_t expected;
  };
  // The rows sit on both sides of the limits: 2147483646.9 is still in range and loses its
  // fraction, while 2147483648.0 is one above INT32_MAX and is held there. NAN compares false with
  // any bound, so range checks alone do not settle it; its answer is 0.
  const caseS cases[] = {{2.75, 2},
                         {-2.75, -2},
                         {0.5, 0},
                         {-0.5, 0},
                         {2147483646.9, 2147483646},
                         {2147483647.0, INT32_MAX},
                         {2147483648.0, INT32_MAX},
                         {-2147483648.0, INT32_MIN},
                         {-2147483649.5, INT32_MIN},
                         {1e300, INT32_MAX},
                         {-INFINITY, INT32_MIN},
                         {INFINITY, INT32_MAX},
                         {NAN, 0}};
  for (const caseS& c : cases) EXPECT_EQ(metaNumberToInt(c.value), c.expected) << c.value;
}
