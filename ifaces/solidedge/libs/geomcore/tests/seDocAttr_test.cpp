// The document attribute block: read from the text of a fixture tree (or a text of its own),
// made new and given an identification, and its class test.
#include "solidedge/seDocAttr.h"

#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seStandinTestSupport.h"

namespace {

// The text a case hands to fromText: its TEXT string, else the text form of its IN tree.
mzComStringC textOf(const metaFixtureC& fixture, const char* name) {
  metaTreePtrT text = childNamed(fixture.caseNode(name), "TEXT");
  if (text) return metaObjStrC(text, false).getOrEmpty();
  return metaObjectC(fixture.part(name, "IN"), false).toText();
}

TEST(seDocAttrC, FromTextWrapsATreeUnlessItIsABlock) {
  const metaFixtureC fixture(dataFolderInSource, "docattr.psx");
  for (const char* name :
       {"METATREE_ROOT", "DOCATTR_ROOT", "OTHER_ROOT", "EMPTY_TEXT", "BAD_TEXT", "TWO_TREES"}) {
    const seDocAttrC block = seDocAttrC::fromText(textOf(fixture, name));
    EXPECT_TRUE(block.isDocAttr()) << name;
    EXPECT_TRUE(sameTree(block.getThis(), fixture.expected(name))) << name;
    EXPECT_EQ(block.getParent(), nullptr) << name << ": the block is in no tree";
  }
}

TEST(seDocAttrC, ANewBlockWritesItsIdentification) {
  const metaFixtureC fixture(dataFolderInSource, "docattr.psx");
  const seDocAttrC block = seDocAttrC::create();
  EXPECT_EQ(block.getParent(), nullptr);
  block.setIdent(mzComStringC("K-100"));
  EXPECT_TRUE(sameTree(block.getThis(), fixture.expected("CREATED")));
  block.setIdent(mzComStringC("K-100"));
  EXPECT_TRUE(sameTree(block.getThis(), fixture.expected("CREATED"))) << "written in place";
}

TEST(seDocAttrC, IsDocAttrOnlyForADocAttrElement) {
  const metaObjectC part = parseTree("PART( DOCATTR )");
  EXPECT_FALSE(seDocAttrC().isDocAttr()) << "an empty view";
  EXPECT_FALSE(seDocAttrC(part.getThis()).isDocAttr()) << "another element";
  EXPECT_TRUE(seDocAttrC(part.findAttr(mzComStringC("DOCATTR"))).isDocAttr());
  {
    const seDocAttrC borrowed(part);
    EXPECT_EQ(borrowed.getThis(), part.getThis()) << "the same node";
  }
  EXPECT_TRUE(part.hasAttr(mzComStringC("DOCATTR"))) << "a borrowing view leaves the node alive";
}

}  // namespace
