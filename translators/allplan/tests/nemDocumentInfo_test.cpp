// What the writer reads of a document beside its geometry: the attribute block by the document's
// class, the scale range and placement subtype from the classification "architecture", and the
// glass test of mesh parts.
#include <gtest/gtest.h>

#include <QString>

#include <string>

#include "QuilCore/qt/mzComStringQt.h"
#include "QuilMetaApi/metaObject.h"
#include "allplan/nemDocumentInfo.h"
#include "allplan/noiWriter.h"

namespace {

metaObjectC parse(const std::string& text) {
  metaObjectC tree = metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
  // A failed expectation does not stop the test, so the tree is returned even when it is not
  // valid.
  EXPECT_TRUE(tree.isValidObj()) << text;
  return tree;
}

// A classification text of "architecture" with the classes given (neutral-model text of
// DOCCLASSIFYIDINFO elements), escaped for a string of the neutral-model text.
std::string architecture(const std::string& classes, const char* name = "architecture") {
  std::string text = std::string("DOCCLASSIFYLIST( DOCCLASSIFYINFO( NAME(\"") + name +
                     "\") DOCCLASSIFYIDLIST( " + classes + " ) ) )";
  std::string escaped;
  // The whole list becomes the value of one quoted string, so NAME("x") has to read NAME(\"x\")
  // inside it. Escaping happens once, here; cls and var return plain text for that reason.
  for (char c : text) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string cls(const char* id, const std::string& vars) {
  return std::string("DOCCLASSIFYIDINFO( CLASSID(\"") + id + "\") DOCCLASSIFYVARLIST( " + vars + " ) )";
}

std::string var(const char* id, const char* value) {
  return std::string("DOCCLASSIFYVARINFO( VARID(\"") + id + "\") VALUE(\"" + value + "\") )";
}

// Two different maxima are at work: without a class "00" the range ends at 9999, but a class "00"
// that lacks the variable gives 99999. A variable that is present but holds no number gives 0, not
// its default. In "the last class wins" the minimum is 0, not the 1 of the first class, because
// values are not merged across classes. The parent row shows that "11-01" also counts in the
// parent list of a class with another id.
TEST(getScaleRange, TheLastClass00OfArchitectureGivesTheRangeWithItsDefaults) {
  const struct {
    const char* name;
    std::string info;
    int32_t min, max;
    const char* subType;
  } cases[] = {
      {"no classification text", "", 0, 9999, "0"},
      {"unparsable text", "(((", 0, 9999, "0"},
      {"another classification", architecture(cls("00", var("0000002001", "5")), "zkt"), 0, 9999, "0"},
      {"no class 00", architecture(cls("01", var("0000002001", "5"))), 0, 9999, "0"},
      {"class without variables", architecture(cls("00", "")), 0, 99999, "0"},
      {"both variables", architecture(cls("00", var("0000002001", "100") + " " + var("0000003001", "500"))),
       100, 500, "0"},
      {"no number", architecture(cls("00", var("0000002001", "ten") + " " + var("0000003001", ""))), 0, 0,
       "0"},
      {"the last class wins",
       architecture(cls("00", var("0000002001", "1") + " " + var("0000003001", "2")) + " " +
                    cls("00", var("0000003001", "7"))),
       0, 7, "0"},
      {"class 11-01", architecture(cls("11-01", "")), 0, 9999, "1011"},
      {"class 11-01 as a parent",
       architecture("DOCCLASSIFYIDINFO( CLASSID(\"x\") DOCCLASSPARENTLST(\"11-01\") )"), 0, 9999, "1011"},
  };
  for (const auto& c : cases) {
    // The info goes in as it stands, so a row's text must already be escaped; "(((" needs no
    // escaping and leaves the outer text parsable.
    const metaObjectC drawing = parse("DRAWING( DRWATTR( CLASSIFICATIONINFO(\"" + c.info + "\") ) )");
    const noiScaleRangeS range = getScaleRange(mDocumentC(drawing.getThis(), false));
    EXPECT_EQ(range.min, c.min) << c.name;
    EXPECT_EQ(range.max, c.max) << c.name;
    // Checked on the same tree in every row, so the rows about ranges also show that class "00"
    // alone does not change the subtype from "0".
    EXPECT_EQ(getPlacementSubType(mDocumentC(drawing.getThis(), false)).toStdString(), c.subType) << c.name;
  }
}

// The four document classes each keep their attributes under a differently named block. PART has a
// block with a company too, yet its row expects an empty text, so the choice goes by the node's
// class and not by the presence of some attribute block.
TEST(getDocumentAttributes, TheBlockOfTheDocumentsClassOrNoneForOtherNodes) {
  const struct {
    const char* text;
    const char* company;
  } cases[] = {
      {"MESHPART( MESHPARTATTR( COMPANY(\"p\") ) )", "p"}, {"MESHASM( MESHASMATTR( COMPANY(\"a\") ) )", "a"},
      {"FIGURE( FGRATTR( COMPANY(\"f\") ) )", "f"},        {"DRAWING( DRWATTR( COMPANY(\"d\") ) )", "d"},
      {"PART( PARTATTR( COMPANY(\"x\") ) )", ""},
  };
  for (const auto& c : cases) {
    const metaObjectC doc = parse(c.text);
    EXPECT_EQ(toQString(getDocumentAttributes(doc).getCompany()).toStdString(), c.company) << c.text;
  }
  // The PART row above sees only an empty company, which a valid block without that entry could
  // also give; this one requires that the returned object itself is not valid.
  EXPECT_FALSE(getDocumentAttributes(parse("PART( NAME(\"x\") )")).isValidObj());
}

// The first row has a glass material but an empty setting, so nothing counts as glass. The second
// differs in case in both name and value and still matches. The last two cover another material
// and a part without an attribute list.
TEST(isGlassPart, TheMaterialAttributeNamedByTheSettingSaysGlassInAnyCase) {
  const struct {
    QString setting;
    const char* part;
    bool glass;
  } cases[] = {
      {QString(),
       "MESHPART( MESHPARTATTR( EXTATTRLIST( EXTATTRSTR( NAME(\"material\") VALUE(\"glass\") ) ) ) )", false},
      {QStringLiteral("Material"),
       "MESHPART( MESHPARTATTR( EXTATTRLIST( EXTATTRSTR( NAME(\"MATERIAL\") VALUE(\"Glass\") ) ) ) )", true},
      {QStringLiteral("material"),
       "MESHPART( MESHPARTATTR( EXTATTRLIST( EXTATTRVAR( NAME(\"material\") VALUE(\"steel\") ) ) ) )", false},
      {QStringLiteral("material"), "MESHPART( MESHPARTATTR( ) )", false},
  };
  for (const auto& c : cases) {
    // This setting is shared by the whole program, so each row sets it before the call, including
    // the row that needs it empty.
    materialAttrName = c.setting;
    const metaObjectC part = parse(c.part);
    EXPECT_EQ(isGlassPart(mMeshPartC(part.getThis(), false)), c.glass) << c.part;
  }
  // Leaves the setting empty for tests that run later in the same process; the expectations above
  // do not end the test, so a mismatch still reaches this line.
  materialAttrName.clear();
}

}  // namespace
