// The link's records and lists: a new negative-part entry and selection records, appending past a
// page, copies of records and lists, lists as arrays of objects and the attribute list of a key.
#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "solidworks/swRecords.h"
#include "swFakeObject.h"

namespace {

// An object of its own that counts its references.
using countedC = swlinktest::fakeObjectC<IDispatch>;

// Elements 0 and 15 would both be 1 in an identity matrix, so these checks tell the two apart.
// Whoever appends a record has to fill in its matrix before using it as a placement.
TEST(swRecords, NewRecordsHoldZeroMatricesAndNothingElse) {
  const negativePartEntry entry;
  EXPECT_EQ(entry.placement[15], 0.0) << "all zero, not the identity";
  EXPECT_EQ(entry.placement[0], 0.0);
  EXPECT_TRUE(entry.name.isEmpty());
  EXPECT_FALSE(entry.document.isValidObj());
  const raySelectionRecord ray;
  EXPECT_FALSE(ray.entity);
  EXPECT_FALSE(ray.component);
  EXPECT_EQ(ray.point, (std::array<double, 3>{0, 0, 0}));
  const selectionRecord selection;
  EXPECT_EQ(selection.matrix[15], 0.0);
  EXPECT_EQ(selection.secondMatrix[0], 0.0);
  EXPECT_TRUE(selection.references.isEmpty());
}

// Callers keep the reference appendRecord returns while they append more, so growth must add a
// page and never move earlier records. The addresses noted for the first eight are compared again
// after the ninth.
TEST(swRecords, TheNinthAppendAddsAPageAndTheFirstEightStayWhereTheyAre) {
  pageMemC<negativePartEntry, 8> list;
  std::vector<const negativePartEntry*> places;
  for (int k = 0; k < 8; ++k) {
    negativePartEntry& made = swcom::appendRecord(list);
    made.name = mzComStringC(("part" + std::to_string(k)).c_str());
    places.push_back(&made);
  }
  // Eight records fill the first page exactly; the second page comes with the ninth, not ahead of
  // it.
  EXPECT_EQ(list.pageCount(), 1u);
  negativePartEntry& ninth = swcom::appendRecord(list);
  EXPECT_EQ(list.pageCount(), 2u);
  EXPECT_EQ(list.count(), 9u);
  EXPECT_EQ(ninth.placement[15], 0.0);
  for (uint32_t k = 0; k < 8; ++k) {
    EXPECT_EQ(&list[k], places[k]);
    EXPECT_EQ(list[k].name, mzComStringC(("part" + std::to_string(k)).c_str()));
  }
}

// The object starts with one reference of its own. The record brings it to 2, the record's copy to
// 3, two list entries to 5 and the copied list to 7. An array of two elements makes it 9, and
// leaving the block gives everything back but the first.
TEST(swRecords, CopiesShareReferencesAndListsBecomeArraysOfObjects) {
  countedC object;
  {
    raySelectionRecord ray;
    // reset takes over a reference without adding one, so the record's share has to be added by
    // hand first.
    object.AddRef();
    ray.entity.reset(&object);
    ray.point = {1, 2, 3};
    const raySelectionRecord copy = ray;
    EXPECT_EQ(object.references, 3u);
    EXPECT_EQ(copy.point, ray.point);
    pageMemC<QuilCadWin::dispPtrT, 8> list;
    ASSERT_TRUE(list.add(ray.entity));
    ASSERT_TRUE(list.add(ray.entity));
    const pageMemC<QuilCadWin::dispPtrT, 8> copied(list);
    EXPECT_EQ(object.references, 7u);

    // The variant starts as a double to show that the call replaces whatever it held with an
    // array.
    _variant_t array(2.0);
    swcom::listToDispatchArray(list, 0, array);
    ASSERT_EQ(array.vt, VT_ARRAY | VT_DISPATCH);
    LONG high = 0;
    ASSERT_EQ(SafeArrayGetUBound(array.parray, 1, &high), S_OK);
    // The lower bound is 0, so an upper bound of -1 means no elements; two elements give 1.
    EXPECT_EQ(high, -1) << "count 0: an empty array";
    swcom::listToDispatchArray(list, 2, array);
    ASSERT_EQ(SafeArrayGetUBound(array.parray, 1, &high), S_OK);
    EXPECT_EQ(high, 1);
    EXPECT_EQ(object.references, 9u) << "each element a reference of its own";
    // The list has two entries, so a count of 3 is refused with an error. The array made before
    // stays as it was: its two references are still part of the next count.
    EXPECT_THROW(swcom::listToDispatchArray(list, 3, array), _com_error);
    // This list holds bare pointers and adds no reference. The count goes from 9 to 8: two
    // released with the old array, one added by the new element.
    pageMemC<IDispatch*, 8> plain;
    ASSERT_TRUE(plain.add(&object));
    swcom::listToDispatchArray(plain, 1, array);
    EXPECT_EQ(object.references, 8u) << "the earlier array went, one element came";
  }
  EXPECT_EQ(object.references, 1u);
}

TEST(swRecords, TheFirstPairWithTheKeyAndAListGivesTheAttributeList) {
  // The tree below cannot be parsed without the store, so its absence ends the test here with a
  // clear message.
  ASSERT_NE(getMetaTreeApi(), nullptr) << "the tree store of the installation";
  // Three pairs carry the key "doc". The first has no list and is passed over, the second gives
  // the list with "b", and the third with "c" is never reached. The pair "other" shows that a list
  // under a different key does not count.
  const metaObjectC tree = metaObjectC::createFromString(
      mzComStringC(
          "CREAOPTATTRMAP("
          " PAIR( CREAOPTATTRMAPKEY(\"doc\") )"
          " PAIR( CREAOPTATTRMAPKEY(\"other\") EXTATTRLIST( EXTATTRSTR( NAME(\"a\") VALUE(\"1\") ) ) )"
          " PAIR( CREAOPTATTRMAPKEY(\"doc\") EXTATTRLIST( EXTATTRSTR( NAME(\"b\") VALUE(\"2\") ) ) )"
          " PAIR( CREAOPTATTRMAPKEY(\"doc\") EXTATTRLIST( EXTATTRSTR( NAME(\"c\") VALUE(\"3\") ) ) ) )"),
      true, 0);
  ASSERT_TRUE(tree.isValidObj());
  const mDocumentCreationOptionAttrMapC map(tree.getThis(), false);
  const mExtAttrListC found = swcom::attributeListForKey(map, mzComStringC("doc"));
  ASSERT_TRUE(found.isValidObj());
  EXPECT_TRUE(found.getExtAttr(mzComStringC("b")).isValidObj()) << "the first pair with a list";
  EXPECT_FALSE(swcom::attributeListForKey(map, mzComStringC("none")).isValidObj());
  EXPECT_FALSE(swcom::attributeListForKey(map, mzComStringC("DOC")).isValidObj()) << "keys with case";
}

}  // namespace
