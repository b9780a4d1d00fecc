// A whole check-in description built through the views, against the shared sample, and the
// sample read back through the views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilMetaApi/pshell/pShellHeader.h"
#include "metaTestSupport.h"

namespace {

// Both tests read this one file, so a value changed in the sample has to change in the builder
// test and in the read-back test as well.
const std::string kSample = std::string(QUIL_SOURCE_DIR) + "/samples/pshell/checkin.psx";

// A failed add is reported but does not stop the loop, so the list then comes back shorter than
// the input.
pShellStringListT strings(std::initializer_list<const char*> texts) {
  pShellStringListT out;
  for (const char* text : texts) EXPECT_TRUE(out.add(mzComStringC(text)));
  return out;
}

// Copying into a vector lets one EXPECT_EQ check number, order and text of the entries together.
std::vector<std::string> texts(const pShellStringListT& list) {
  std::vector<std::string> out;
  for (uint32_t k = 0; k < list.count(); ++k) out.push_back(list[k].toStdString());
  return out;
}

// Taking the base class of the sets lets the same helper fill a table line and the current values.
// The views are const, yet the setters write: const covers the view, not the node behind it.
void addValues(const pShellVarValueSetBaseC& set, const char* length, const char* type) {
  const pShellVarValueC first = set.addItem();
  first.setVarName("LENGTH");
  first.setVarValue(length);
  const pShellVarValueC second = set.addItem();
  second.setVarName("TYPE");
  second.setVarValue(type);
}

void fillPart(const pShellDocBaseC& doc, const char* ident) {
  doc.setCadSystem("cadx");
  doc.setCadIdent(ident);
  doc.setExtension("prt");
  doc.setUnitBase(1);
}

}  // namespace

TEST(pShellCheckin, ADocumentBuiltThroughTheViewsEqualsTheSample) {
  // The root view owns the tree and has to outlive the views taken from it below. The header view
  // is fetched and dropped because only its element is needed in the tree.
  const pShellHeaderC root = pShellHeaderC::create(true);
  (void)root.getGlobalHeader();
  const pShellDocCheckinC doc = root.getDocument();
  doc.setCadSystem("cadx");
  doc.setCadIdent("flange.asm");
  // A reference runs from "$" to the closing ".", so the "-" between the two references is plain
  // text.
  doc.setDefaultNb("FL-$LENGTH.-$TYPE.");
  doc.setNormIdent("N 2501");
  doc.setExtension("asm");
  doc.setPreview("flange.png");
  doc.setPreview3d("flange.ps3");
  doc.setShow3d(1);
  doc.setUnitBase(25.4);
  doc.setUsedFiles(strings({"flange.asm", "plate.prt", "bolt.prt"}));
  doc.setWantFiles(strings({"flange.drw"}));
  doc.setBitmapFiles(strings({"flange_front.bmp", "flange_top.bmp"}));
  doc.setViewNames(strings({"front", "top"}));

  const pShellVariableSetC vars = doc.getVariables();
  const pShellVarDescC length = vars.addItem();
  length.setVarName("LENGTH");
  length.setVarType("Z");
  length.setVarUnit("mm");
  length.setVarPrec(9);
  length.setVarHidden(0);
  length.setVarDesc("Length of the flange");
  const pShellVarDescC type = vars.addItem();
  type.setVarName("TYPE");
  type.setVarType("T");
  type.setVarUnit("");
  type.setVarHidden(1);
  type.setVarDesc("Type");

  const pShellVarTableC table = doc.getVarSetTable();
  addValues(table.addItem(), "100", "A");
  addValues(table.addItem(), "200", "B");
  // The current values are a set of their own beside the table; the default number is resolved
  // from them, not from a table line.
  addValues(doc.getCurVarSet(), "100", "A");
  (void)doc.getVariants().addVariant("TYPE", "A", 0);
  (void)doc.getVariants().addVariant("TYPE", "B", 0);

  const pShellDocBaseC plate = doc.getMembers().addItem();
  fillPart(plate, "plate.prt");
  // This part goes into the plate's own members, one level deeper than the plate and the nut.
  fillPart(plate.getMembers().addItem(), "bolt.prt");
  fillPart(doc.getMembers().addItem(), "nut.prt");
  (void)doc.getSafeAttr("CREAOPTS");

  const metaObjectC sample = metaObjectVirtualDataBaseC::createFromFile(kSample.c_str(), true, 0);
  ASSERT_TRUE(sample.isValidObj()) << kSample;
  EXPECT_TRUE(sameTree(root.getThis(), sample.getThis()));
}

