// Variable descriptions, value sets and the lookup by variable name.
#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/pshell/pShellDoc.h"
#include "metaTestSupport.h"

namespace {

struct findVarCaseS {
  const char* set;   // VARIABLES or CURVARSET
  const char* name;  // searched name
  int32_t index;     // position of the expected VAR in its set, -1 for none
};

// The VAR that findVar answers on the named set of the document, as its position in that set.
int32_t foundIndex(const pShellDocBaseC& doc, const std::string& set, const mzComStringC& name) {
  // Only the exact text VARIABLES selects this branch; a case with any other set name is answered
  // from CURVARSET.
  if (set == "VARIABLES") {
    const pShellVariableSetC vars = doc.getVariables();
    const pShellVarDescC found = vars.findVar(name);
    if (!found.isValidObj()) return -1;
    for (int32_t k = 0; k < vars.countItems(); ++k) {
      // Compares the nodes, not the names: with two entries named Length, only the node tells
      // which of them findVar answered. The result -2 matches no expected index, so a stray node
      // fails the test instead of passing as "not found".
      if (vars.getItem(k).getThis() == found.getThis()) return k;
    }
    return -2;  // a node that is no item of the set
  }
  const pShellCurVarSetC values = doc.getCurVarSet();
  const pShellVarValueC found = values.findVar(name);
  if (!found.isValidObj()) return -1;
  for (int32_t k = 0; k < values.countItems(); ++k) {
    if (values.getItem(k).getThis() == found.getThis()) return k;
  }
  return -2;
}

}  // namespace

TEST(pShellVarSets, FindVarTakesTheFirstEqualNameOfItsOwnSet) {
  metaFixtureC fixture("pshell.psx");
  const metaObjectC tree = fixture.input("VARS");
  const pShellDocBaseC doc(tree.getThis(), false);
  // LENGTH stands at 0 ahead of the first Length at 1, so a lookup that ignored case would answer
  // 0 for "Length". Names held by just one set show that neither lookup falls back on the other.
  const findVarCaseS cases[] = {
      {"VARIABLES", "Length", 1},                               // two entries of that name: the first
      {"VARIABLES", "LENGTH", 0},                               // case counts
      {"VARIABLES", "length", -1}, {"VARIABLES", "Width", -1},  // only in CURVARSET
      {"VARIABLES", "", -1},       {"CURVARSET", "Width", 0},
      {"CURVARSET", "Length", 1},  {"CURVARSET", "LENGTH", -1},  // only in VARIABLES
  };
  for (const findVarCaseS& c : cases) {
    EXPECT_EQ(foundIndex(doc, c.set, c.name), c.index) << c.set << " " << c.name;
  }
  // Length is in both sets, so the content is read too: the description answers its type, the
  // value entry its value.
  EXPECT_EQ(doc.getVariables().findVar("Length").getVarType().toStdString(), "T");
  EXPECT_EQ(doc.getCurVarSet().findVar("Length").getVarValue().toStdString(), "5");
}

TEST(pShellVarSets, EmptySetsAndViewsWithoutNodeFindNothing) {
  metaFixtureC fixture("pshell.psx");
  const metaObjectC tree = fixture.input("VARS");
  const pShellDocBaseC doc(tree.getThis(), false);
  const pShellVarTabLineC line = doc.getVarSetTable().getItem(0);
  // The line has to exist; otherwise the failed lookup below would come from a view without node
  // and not from an empty set.
  ASSERT_TRUE(line.isValidObj());
  EXPECT_EQ(line.countItems(), 0);
  const pShellVarValueC none = line.findVar("Length");
  EXPECT_FALSE(none.isValidObj());
  // Preset to the opposite of the expected state, so the check fails if the getter leaves it
  // untouched.
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrFound;
  EXPECT_EQ(none.getVarValue(state).toStdString(), "");
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrNotFound);

  EXPECT_FALSE(pShellVariableSetC().findVar("Length").isValidObj());
  EXPECT_FALSE(pShellCurVarSetC().findVar("Length").isValidObj());
  EXPECT_EQ(doc.getVarSetTable().getItem(1).findVar("Length").getThis(), nullptr);  // past the end
}

