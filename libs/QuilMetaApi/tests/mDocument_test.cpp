// Document-independent blocks: document name and identification, classification ids.
#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

namespace {

using stateE = metaObjectVirtualDataBaseC::attrStateE;

// Checks that light view classes laid over nodes of a parsed tree return a text together with a
// found state, and that a name can be written back through such a view. Each test parses a short
// text into a tree, steps through its children as siblings, and builds a temporary view per call.
// Written values are therefore read back from the tree through a second view, not from the one
// that wrote them.
TEST(mDocumentC, TextsOfTheDocumentAndOfAClassificationRecord) {
  const metaObjectC tree = metaObjectC::createFromString(
      mzComStringC("X( PART( NAME(\"bolt\") MIDENT(7) ) DOCCLASSIFYIDINFO( CLASSID(\"C1\") INSTID(\"I1\") )"
                   " DRWATTR( COMPANY(\"Acme & Co\") ) )"),
      true, 0);
  ASSERT_TRUE(tree.isValidObj());
  // The three nodes are reached by position, so the order of the elements in the text above must
  // match these steps.
  const metaTreePtrT part = metaops::firstChild(tree.getThis());
  const metaTreePtrT record = metaops::nextSibling(part);
  const metaTreePtrT attr = metaops::nextSibling(record);
  struct caseS {
    // A plain function pointer suffices because the lambdas capture nothing, which lets reads of
    // different view classes share one table.
    mzComStringC (*read)(metaTreePtrT node, stateE& state);
    metaTreePtrT node;
    std::string value;
    stateE state;
  };
  const caseS cases[] = {
      {[](metaTreePtrT n, stateE& s) { return mDocumentC(n, false).getName(s); }, part, "bolt",
       stateE::attrFound},
      // A number where a text is expected reads as the empty text.
      {[](metaTreePtrT n, stateE& s) { return mDocumentC(n, false).getMIdent(s); }, part, "",
       stateE::attrNotFound},
      {[](metaTreePtrT n, stateE& s) { return mDocClassifyIdInfoC(n, false).getClassId(s); }, record, "C1",
       stateE::attrFound},
      {[](metaTreePtrT n, stateE& s) { return mDocClassifyIdInfoC(n, false).getInstId(s); }, record, "I1",
       stateE::attrFound},
      {[](metaTreePtrT n, stateE& s) { return mDocumentAttrC(n, false).getClassificationInfo(s); }, record,
       "", stateE::attrNotFound},
      {[](metaTreePtrT n, stateE& s) { return mDocumentAttrC(n, false).getCompany(s); }, attr, "Acme & Co",
       stateE::attrFound},
      {[](metaTreePtrT n, stateE& s) { return mDocumentAttrC(n, false).getCompany(s); }, record, "",
       stateE::attrNotFound},
  };
  int32_t i = 0;
  for (const caseS& c : cases) {
    // Starts as found, so a row expecting attrNotFound passes only if the read itself changes the
    // state.
    stateE state = stateE::attrFound;
    EXPECT_EQ(metaops::utf8(c.read(c.node, state)), c.value) << "case " << i;
    EXPECT_EQ(state, c.state) << "case " << i;
    ++i;
  }
}

TEST(mDocumentC, SetNameReplacesTheNameAndAddsItWhenMissing) {
  const metaObjectC tree =
      metaObjectC::createFromString(mzComStringC("X( PART( NAME(\"bolt\") ) PART )"), true, 0);
  ASSERT_TRUE(tree.isValidObj());
  // The first PART already has a NAME and the second is empty, so the same body covers both
  // replacing and adding.
  for (metaTreePtrT part = metaops::firstChild(tree.getThis()); part; part = metaops::nextSibling(part)) {
    mDocumentC(part, false).setName(mzComStringC("nut"));
    stateE state = stateE::attrNotFound;
    EXPECT_EQ(metaops::utf8(mDocumentC(part, false).getName(state)), "nut");
    EXPECT_EQ(state, stateE::attrFound);
    // A count of 1 shows that "bolt" was replaced rather than joined by a second NAME.
    EXPECT_EQ(metaObjectC(part, false).countAttrs(mzComStringC("NAME")), 1);
  }
}

}  // namespace