TEST(pShellCheckin, TheSampleReadsBackThroughTheViews) {
  const metaObjectC sample = metaObjectVirtualDataBaseC::createFromFile(kSample.c_str(), true, 0);
  ASSERT_TRUE(sample.isValidObj()) << kSample;
  // The view borrows the node, so the sample must stay alive as long as root and the views reached
  // through it.
  const pShellHeaderC root(sample.getThis(), false);
  EXPECT_TRUE(root.isValidClass(pShellHeaderC::getClassKey()));
  EXPECT_TRUE(root.getGlobalHeader().isValidClass("HEADER"));
  const pShellDocCheckinC doc = root.getDocument();
  // Starting from attrNotFound makes the first check of attrFound depend on the getter setting the
  // state.
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  EXPECT_EQ(doc.getCadSystem(state).toStdString(), "cadx");
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrFound);
  EXPECT_EQ(doc.getCadIdent().toStdString(), "flange.asm");
  EXPECT_EQ(doc.getDefaultNb().toStdString(), "FL-$LENGTH.-$TYPE.");
  EXPECT_EQ(doc.getNormIdent().toStdString(), "N 2501");
  EXPECT_EQ(doc.getExtension().toStdString(), "asm");
  EXPECT_EQ(doc.getPreview().toStdString(), "flange.png");
  EXPECT_EQ(doc.getPreview3d().toStdString(), "flange.ps3");
  EXPECT_EQ(doc.getShow3d(), 1);
  EXPECT_EQ(doc.getUnitBase(state), 25.4);
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrFound);
  // The parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(texts(doc.getUsedFiles()), (std::vector<std::string>{"flange.asm", "plate.prt", "bolt.prt"}));
  EXPECT_EQ(texts(doc.getWantFiles()), (std::vector<std::string>{"flange.drw"}));
  EXPECT_EQ(texts(doc.getBitmapFiles()), (std::vector<std::string>{"flange_front.bmp", "flange_top.bmp"}));
  EXPECT_EQ(texts(doc.getViewNames()), (std::vector<std::string>{"front", "top"}));

  const pShellVariableSetC vars = doc.getVariables();
  ASSERT_EQ(vars.countItems(), 2);
  const pShellVarDescC length = vars.findVar("LENGTH");
  EXPECT_EQ(length.getVarType().toStdString(), "Z");
  EXPECT_EQ(length.getVarUnit().toStdString(), "mm");
  EXPECT_EQ(length.getVarPrec(), 9.0);
  EXPECT_EQ(length.getVarHidden(), 0);
  EXPECT_EQ(length.getVarDesc().toStdString(), "Length of the flange");
  const pShellVarDescC type = vars.findVar("TYPE");
  EXPECT_EQ(type.getVarType().toStdString(), "T");
  EXPECT_EQ(type.getVarUnit(state).toStdString(), "");
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrFound);
  EXPECT_EQ(type.getVarHidden(), 1);
  EXPECT_EQ(type.getVarDesc().toStdString(), "Type");

  const pShellVarTableC table = doc.getVarSetTable();
  // A fatal check, since the lines after it read positions 0 and 1.
  ASSERT_EQ(table.countItems(), 2);
  EXPECT_EQ(table.getItem(0).findVar("LENGTH").getVarValue().toStdString(), "100");
  EXPECT_EQ(table.getItem(1).findVar("LENGTH").getVarValue().toStdString(), "200");
  EXPECT_EQ(table.getItem(1).findVar("TYPE").getVarValue().toStdString(), "B");
  EXPECT_EQ(doc.getCurVarSet().findVar("TYPE").getVarValue().toStdString(), "A");
  // With the current values LENGTH 100 and TYPE A, "FL-$LENGTH.-$TYPE." becomes "FL-100-A"; the
  // values of the second table line would give "FL-200-B".
  EXPECT_EQ(doc.resolveDefaultNb().toStdString(), "FL-100-A");

  const pShellVariantsC variants = doc.getVariants();
  ASSERT_EQ(variants.countItems(), 2);
  EXPECT_EQ(variants.getItem(1).getVarName().toStdString(), "TYPE");
  EXPECT_EQ(variants.getItem(1).getVarValue().toStdString(), "B");

  const pShellMemberSetC members = doc.getMembers();
  // Only direct members count here, the plate and the nut; the bolt belongs to the plate.
  ASSERT_EQ(members.countItems(), 2);
  EXPECT_EQ(members.getItem(1).getCadIdent().toStdString(), "nut.prt");
  // The search runs depth first: the document "flange.asm", then "plate.prt", then "bolt.prt"
  // below it, before "nut.prt" is reached.
  const pShellDocBaseC bolt = doc.findMemberByCadIdent("bolt.prt");
  ASSERT_TRUE(bolt.isValidObj());
  // The parent of a member is the set that holds it, not the document above that set.
  EXPECT_EQ(bolt.getParent(), members.getItem(0).getMembers().getThis());
  EXPECT_EQ(bolt.getExtension().toStdString(), "prt");
  EXPECT_EQ(bolt.getUnitBase(), 1.0);
  // hasAttr only looks, whereas getCreationOptions would create a missing element and so hide its
  // absence.
  EXPECT_TRUE(doc.hasAttr("CREAOPTS"));
}
