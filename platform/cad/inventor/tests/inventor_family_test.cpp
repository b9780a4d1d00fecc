// The Inventor stand-in's parameters and family tables as the check-in reads them through
// IDispatch: the parameters of every kind with their values in the 2012 and the 2009 form and as
// the units object formats them, an iPart factory of three rows and four columns creating its
// members in the standard and a custom folder, and an iAssembly factory playing 2012 and 2009.
#include <unistd.h>

#include <cmath>
#include <numbers>

#include "inventorTest.h"

namespace invtest {
namespace {

constexpr WORD get = DISPATCH_PROPERTYGET, put = DISPATCH_PROPERTYPUT, method = DISPATCH_METHOD;

class inventorFamilyTest : public inventorTest {
 protected:
  void SetUp() override {
    inventorTest::SetUp();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    invControl().setRoot(dir_.c_str());
    for (const char* fixture : {"factory.ipt", "customfactory.ipt", "ifactory.iam"})
      fs::copy_file(std::string(QUIL_SOURCE_DIR) + "/platform/cad/inventor/tests/data/" + fixture, fixture);
  }
  IDispatch* prop(IDispatch* target, const char16_t* name) { return object(call(target, name, 0, get)); }
  IDispatch* item(IDispatch* collection, const _variant_t& k) {
    return object(call(collection, nullptr, 0, method, {k}));
  }
  long count(IDispatch* collection) {
    return static_cast<LONG>(call(collection, nullptr, idCount, get).result);
  }
  IDispatch* open(const std::string& file) {
    return object(call(documents_, nullptr, idOpen, method, {_variant_t(at(file).c_str())}));
  }
  IDispatch* definition(IDispatch* document) { return prop(document, u"ComponentDefinition"); }
  std::string fullName(IDispatch* document) { return text(call(document, nullptr, idFullFileName, get)); }
  // The document of a member, as the check-in reaches it: through its parent definition.
  IDispatch* memberDocument(IDispatch* member) {
    return prop(prop(member, u"ParentDefinition"), u"Document");
  }
};

// The parameters of every kind: name, expression, unit text, value kind, alternative values,
// the value in the database's units (a variant, or a plain double in the 2009 form, which a text
// parameter has none of), the description, and the text the units object makes of the value.
TEST_F(inventorFamilyTest, parametersOfEveryKind) {
  IDispatch* part = open("factory.ipt");
  ASSERT_NE(part, nullptr);
  IDispatch* parameters = prop(definition(part), u"Parameters");
  ASSERT_EQ(count(parameters), 5);
  IDispatch* units = prop(part, u"UnitsOfMeasure");
  invControl().setDecimalComma(1);
  const struct {
    const char* name;
    const char* expression;
    const char* unit;
    long kind;
    long alternatives;
    double value;
    const char* formatted;
    const char* comment;
  } rows[] = {
      {"Length", "12.5 mm", "mm", 90601, 0, 1.25, "12,500 mm", "Shaft length"},
      {"Chamfer", "30", "deg", 90601, 0, std::numbers::pi / 6, "30,000 deg", ""},
      {"Diameter", "8 mm", "mm", 90601, 3, 0.8, "8,000 mm", ""},
      {"Material", "Steel", "Text", 11523, 0, 0, nullptr, ""},
      {"Count", "4", "ul", 90601, 0, 4, "4,000 ul", ""},
  };
  for (long k = 1; k <= 5; ++k) {
    const auto& row = rows[k - 1];
    IDispatch* parameter = item(parameters, _variant_t(k));
    EXPECT_EQ(item(parameters, _variant_t(row.name)), parameter) << row.name;
    EXPECT_EQ(text(call(parameter, u"Name", 0, get)), row.name);
    EXPECT_EQ(text(call(parameter, u"Expression", 0, get)), row.expression) << row.name;
    EXPECT_EQ(text(call(parameter, u"Units", 0, get)), row.unit) << row.name;
    EXPECT_EQ(static_cast<LONG>(call(parameter, u"ValueType", 0, get).result), row.kind) << row.name;
    EXPECT_EQ(count(prop(parameter, u"ExpectedValueList")), row.alternatives) << row.name;
    EXPECT_EQ(text(call(parameter, u"Comment", 0, get)), row.comment) << row.name;
    const outcomeS value = call(parameter, u"Value", 0, get);
    ASSERT_EQ(value.status, S_OK) << row.name;
    if (!row.formatted) {
      EXPECT_EQ(text(value), "Steel");
      continue;
    }
    ASSERT_EQ(value.result.vt, VT_R8) << row.name;
    EXPECT_DOUBLE_EQ(value.result.dblVal, row.value) << row.name;
    EXPECT_EQ(text(call(units, u"FormatValue", 0, method, {value.result, _variant_t(row.unit)})),
              row.formatted)
        << row.name;
  }
  EXPECT_EQ(
      text(call(item(prop(item(parameters, _variant_t("Diameter")), u"ExpectedValueList"), _variant_t(3L)),
                u"Value", 0, get)),
      "10 mm");

  // A new expression is read in the parameter's unit; a value is written in it.
  IDispatch* length = item(parameters, _variant_t("Length"));
  EXPECT_EQ(call(length, u"Expression", 0, put, {_variant_t("2 in")}).status, S_OK);
  EXPECT_DOUBLE_EQ(static_cast<double>(call(length, u"Value", 0, get).result), 5.08);
  EXPECT_EQ(call(length, u"Expression", 0, put, {_variant_t("45 deg")}).status, E_INVALIDARG);
  EXPECT_EQ(call(length, u"Expression", 0, put, {_variant_t("long")}).status, E_INVALIDARG);
  EXPECT_EQ(call(item(parameters, _variant_t("Count")), u"Expression", 0, put, {_variant_t("4 mm")}).status,
            E_INVALIDARG);
  EXPECT_EQ(call(length, u"Value", 0, put, {_variant_t(1.0)}).status, S_OK);
  EXPECT_EQ(text(call(length, u"Expression", 0, get)), "10 mm");
  IDispatch* material = item(parameters, _variant_t("Material"));
  EXPECT_EQ(call(material, u"Value", 0, put, {_variant_t(1.0)}).status, DISP_E_TYPEMISMATCH);
  EXPECT_EQ(call(material, u"Expression", 0, put, {_variant_t("Brass")}).status, S_OK);

  // The 2009 form: a double, none for a text parameter.
  ASSERT_EQ(invControl().setVersion(2009), 0);
  const outcomeS older = call(length, u"Value", 0, get);
  EXPECT_EQ(older.result.vt, VT_R8);
  EXPECT_DOUBLE_EQ(older.result.dblVal, 1.0);
  EXPECT_EQ(call(material, u"Value", 0, get).status, DISP_E_TYPEMISMATCH);
  invControl().reset();
  EXPECT_EQ(text(call(material, u"Value", 0, get)), "Brass");
}

// An iPart factory: its flag, table columns and rows with their cells; a member created in the
// standard folder beside the factory, whose document its parent definition answers and which
// opens again after the check-in closes it; a custom factory's member in an existing folder only.
TEST_F(inventorFamilyTest, iPartFactoryCreatesItsMembers) {
  IDispatch* plain = object(call(documents_, u"Add", 0, method, {_variant_t(12290L)}));
  EXPECT_FALSE(static_cast<bool>(call(definition(plain), u"IsiPartFactory", 0, get).result));
  EXPECT_EQ(prop(definition(plain), u"iPartFactory"), nullptr);
  IDispatch* part = open("factory.ipt");
  ASSERT_NE(part, nullptr);
  IDispatch* def = definition(part);
  EXPECT_TRUE(static_cast<bool>(call(def, u"IsiPartFactory", 0, get).result));
  IDispatch* factory = prop(def, u"iPartFactory");
  ASSERT_NE(factory, nullptr);
  IDispatch* columns = prop(factory, u"TableColumns");
  ASSERT_EQ(count(columns), 4);
  const char* headings[] = {"Member", "Part Number", "Length", "Diameter"};
  for (long k = 1; k <= 4; ++k)
    EXPECT_EQ(text(call(item(columns, _variant_t(k)), u"Heading", 0, get)), headings[k - 1]);
  IDispatch* rows = prop(factory, u"TableRows");
  ASSERT_EQ(count(rows), 3);
  IDispatch* first = item(rows, _variant_t(1L));
  EXPECT_EQ(text(call(first, u"MemberName", 0, get)), "bolt-01");
  ASSERT_EQ(count(first), 4);
  IDispatch* cell = item(first, _variant_t(4L));
  EXPECT_EQ(text(call(cell, u"Value", 0, get)), "12,5 mm");
  EXPECT_EQ(static_cast<LONG>(call(cell, u"Column", 0, get).result), 4);
  EXPECT_FALSE(static_cast<bool>(call(factory, u"IsCustomFactory", 0, get).result));
  EXPECT_EQ(call(factory, u"CreateCustomMember", 0, method,
                 {_variant_t(at("bolt-01.ipt").c_str()), _variant_t(1L), missingArgument()})
                .status,
            E_FAIL);

  for (const _variant_t& row : {_variant_t(0L), _variant_t(4L), _variant_t("first")})
    EXPECT_EQ(call(factory, u"CreateMember", 0, method, {row}).status, E_INVALIDARG);
  IDispatch* member = object(call(factory, u"CreateMember", 0, method, {_variant_t(1L)}));
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(text(call(member, u"Name", 0, get)), "bolt-01");
  EXPECT_EQ(object(call(app_, u"ActiveDocument", 0, get)), part);
  IDispatch* document = memberDocument(member);
  ASSERT_NE(document, nullptr);
  const std::string file = fullName(document);
  EXPECT_EQ(file, at("factory/bolt-01.ipt"));
  EXPECT_TRUE(fileIsFixture(file, "factorymember.ipt"));
  // As the check-in reads it: closed, then opened again by its full name.
  ASSERT_EQ(call(document, u"Close", 0, method, {_variant_t(true)}).status, S_OK);
  IDispatch* reopened = open("factory/bolt-01.ipt");
  ASSERT_NE(reopened, nullptr);
  EXPECT_FALSE(static_cast<bool>(call(definition(reopened), u"IsiPartFactory", 0, get).result));
  ASSERT_EQ(call(reopened, u"Close", 0, method, {_variant_t(true)}).status, S_OK);

  // The factory saves to the file it was read from.
  ASSERT_EQ(call(part, nullptr, idSaveAs, method, {_variant_t("again.ipt"), _variant_t(true)}).status, S_OK);
  EXPECT_TRUE(fileIsFixture("again.ipt", "factory.ipt"));

  IDispatch* custom = prop(definition(open("customfactory.ipt")), u"iPartFactory");
  ASSERT_NE(custom, nullptr);
  EXPECT_TRUE(static_cast<bool>(call(custom, u"IsCustomFactory", 0, get).result));
  EXPECT_EQ(text(call(custom, u"MemberCacheDir", 0, get)), "custom/");
  const std::string customFile = at("custom/bolt-02.ipt");
  const std::vector<_variant_t> arguments{_variant_t(customFile.c_str()), _variant_t(2L), missingArgument()};
  EXPECT_EQ(call(custom, u"CreateCustomMember", 0, method, arguments).status, E_FAIL);
  EXPECT_FALSE(fs::exists(customFile));
  fs::create_directory("custom");
  IDispatch* made = object(call(custom, u"CreateCustomMember", 0, method, arguments));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(text(call(made, u"Name", 0, get)), "bolt-02");
  EXPECT_EQ(fullName(memberDocument(made)), customFile);
  EXPECT_TRUE(fs::is_regular_file(customFile));
}

// An iAssembly factory: playing 2012 its member creation writes the member and answers none;
// playing 2009 it answers the member.
TEST_F(inventorFamilyTest, iAssemblyFactoryIn2012And2009) {
  IDispatch* assembly = open("ifactory.iam");
  ASSERT_NE(assembly, nullptr);
  IDispatch* def = definition(assembly);
  EXPECT_TRUE(static_cast<bool>(call(def, u"IsiAssemblyFactory", 0, get).result));
  IDispatch* factory = prop(def, u"iAssemblyFactory");
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(count(prop(factory, u"TableColumns")), 3);
  EXPECT_EQ(count(prop(factory, u"TableRows")), 2);
  const outcomeS newer = call(factory, u"CreateMember", 0, method, {_variant_t(1L)});
  EXPECT_EQ(newer.status, S_OK);
  EXPECT_EQ(newer.result.vt, VT_EMPTY);
  EXPECT_TRUE(fs::is_regular_file(at("ifactory/asm-01.iam")));
  EXPECT_EQ(invControl().documentCount(), 2);

  ASSERT_EQ(invControl().setVersion(2009), 0);
  IDispatch* member = object(call(factory, u"CreateMember", 0, method, {_variant_t(2L)}));
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(text(call(member, u"Name", 0, get)), "asm-02");
  IDispatch* document = memberDocument(member);
  EXPECT_EQ(fullName(document), at("ifactory/asm-02.iam"));
  EXPECT_FALSE(static_cast<bool>(call(definition(document), u"IsiAssemblyFactory", 0, get).result));
}

}  // namespace
}  // namespace invtest
