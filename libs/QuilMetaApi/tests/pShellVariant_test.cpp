// Variants and the variant list.
#include <gtest/gtest.h>

#include "QuilMetaApi/pshell/pShellVariant.h"
#include "metaTestSupport.h"

TEST(pShellVariantsC, AddVariantKeepsMovesOrAppendsThePair) {
  metaFixtureC fixture("pshell.psx");
  struct caseS {
    const char* value;
    int32_t replace;
    const char* out;   // case holding the list afterwards
    int32_t position;  // position of the answered entry afterwards
  };
  // The list starts with two entries, the pair TYPE/A at 0. Without replace it stays there; with
  // replace it goes to the end, position 1. The value "a" matches nothing and is appended as the
  // third entry, position 2, whatever replace says.
  const caseS cases[] = {
      {"A", 0, "KEPT", 0},
      {"A", 1, "MOVED", 1},
      {"a", 0, "ADDED", 2},  // values compare with regard to case
      {"a", 1, "ADDED", 2},
  };
  for (const caseS& c : cases) {
    // addVariant changes the list in place, so each case works on its own input tree.
    const metaObjectC tree = fixture.input("VARIANTS");
    const pShellVariantsC variants(tree.getThis(), false);
    // Taken before the call, since afterwards position 0 may hold another entry.
    const metaTreePtrT first = variants.getItem(0).getThis();
    const pShellVariantC entry = variants.addVariant("TYPE", c.value, c.replace);
    EXPECT_TRUE(sameTree(tree.getThis(), fixture.expected(c.out))) << c.value << " " << c.replace;
    EXPECT_EQ(entry.getThis(), variants.getItem(c.position).getThis()) << c.value << " " << c.replace;
    EXPECT_EQ(entry.getVarValue().toStdString(), c.value);
    if (c.replace == 0 && c.position == 0) {
      EXPECT_EQ(entry.getThis(), first);  // the very entry
    }
  }
  // Without a list node there is nothing to append to, and the answer is an invalid entry.
  EXPECT_FALSE(pShellVariantsC().addVariant("TYPE", "A", 0).isValidObj());
}

TEST(pShellVariantC, CreateAndBothClassTests) {
  const pShellVariantC made = pShellVariantC::create(true);
  made.setVarName("TYPE");
  made.setVarValue("A");
  EXPECT_EQ(made.getVarName().toStdString(), "TYPE");
  EXPECT_EQ(made.getVarValue().toStdString(), "A");
  EXPECT_EQ(made.getParent(), nullptr);
  EXPECT_TRUE(made.isValidClass());
  EXPECT_TRUE(pShellVariantC::isValidClass(made.getThis()));

  const metaObjectC other = metaObjectVirtualDataBaseC::create("VARIANTS", true);
  // A text node whose content equals the class key: the class test must look at the kind of node,
  // not just the text.
  const metaTreePtrT text = metaNewStringNode("VARIANT");
  const metaObjectC textView(text, true);
  const struct {
    metaTreePtrT node;
    bool valid;
  } cases[] = {{made.getThis(), true}, {other.getThis(), false}, {text, false}, {nullptr, false}};
  // The static and the member form must agree on every node, null included.
  for (const auto& c : cases) {
    EXPECT_EQ(pShellVariantC::isValidClass(c.node), c.valid) << canon(c.node);
    EXPECT_EQ(pShellVariantC(c.node, false).isValidClass(), c.valid) << canon(c.node);
  }
  // In C++ a member function of a derived class hides base functions of the same name, so this
  // call also checks that the one taking a key can still be reached.
  EXPECT_TRUE(made.isValidClass("VARIANT"));  // the base form stays reachable
}
