// The check-in's DOCUMENT writers: each kind of document in its order, and the description
// lookup that keeps a variable from being described twice.
#include "natcheckio/natCheckinDoc.h"

#include <gtest/gtest.h>

#include <string>

#include "QuilMetaApi/tests/metaTestSupport.h"

namespace {

// The tests fill a content record in memory, have the writers turn it into a tree and compare that
// tree with a named case of orders.psx in this folder. The builder functions below make one record
// per kind of document, and a test that needs a variation changes single fields of such a record.
// What the writers need to know about view files comes from the record itself.
const char* const kData = "ifaces/solidedge/libs/geomcore/natcheckio/tests/data";

using varsT = std::vector<checkinVarDescS>;
using valuesT = std::vector<checkinVarValueS>;

// The view files and identity of a document named name with the extension, in the folders "/t"
// (temporary) and "/p"; an STL path is always known, its file exists when stl is set.
checkinDocContentS filesOf(const char* name, const char* extension, bool stl) {
  checkinDocContentS content;
  const mzComStringC base(name);
  // For "Bracket" and ".par" this gives "/t/Bracket.bmp", "/t/Bracket.stl", the file name
  // "Bracket.par" and the full path "/p/Bracket.par".
  content.bitmap = mzComStringC("/t/") + base + mzComStringC(".bmp");
  content.stl = mzComStringC("/t/") + base + mzComStringC(".stl");
  // The flag alone tells the writer that the STL file is there; no test here creates anything
  // under "/t".
  content.stlExists = stl;
  content.fileName = base + mzComStringC(extension);
  // The full path and the identity are both made from fileName, so they must come after the line
  // that sets it.
  content.fullPath = mzComStringC("/p/") + content.fileName;
  content.cadIdent = content.fileName;
  content.extension = mzComStringC(extension);
  content.defaultNb = mzComStringC("$IDNR.");
  content.cadSystem = mzComStringC("SolidEdge");
  return content;
}

// A part inside an assembly: it is not top level and has no STL file, while kind keeps its
// default. The MEMBERPART case writes it alone, and the two assembly builders nest it as a member.
checkinDocContentS memberPart() {
  checkinDocContentS content = filesOf("Sheet", ".psm", false);
  content.topLevel = false;
  content.variables = {{checkinVarSourceE::documentVariable, "Length", "mm"}};
  content.values = {{"Length", "10"}};
  return content;
}

// A single part with one description from each of three sources: a variable, a property and the
// document number. Like memberPart it leaves kind at its default.
checkinDocContentS part() {
  checkinDocContentS content = filesOf("Bracket", ".par", true);
  content.unitBase = 25.4;
  content.variables = {{checkinVarSourceE::documentVariable, "Length", "mm"},
                       {checkinVarSourceE::documentProperty, "Material", ""},
                       {checkinVarSourceE::documentNumber, "IDNR", ""}};
  // Values are matched to their descriptions by name. Only Material sets the third field; the
  // other two leave it at its default.
  content.values = {{"Length", "10"}, {"Material", "Steel", true}, {"IDNR", "Bracket"}};
  return content;
}

// The values of a family stand in lines, one list per family member, while the descriptions are
// given once for them all: Length is 10 in the first line and 20 in the second.
checkinDocContentS partFamily() {
  checkinDocContentS content = filesOf("Bolt", ".par", true);
  content.kind = checkinDocKindE::partFamily;
  content.variables = {{checkinVarSourceE::partFamilyVariable, "Length", "mm"},
                       {checkinVarSourceE::documentProperty, "Material", ""}};
  content.lines = {{{"Length", "10"}, {"Material", "Steel", true}},
                   {{"Length", "20"}, {"Material", "Brass", true}}};
  return content;
}

// An assembly with a part and a nested assembly as members. The nested one has neither variables
// nor values, so the case also covers a member without any.
checkinDocContentS assembly() {
  checkinDocContentS content = filesOf("Frame", ".asm", true);
  content.kind = checkinDocKindE::assembly;
  content.variables = {{checkinVarSourceE::documentNumber, "IDNR", ""}};
  content.values = {{"IDNR", "Frame"}};
  checkinDocContentS sub = filesOf("Sub", ".asm", true);
  sub.kind = checkinDocKindE::assembly;
  sub.topLevel = false;
  content.members = {memberPart(), sub};
  return content;
}

checkinDocContentS assemblyFamily() {
  checkinDocContentS content = filesOf("Rack", ".asm", true);
  content.kind = checkinDocKindE::assemblyFamily;
  content.variables = {{checkinVarSourceE::assemblyFamilyVariable, "Width", "mm"},
                       {checkinVarSourceE::documentNumber, "IDNR", ""}};
  // Three files for two variants: "Large" has an empty bitmap path below, and therefore no bitmap
  // is listed for it here.
  content.usedFilesFirst = {"/t/Small.bmp", "/t/Small.stl", "/t/Large.stl"};
  content.lines = {{{"Width", "100"}, {"IDNR", "Small"}}, {{"Width", "200"}, {"IDNR", "Large"}}};
  content.variants = {{"Small", "/t/Small.bmp", "/t/Small.stl"}, {"Large", "", "/t/Large.stl"}};
  content.members = {memberPart()};
  // The document has a number of its own, "Rack", beside the numbers "Small" and "Large" that its
  // lines give to the variants.
  content.values = {{"IDNR", "Rack"}};
  return content;
}

TEST(natCheckinDoc, EachKindOfDocumentIsWrittenInItsOrder) {
  metaFixtureC fixture(kData, "orders.psx");
  struct caseS {
    const char* name;
    checkinDocContentS (*content)();
  };
  const caseS cases[] = {{"MEMBERPART", &memberPart},
                         {"PARTFAMILY", &partFamily},
                         {"ASSEMBLY", &assembly},
                         {"ASSEMBLYFAMILY", &assemblyFamily}};
  for (const caseS& c : cases) {
    // Each kind is written to a new node, so nothing from the case before can appear in the tree
    // being compared.
    const pShellDocBaseC document(pShellDocBaseC::createNode().getThis(), true);
    writeCheckinDocument(document, c.content());
    EXPECT_TRUE(sameTree(document.getThis(), fixture.expected(c.name))) << c.name;
  }
  // Without a node nothing is written (and nothing fails).
  writeCheckinDocument(pShellDocBaseC(), part());
}

TEST(natCheckinDoc, TheTreeHoldsTheDocumentBeforeTheHeader) {
  metaFixtureC fixture(kData, "orders.psx");
  pShellHeaderC header = pShellHeaderC::create(true);
  const pShellDocCheckinC document = writeCheckinTree(header, part());
  EXPECT_TRUE(sameTree(header.getThis(), fixture.expected("PART")));
  // Compares the nodes themselves, not their content: the returned document must be the one the
  // header hands out.
  EXPECT_EQ(document.getThis(), header.getDocument().getThis());
  // Counted after getDocument() has run, so a second document node made by that call would raise
  // the count above two.
  EXPECT_EQ(header.getAttrCount(), 2) << "reading the document again adds nothing";
}

// The extension is set between the two calls, so a second value that was appended instead of
// replacing the first would come after the extension and differ from TWICE. The second spelling
// differs in case, which shows that the latest text is taken as given.
TEST(natCheckinDoc, ASecondCadSystemStaysInThePlaceOfTheFirst) {
  metaFixtureC fixture(kData, "orders.psx");
  const pShellDocBaseC document(pShellDocBaseC::createNode().getThis(), true);
  document.setCadSystem("SolidEdge");
  document.setExtension(".par");
  document.setCadSystem("SOLIDEDGE");
  EXPECT_TRUE(sameTree(document.getThis(), fixture.expected("TWICE")));
}

TEST(natCheckinDoc, BitmapsAndViewNamesListTheStlOnlyWhenItsFileExists) {
  struct caseS {
    const char* why;
    bool stlExists;
    const char* stl;
    std::vector<std::string> bitmaps, views;
    bool preview3d;
  };
  // The path and the existence flag vary separately because the 3D view needs both: the second row
  // has a path but no file, the third has the flag but an empty path, and both list the bitmap
  // alone.
  const caseS cases[] = {
      {"both files", true, "/t/Bracket.stl", {"/t/Bracket.bmp", "/t/Bracket.stl"}, {"2D", "3D"}, true},
      {"the STL file missing", false, "/t/Bracket.stl", {"/t/Bracket.bmp"}, {"2D"}, false},
      {"no STL path (a feature library)", true, "", {"/t/Bracket.bmp"}, {"2D"}, false},
  };
  for (const caseS& c : cases) {
    checkinDocContentS content = part();
    content.stlExists = c.stlExists;
    content.stl = c.stl;
    const pShellDocBaseC document(pShellDocBaseC::createNode().getThis(), true);
    writeCheckinDocument(document, content);
    auto texts = [](const pShellStringListT& list) {
      std::vector<std::string> out;
      for (uint32_t k = 0; k < list.count(); ++k) out.push_back(list[k].toStdString());
      return out;
    };
    EXPECT_EQ(texts(document.getBitmapFiles()), c.bitmaps) << c.why;
    EXPECT_EQ(texts(document.getViewNames()), c.views) << c.why;
    // Both attributes depend on the same condition as the "3D" view name, so a preview is never
    // announced without an STL file in the list.
    EXPECT_EQ(document.hasAttr("PREVIEW3D"), c.preview3d) << c.why;
    EXPECT_EQ(document.hasAttr("SHOW3D"), c.preview3d) << c.why;
  }
}

// The lookup compares the name exactly: "length" does not find "Length". An empty name finds
// nothing, even in a set that holds an entry with an empty VARNAME.
TEST(natCheckinDoc, DescAlreadyExistsNeedsANamedEntry) {
  metaFixtureC fixture(kData, "orders.psx");
  const metaObjectC tree = fixture.input("DESCRIPTIONS");
  const pShellVariableSetC filled(tree.getThis(), false);
  const metaObjectC emptyTree = metaObjectVirtualDataBaseC::create("VARIABLES", true);
  const pShellVariableSetC empty(emptyTree.getThis(), false);
  struct caseS {
    const pShellVariableSetC* set;
    const char* name;
    bool exists;
  };
  const caseS cases[] = {
      {&empty, "Length", false},  {&empty, "", false},  {&filled, "Length", true},
      {&filled, "length", false}, {&filled, "", false},  // the empty VARNAME never counts
      {&filled, "Width", false},
  };
  for (const caseS& c : cases)
    EXPECT_EQ(descAlreadyExists(c.name, *c.set), c.exists) << c.name << " in " << canon(c.set->getThis());
  // A set without a node answers false too, so a caller need not test for one first.
  EXPECT_FALSE(descAlreadyExists("Length", pShellVariableSetC()));
}

}  // namespace
