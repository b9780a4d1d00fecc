// The project-shell members the native check-ins call by their short names: the variant found or
// appended by its pair, variables and table lines appended, the header's project folder, the
// document's default name and an entry of WANTFILES read with a default.
#include <gtest/gtest.h>

#include "QuilMetaApi/pshell/pShellHeader.h"
#include "metaTestSupport.h"

TEST(pShellVariantsC, FindOrAddVariantFindsAPairOrAppendsIt) {
  metaFixtureC fixture("pshell-checkin-views.psx");
  const struct {
    const char* value;
    const char* out;
    int32_t position;
  } cases[] = {{"A", "FOUND", 0}, {"B", "APPENDED", 1}};
  for (const auto& c : cases) {
    const metaObjectC tree = fixture.input("FINDORADD");
    const pShellVariantsC variants(tree.getThis(), false);
    const pShellVariantC entry = variants.findOrAddVariant("IDNR", c.value);
    EXPECT_TRUE(sameTree(tree.getThis(), fixture.expected(c.out))) << c.value;
    EXPECT_EQ(entry.getThis(), variants.getItem(c.position).getThis()) << c.value;
    // Asked again, the same entry comes back and nothing is added.
    EXPECT_EQ(variants.findOrAddVariant("IDNR", c.value).getThis(), entry.getThis()) << c.value;
    EXPECT_TRUE(sameTree(tree.getThis(), fixture.expected(c.out))) << c.value;
  }
}

TEST(pShellDocCheckinC, ShortNamesWriteWhereTheLongOnesDo) {
  metaFixtureC fixture("pshell-checkin-views.psx");
  const metaObjectC tree = fixture.input("WRITTEN");
  const pShellHeaderC header(tree.getThis(), false);
  header.getGlobalHeader().setDestPrjDir("/proj");
  const pShellDocCheckinC doc = header.getDocument();
  doc.setDefaultNn("bolt");
  EXPECT_EQ(doc.getVariableSet().getThis(), doc.getVariables().getThis());
  doc.getVariableSet().addVar().setVarName("d0");
  const pShellVarValueC value = doc.getCurVarSet().addVar();
  value.setVarName("d0");
  value.setVarValue("12,5");
  const pShellVarTabLineC line = doc.getVarTable().addLine();
  const pShellVarValueC tabled = line.addVar();
  tabled.setVarName("d0");
  tabled.setVarValue("7");
  (void)doc.getVarTable().addLine();
  doc.getChildView<pShellDocWantFilesC>().addStrItem("bolt.prt");
  EXPECT_TRUE(sameTree(tree.getThis(), fixture.expected("WRITTEN")));

  EXPECT_EQ(doc.getCurVarSet().findVar("d0").getVarValueAsDouble(), 12.5);
  EXPECT_EQ(doc.getVarTable().countItems(), 2);
  const pShellDocWantFilesC wanted = doc.getChildView<pShellDocWantFilesC>();
  const struct {
    int32_t index;
    const char* text;
  } entries[] = {{0, "bolt.prt"}, {1, "none"}, {-1, "none"}};
  for (const auto& e : entries) EXPECT_EQ(wanted.getItem(e.index, "none").toStdString(), e.text) << e.index;
  // A view without node answers the default and writes nothing.
  EXPECT_EQ(pShellDocWantFilesC().getItem(0, "none").toStdString(), "none");
  pShellGlobalHeaderC().setDestPrjDir("/x");
  EXPECT_FALSE(pShellVariantsC().findOrAddVariant("IDNR", "A").isValidObj());
  EXPECT_FALSE(pShellVarTableC().addLine().isValidObj());
}
