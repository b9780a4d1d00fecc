// Copies and attachments of project-shell tables and variants: the setters that replace a
// document's table or variants by a copy, the detached nodes a writer makes, and the attaching of
// such nodes as the last entry.
#include <gtest/gtest.h>

#include "QuilMetaApi/pshell/pShellDoc.h"
#include "metaTestSupport.h"

namespace {

// The first and second child element of a PAIR case tree.
metaTreePtrT childAt(const metaObjectC& tree, int32_t position) { return tree.getAttrAt(position); }

TEST(pShellDocBaseC, SetVarTableAndSetVariantsReplaceTheContentByACopy) {
  metaFixtureC fixture("pshellCopies.psx");
  const metaObjectC tree = fixture.input("COPY");
  const pShellDocBaseC target(childAt(tree, 0), false);
  const pShellDocBaseC source(childAt(tree, 1), false);
  target.setVarTable(source.getVarTable());
  target.setVariants(source.getVariants());
  EXPECT_TRUE(sameTree(tree.getThis(), fixture.expected("COPY")));
  EXPECT_NE(target.getVarTable().getItem(0).getThis(), source.getVarTable().getItem(0).getThis())
      << "copies, not the source's nodes";
  EXPECT_EQ(target.getVarTable().getThis(), target.getVarSetTable().getThis()) << "one element, two names";

  // A document's own table and variants leave it as it is.
  target.setVarTable(target.getVarTable());
  target.setVariants(target.getVariants());
  EXPECT_TRUE(sameTree(tree.getThis(), fixture.expected("COPY")));

  target.setVarTable(pShellVarTableC());
  target.setVariants(pShellVariantsC());
  EXPECT_TRUE(sameTree(tree.getThis(), fixture.expected("EMPTIED")));
  pShellDocBaseC().setVarTable(source.getVarTable());  // a view without node writes nothing
}

TEST(pShellDocBaseC, CreatedNodesAreDetachedElementsOfTheirKind) {
  const pShellDocBaseC document = pShellDocBaseC::createNode();
  const metaObjectC holder = metaObjectVirtualDataBaseC::create("MEMBERS", true);
  ASSERT_TRUE(holder.appendAttr(document.getThis()));  // the tree owns the node from here on
  EXPECT_TRUE(document.isValidClass());
  EXPECT_EQ(holder.getAttrCount(), 1);

  const pShellVarTabLineC line = pShellVarTabLineC::create(true);
  const pShellVarTableC table = pShellVarTableC::create(true);
  const pShellVariantsC variants = pShellVariantsC::create(true);
  const struct {
    const metaObjectVirtualDataBaseC* made;
    const char* key;
  } cases[] = {{&line, "VARSET"}, {&table, "VARSETTABLE"}, {&variants, "VARIANTS"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(c.made->isValidClass(c.key)) << c.key;
    EXPECT_EQ(c.made->getParent(), nullptr) << c.key;
    EXPECT_EQ(c.made->getAttrCount(), 0) << c.key;
  }
}

TEST(pShellVarTableC, InsertItemAttachesADetachedNodeLastAndRefusesOthers) {
  metaFixtureC fixture("pshellCopies.psx");
  const metaObjectC tree = fixture.input("ATTACHED");
  const pShellVarTableC table(childAt(tree, 0), false);
  const pShellVariantsC variants(childAt(tree, 1), false);

  // Nodes that are no detached entry of the list leave both lists as they are.
  pShellVarTabLineC inTree(table.getItem(0).getThis(), false);
  const pShellVariantC other = pShellVariantC::create(true);
  pShellVarTabLineC ofAnotherKind(other.getThis(), false);
  pShellVarTabLineC none;
  for (pShellVarTabLineC* refused : {&inTree, &ofAnotherKind, &none})
    EXPECT_FALSE(table.insertItem(*refused).isValidObj()) << canon(refused->getThis());
  pShellVariantC variantInTree(variants.getItem(0).getThis(), false);
  EXPECT_FALSE(variants.insertItem(variantInTree).isValidObj());
  pShellVarTabLineC line = pShellVarTabLineC::create(true);
  EXPECT_FALSE(pShellVarTableC().insertItem(line).isValidObj()) << "a list without node";
  EXPECT_TRUE(sameTree(tree.getThis(), fixture.input("ATTACHED").getThis()));

  // The owning views of detached nodes borrow them once attached: the tree releases them.
  const pShellVarValueC value = line.addItem();
  value.setVarName("L");
  value.setVarValue("2");
  const pShellVarTabLineC attached = table.insertItem(line);
  EXPECT_EQ(attached.getThis(), line.getThis()) << "the node itself, not a copy";
  EXPECT_EQ(table.getLastItem().getThis(), line.getThis());

  pShellVariantC variant = pShellVariantC::create(true);
  variant.setVarName("IDNR");
  variant.setVarValue("A2");
  variant.setPreview("/t/A2.bmp");
  pShellStringListT bitmaps;
  ASSERT_TRUE(bitmaps.add(mzComStringC("/t/A2.bmp")));
  variant.setBitmapFiles(bitmaps);
  variant.setPreview3d("/t/A2.stl");
  EXPECT_EQ(variants.insertItem(variant).getThis(), variant.getThis());
  EXPECT_EQ(variant.getPreview().toStdString(), "/t/A2.bmp");
  EXPECT_EQ(variant.getPreview3d().toStdString(), "/t/A2.stl");
  EXPECT_EQ(variant.getBitmapFiles().count(), 1u);
  EXPECT_TRUE(sameTree(tree.getThis(), fixture.expected("ATTACHED")));
}

}  // namespace