TEST(pShellVarSets, CountVarsCountsTheValueEntriesOfItsOwnSet) {
  metaFixtureC fixture("pshell.psx");
  const metaObjectC tree = fixture.input("VARS");
  const pShellDocBaseC doc(tree.getThis(), false);
  const pShellCurVarSetC values = doc.getCurVarSet();
  // The LENGTH entry of VARIABLES is not counted here.
  EXPECT_EQ(values.countVars(), 2);  // Width and Length
  EXPECT_EQ(doc.getVarSetTable().getItem(0).countVars(), 0);
  EXPECT_EQ(pShellCurVarSetC().countVars(), 0);
}

TEST(pShellVarDescC, TypedElementsReadBackAndReportTheirState) {
  const metaObjectC tree = metaObjectVirtualDataBaseC::create("VARIABLES", true);
  const pShellVariableSetC vars(tree.getThis(), false);
  const pShellVarDescC var = vars.addItem();
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrFound;
  // Reading an absent element answers 0.0 and attrNotFound, yet changes the tree: the element is
  // there afterwards. A caller that must not alter the document cannot use this getter as a mere
  // test.
  EXPECT_EQ(var.getVarPrec(state), 0.0);
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrNotFound);
  EXPECT_TRUE(var.hasAttr("VARPREC"));  // the getter appended it
  var.setVarPrec(9);
  var.setVarHidden(1);
  var.setVarType("Z");
  // state still holds attrNotFound from the first read, so attrFound must come from this call.
  EXPECT_EQ(var.getVarPrec(state), 9.0);
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrFound);
  EXPECT_EQ(var.getVarHidden(), 1);
  EXPECT_EQ(var.getVarType().toStdString(), "Z");
  // The getter and the setters worked inside the one VAR and added no further item.
  EXPECT_EQ(vars.countItems(), 1);
  // Descriptions and values share the element key VAR, so the key alone does not tell them apart;
  // the enclosing set does.
  EXPECT_EQ(pShellVarDescC::getClassKey().toStdString(), "VAR");
  EXPECT_EQ(pShellVarValueC::getClassKey().toStdString(), "VAR");
  EXPECT_EQ(pShellCurVarSetC::getClassKey().toStdString(), "CURVARSET");
}

TEST(pShellVarBaseC, GetVarValueAsDoubleReadsADecimalComma) {
  const struct {
    const char* text;
    double value;
    bool number;  // the conversion's ok flag
  } cases[] = {{"12,5", 12.5, true}, {"12.5", 12.5, true}, {"-0,25", -0.25, true}, {"7", 7.0, true},
               {"", 0.0, false},     {"long", 0.0, false}, {"12,5mm", 0.0, false}};
  for (const auto& c : cases) {
    // A new VAR for each text, so no value is left over from the case before.
    const metaObjectC var = metaObjectC::create(pShellVarValueC::getClassKey(), true);
    const pShellVarValueC value(var.getThis(), false);
    value.setVarValue(c.text);
    // Exact comparison works because 12.5, -0.25 and 7 have exact binary forms. For "12,5mm" the
    // answer is 0.0, not 12.5: a text that is a number only at its start does not convert.
    EXPECT_EQ(value.getVarValueAsDouble(), c.value) << c.text;
    // Starts as the opposite of the expected flag: for "long" it is true before the call and must
    // come back false.
    bool ok = !c.number;
    EXPECT_EQ(value.getVarValueAsDouble(ok), c.value) << c.text;
    EXPECT_EQ(ok, c.number) << c.text;
    EXPECT_EQ(value.getVarValue(), mzComStringC(c.text)) << c.text << ": the stored text stays";
  }
}

TEST(pShellVarDescC, AWholePrecisionIsWrittenAsANumber) {
  metaFixtureC fixture("pshell.psx");
  const metaObjectC var = metaObjectC::create(pShellVarDescC::getClassKey(), true);
  pShellVarDescC(var.getThis(), false).setVarPrec(3);
  EXPECT_TRUE(sameTree(var.getThis(), fixture.expected("VARPREC")));
  // Guards the check above: the same 3 parsed as an integer must differ, which shows that sameTree
  // compares the kind of number and not just its value.
  EXPECT_FALSE(sameTree(var.getThis(), parseTree("VAR( VARPREC(3) )").getThis())) << "not an integer";
  EXPECT_EQ(pShellVarDescSetBaseC::keyVariables(), pShellVariableSetC::getClassKey());
  EXPECT_EQ(pShellVarDescSetBaseC::keyVariables(), mzComStringC("VARIABLES"));
}
