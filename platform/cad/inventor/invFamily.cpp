// Parameters, family tables and derived assemblies of the Inventor stand-in (invAssembly.h).
//
// A parameter keeps only its expression; its value is the expression read in its unit, in the
// database's units (centimetres, radians), so that a parameter read back from a file has the
// value it was saved with. The offsets, angles and limits of constraints are parameters whose
// expression is a property of their constraint. A factory's member is written as the factory's
// saved form without its table, and opened.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "cad/automation/autoControl.h"
#include "cad/automation/autoDocumentFile.h"
#include "cad/automation/autoKept.h"
#include "cad/automation/autoValue.h"
#include "cad/inventor/invAssembly.h"
#include "cad/inventor/invObjects.h"

namespace invstandin {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoKindE;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

namespace {

namespace fs = std::filesystem;

// Dispatch ids the system reaches by role only: the stand-in's own (MEMBERS.md, "Parameters and
// family tables").
enum : DISPID {
  // The names without a number count up from the last one given, so idParameterName is 90731 and
  // idComment 90737. A name inserted in the middle shifts the ids after it, which callers see.
  idParameters = 90730,
  idParameterName,
  idExpression,
  idUnits,
  idValueType,
  idExpectedValues,
  idValue,
  idComment,
  idIsiPartFactory = 90740,
  idiPartFactory,
  idIsiAssemblyFactory,
  idiAssemblyFactory,
  idTableColumns,
  idTableRows,
  idCustomFactory,
  idMemberCacheDir,
  idCreateMember,
  idCreateCustomMember,
  idHeading,
  idMemberName,
  idCellValue,
  idCellColumn,
  idParentDefinition,
  // Counting on from here gives idDerivedOperation the value 90765, the number that also stands in
  // the member name Operation90765; the two have to be kept in step.
  idDerivedAssemblyComponents = 90760,
  idCreateDerivedDefinition,
  idBooleanSetting,
  idIntegerSetting,
  idAddDerived,
  idDerivedOperation,
  idDerivedOccurrences,
  idSetRenderStyle = 90290,
  idCount = 0x7f000006,
  // Zero is Automation's DISPID_VALUE, the default member, so a caller can index a row directly
  // instead of naming Item.
  idItem = 0,
};

// The value kind of a text parameter (the Parts' value) and the stand-in's own of a number.
constexpr long textKind = 11523, numberKind = 90601;

using objects::documentChild;
using objects::documentOf;
using objects::getter;
using objects::objectIn;
using objects::plain;
using objects::text;

// ---- units ----

enum class measureE { none, length, angle };
// One row of the unit table. Multiplying by factor turns a written number into database units, and
// dividing turns it back: 25 mm is 25 * 0.1 = 2.5 cm.
struct unitS {
  const char* name;
  measureE measure;
  double factor;  // database units for one of the unit
};
const unitS units[] = {
    {"mm", measureE::length, 0.1},
    {"cm", measureE::length, 1.0},
    {"m", measureE::length, 100.0},
    {"in", measureE::length, 2.54},
    {"inch", measureE::length, 2.54},
    {"ft", measureE::length, 30.48},
    {"deg", measureE::angle, std::numbers::pi / 180},
    {"grd", measureE::angle, std::numbers::pi / 180},
    {"rad", measureE::angle, 1.0},
    {"ul", measureE::none, 1.0},
};
// The match is exact and case matters, so "MM" is not found and an empty name gives null. The
// pointer leads into the static table, which lets parseMeasure tell whether two units are the same
// by comparing addresses.
const unitS* unitNamed(const std::string& name) {
  for (const unitS& unit : units)
    if (name == unit.name) return &unit;
  return nullptr;
}

// ---- parameters ----

bool isTextParameter(const autoObjectC& parameter) {
  // A parameter whose Kind is missing or is not a VT_I4 counts as a number.
  const _variant_t kind = parameter.property("Kind");
  return kind.vt == VT_I4 && kind.lVal == textKind;
}
// The bag that holds the parameter's expression and its key: the owner's for a constraint's.
std::pair<autoObjectC*, std::string> expressionHome(autoObjectC& parameter) {
  // ownedParameter sets OwnerKey; a parameter without it falls through to its own Expression
  // property. Readers and writers both go through this function, so an owned parameter keeps no
  // second copy of its expression that could drift from the owner's.
  const std::string key = text(parameter.property("OwnerKey"));
  if (!key.empty() && parameter.parent()) return {parameter.parent(), key};
  return {&parameter, "Expression"};
}
std::string expressionOf(autoObjectC& parameter) {
  const auto [home, key] = expressionHome(parameter);
  return text(home->property(key));
}
// Stores the text without checking it. The Expression and Value setters do their checks first, and
// a new caller has to do the same, or valueOf will fail later on text it cannot read.
void setExpression(autoObjectC& parameter, const std::string& expression) {
  const auto [home, key] = expressionHome(parameter);
  home->setProperty(key, _variant_t(expression.c_str()));
}
std::string unitOf(const autoObjectC& parameter) { return text(parameter.property("Units")); }

// The text of a value in the unit: the shortest number that reads back, a blank and the unit.
std::string valueText(double value, const std::string& unit) {
  // The shortest form of a double that to_chars writes fits well within 64 characters, so the
  // error code in written is not looked at.
  char out[64];
  const auto written = std::to_chars(out, out + sizeof out, inUnit(value, unit));
  const std::string number(out, written.ptr);
  // A unitless value is written as the bare number. A value of 2.5 in "mm" gives inUnit 2.5 / 0.1
  // = 25 and so the text "25 mm", which parseMeasure reads back as 2.5.
  return unit.empty() || unit == "ul" ? number : number + " " + unit;
}

const autoClassS& expectedValueClass() {
  static const autoClassS cls =
      plain("ExpectedValue", cadauto::bagProperty(idValue, u"Value", "Value", VT_BSTR, true));
  return cls;
}
// The alternative values, a collection of texts made from the parameter's list when asked for.
const autoClassS& expectedValuesClass() {
  // The class has no schema, because the list is rebuilt from the parameter's Values property, and
  // that is what the PARAMETER fields save.
  static const autoClassS cls = plain("ExpectedValueList", {}, true);
  return cls;
}

// Works the value out afresh from the expression on each call, so there is no stored value to keep
// up to date. On failure out is left untouched and the status tells why.
HRESULT valueOf(autoObjectC& parameter, _variant_t& out) {
  const std::string expression = expressionOf(parameter);
  if (isTextParameter(parameter)) {
    // The older form of Value is a double, and a text has none to give.
    if (playsOlderForm()) return DISP_E_TYPEMISMATCH;
    out = _variant_t(expression.c_str());
    return S_OK;
  }
  double value = 0;
  // The result is in database units whatever the parameter's unit is: "25 mm" gives 2.5 and "90
  // deg" gives about 1.5708.
  if (!parseMeasure(expression, unitOf(parameter), value)) return E_FAIL;
  out = _variant_t(value);
  return S_OK;
}

// The class behind the public parameterClass further down, which is what lets code outside this
// unnamed namespace make parameters. Expression and Value are two views of one stored text, so
// setting either changes both.
const autoClassS& parameterClass_() {
  static const autoClassS cls{
      .name = "Parameter",
      .members = cadauto::members(
          cadauto::bagProperty(idParameterName, u"Name", "Name", VT_BSTR, true),
          autoMemberS{idExpression,
                      u"Expression",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        // Answers the text as it was stored: "1 in" stays "1 in" even when the
                        // parameter's own unit is mm.
                        call.setResult(_variant_t(expressionOf(call.object()).c_str()));
                        return S_OK;
                      }},
          // A new expression: a text parameter takes any text, another one a measure of its unit.
          autoMemberS{idExpression,
                      u"Expression",
                      autoKindE::put,
                      {VT_BSTR},
                      1,
                      [](autoCallC& call) {
                        const std::string expression = text(call.argument(0));
                        double value = 0;
                        // The number parsed here serves as the check alone and is then dropped,
                        // since the text is what gets stored. With the unit "mm", "2 cm" passes
                        // and "30 deg" is refused, leaving the old expression in place.
                        if (!isTextParameter(call.object()) &&
                            !parseMeasure(expression, unitOf(call.object()), value))
                          return E_INVALIDARG;
                        setExpression(call.object(), expression);
                        return S_OK;
                      }},
          cadauto::bagProperty(idUnits, u"Units", "Units", VT_BSTR, true),
          cadauto::bagProperty(idValueType, u"ValueType", "Kind", VT_I4, true),
          autoMemberS{idExpectedValues,
                      u"ExpectedValueList",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        autoObjectC& parameter = call.object();
                        // The list is built on the first request and held as a child, so later
                        // requests get the same object and not a new copy.
                        autoObjectC* list = parameter.child("expectedValues");
                        if (!list) {
                          list = parameter.addChild("expectedValues", expectedValuesClass());
                          // The status of arrayElements is ignored, so a parameter without
                          // alternative values still answers with a list and not with an error.
                          std::vector<_variant_t> values;
                          (void)cadauto::arrayElements(parameter.property("Values"), values);
                          for (const _variant_t& value : values)
                            list->addItem(expectedValueClass())
                                ->setProperty("Value", _variant_t(text(value).c_str()));
                        }
                        call.setResult(list);
                        return S_OK;
                      }},
          // Value: a variant (a number, or the text of a text parameter); a double when the
          // stand-in plays 2009 or 2010.
          autoMemberS{idValue,
                      u"Value",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        _variant_t value;
                        const HRESULT status = valueOf(call.object(), value);
                        // The result is set on success alone; a failed read hands the caller the
                        // status and no value.
                        if (SUCCEEDED(status)) call.setResult(value);
                        return status;
                      }},
          autoMemberS{idValue,
                      u"Value",
                      autoKindE::put,
                      {VT_VARIANT},
                      1,
                      [](autoCallC& call) {
                        autoObjectC& parameter = call.object();
                        _variant_t given;
                        // A variant argument may hold a reference to another variant or value, so
                        // it is copied out first and the type tests below see the actual type.
                        if (FAILED(cadauto::copyDereferenced(&given, call.argument(0))))
                          return DISP_E_TYPEMISMATCH;
                        if (isTextParameter(parameter)) {
                          // A number is not turned into text for a text parameter: what is given
                          // must already be a string, and the older form cannot set one at all.
                          if (playsOlderForm() || given.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
                          setExpression(parameter, text(given));
                          return S_OK;
                        }
                        // A variant holds a number; the older double converts what it is given.
                        const bool number = given.vt == VT_R8 || given.vt == VT_R4 || given.vt == VT_I4 ||
                                            given.vt == VT_I2 || given.vt == VT_UI1 || given.vt == VT_INT;
                        // The order of the tests matters: without the older form, a string such as
                        // "5" is refused before VariantChangeType could turn it into 5, while the
                        // older form lets it through. The last test keeps NaN and infinity out,
                        // because an expression made from them could not be read back.
                        if ((!number && !playsOlderForm()) ||
                            FAILED(VariantChangeType(&given, &given, 0, VT_R8)) ||
                            !std::isfinite(given.dblVal))
                          return DISP_E_TYPEMISMATCH;
                        // The number given is in database units and is rewritten in the
                        // parameter's own unit, so 2.5 set on a parameter in mm is stored as "25
                        // mm" and replaces whatever unit the old expression used.
                        setExpression(parameter, valueText(given.dblVal, unitOf(parameter)));
                        return S_OK;
                      }},
          cadauto::bagProperty(idComment, u"Comment", "Comment", VT_BSTR)),
      .schema = {"PARAMETER",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::property, "EXPRESSION", "Expression"},
                  {autoFieldS::property, "UNITS", "Units"},
                  {autoFieldS::property, "TYPE", "Kind"},
                  {autoFieldS::property, "VALUES", "Values", nullptr, true},
                  {autoFieldS::property, "COMMENT", "Comment", nullptr, true}}},
  };
  return cls;
}

// Declares no Add of its own, so a caller of this interface has no member here that makes
// parameters.
const autoClassS& parametersClass() {
  static const autoClassS cls = plain("Parameters", {}, true);
  return cls;
}

// ---- family tables ----

const autoClassS& columnClass() {
  // Parts and assemblies share the column, row and cell classes, so the iPart class names also
  // appear in the table of an assembly factory.
  static const autoClassS cls{
      .name = "iPartTableColumn",
      .members = cadauto::bagProperty(idHeading, u"Heading", "Heading", VT_BSTR, true),
      .schema = {"COLUMN", {{autoFieldS::property, "HEADING", "Heading"}}},
  };
  return cls;
}
const autoClassS& columnsClass() {
  static const autoClassS cls = plain("iPartTableColumns", {}, true);
  return cls;
}
const autoClassS& cellClass() {
  static const autoClassS cls{
      .name = "iPartTableCell",
      .members = cadauto::members(cadauto::bagProperty(idCellValue, u"Value", "Value", VT_BSTR, true),
                                  // Column: the index (from 1) of the cell's column, its place in the row.
                                  autoMemberS{idCellColumn,
                                              u"Column",
                                              autoKindE::get,
                                              {},
                                              0,
                                              [](autoCallC& call) {
                                                // The index is not stored but found by comparing
                                                // addresses in the row, so the third cell answers 3
                                                // and cells must lie in the same order as the
                                                // table's columns. A cell without a row leaves the
                                                // result unset and still succeeds.
                                                autoObjectC* row = call.object().parent();
                                                for (size_t k = 1; row && k <= row->count(); ++k)
                                                  if (row->item(k) == &call.object())
                                                    call.setResult(_variant_t(static_cast<long>(k)));
                                                return S_OK;
                                              }}),
      .schema = {"CELL", {{autoFieldS::property, "VALUE", "Value"}}},
  };
  return cls;
}
// The row is itself the collection of its cells, which is why the CELLS field names no child. Its
// Member text is what createMember uses for the name of the member and of a standard member's
// file.
const autoClassS& rowClass() {
  static const autoClassS cls{
      .name = "iPartTableRow",
      .members = cadauto::bagProperty(idMemberName, u"MemberName", "Member", VT_BSTR, true),
      .collection = cadauto::autoCollectionS{idCount, idItem, false},
      .schema = {"ROW",
                 {{autoFieldS::property, "MEMBER", "Member"},
                  {autoFieldS::collection, "CELLS", "", &cellClass()}}},
  };
  return cls;
}
const autoClassS& rowsClass() {
  static const autoClassS cls = plain("iPartTableRows", {}, true);
  return cls;
}
const autoClassS& memberClass() {
  static const autoClassS cls =
      plain("iPartMember",
            cadauto::members(
                cadauto::bagProperty(idMemberName, u"Name", "Name", VT_BSTR, true),
                getter(idParentDefinition, u"ParentDefinition", [](autoObjectC& member) -> autoObjectC* {
                  // The member stores the document it was opened as; its definition is looked up
                  // through that at each call. A document that can no longer be resolved gives
                  // null.
                  autoObjectC* document = objectIn(member, member.property("Document"));
                  return document ? document->child("componentDefinition") : nullptr;
                })));
  return cls;
}
// Holds the members made by createMember. The factory offers no getter for it and its schema does
// not list it, so members are not saved with the table.
const autoClassS& membersClass() {
  static const autoClassS cls = plain("iPartMembers");
  return cls;
}

// Writes the factory document's saved form without its table to path (whole); false with a
// message.
bool writeMember(autoObjectC& factoryDocument, const std::string& path, std::string& error) {
  IMetaTreeApi* store = factoryDocument.control().store();
  // The tree is released at the end of this function, so the early return below is limited to the
  // case where there is none.
  metaTreePtrT root = store ? cadauto::documentTree(factoryDocument, error) : nullptr;
  if (!root) return false;
  metaTreePtrT field = nullptr;
  (void)store->getFirstChild(root, &field);
  while (field) {
    // The next sibling is fetched before the field may be unlinked, because a detached node no
    // longer leads on to the rest of the chain.
    metaTreePtrT next = nullptr;
    (void)store->getNextSibling(field, &next);
    std::string key;
    (void)store->getKeyText(field, &key);
    // FACTORIES is the key under which familyFields saves the table. If it stayed in, the written
    // member would open as a factory with the same table; a key renamed there must be renamed here
    // too.
    if (key == "FACTORIES" || key == "TEMPLATE") {
      metaTreePtrT detached = nullptr;
      // Once unlinked, the node is out of reach of the releaseChain call on the root, so it has to
      // be released by itself.
      if (store->unlinkNode(field, &detached) == 0 && detached) (void)store->releaseNode(detached);
    }
    field = next;
  }
  // The outcome is held back so that the tree is released whether or not the file could be
  // written.
  const bool written = cadauto::writeJournalFile(*store, root, path, error);
  cadauto::releaseChain(*store, root);
  return written;
}

// The member of the row (a position from 1) written to path and opened; null with a status.
autoObjectC* createMember(autoCallC& call, const VARIANT& row, std::string path, HRESULT& status) {
  // The object called must be a factory, since its rows and members children and its Kind are used
  // below. An empty path asks for the standard place, any other path is where a custom member
  // goes.
  autoObjectC& factory = call.object();
  autoObjectC* rows = factory.child("rows");
  autoObjectC* document = documentOf(&factory);
  _variant_t position;
  // Set beforehand so that the failed checks just below can return null with the right status. The
  // row may come as another type that converts to a long, such as the text "2"; 0 and numbers
  // beyond the last row are refused.
  status = E_INVALIDARG;
  if (!document || FAILED(VariantChangeType(&position, &row, 0, VT_I4)) || position.lVal < 1 ||
      static_cast<size_t>(position.lVal) > rows->count())
    return nullptr;
  const std::string name = text(rows->item(static_cast<size_t>(position.lVal))->property("Member"));
  // Kind is set by the factory's onCreate and here decides the file extension of a standard
  // member.
  const bool assembly = text(factory.property("Kind")) == "assembly";
  std::error_code failed;
  // The path is made absolute first because a bare file name such as "bolt.ipt" has an empty
  // parent path, which would not pass as a folder.
  if (!path.empty() && !fs::is_directory(fs::absolute(path, failed).parent_path(), failed)) {
    // A custom member goes to a folder that exists.
    std::fprintf(stderr, "inventor: %s: the member's folder does not exist\n", path.c_str());
    status = E_FAIL;
    return nullptr;
  }
  if (path.empty()) {
    // A standard member lies in the folder named after the factory, beside it, made when missing.
    const fs::path factoryFile = text(document->property("FullFileName"));
    // From here on the row is known to be good, so failures are reported as E_FAIL. A factory
    // document that has no file name yet has no place for its members, and a row without a member
    // name gives no file name.
    status = E_FAIL;
    if (factoryFile.empty() || name.empty()) return nullptr;
    // For the factory parts/bolt.ipt and the member M8 this gives parts/bolt/M8.ipt; an assembly
    // factory uses the .iam extension.
    path = (factoryFile.parent_path() / factoryFile.stem() / (name + (assembly ? ".iam" : ".ipt"))).string();
    // An existing folder is no error. The error code is not read, as the write that follows needs
    // the folder and reports its own failure.
    fs::create_directories(fs::path(path).parent_path(), failed);
  }
  std::string error;
  autoObjectC* opened = nullptr;
  // The file is written before it is opened, and a failed write skips the opening; both put their
  // message into error.
  if (!writeMember(*document, path, error) || !(opened = openSavedDocument(path, error))) {
    std::fprintf(stderr, "inventor: %s\n", error.c_str());
    status = E_FAIL;
    return nullptr;
  }
  // Recorded once the document is open, so the list holds no member without a document. Asking
  // twice for the same row adds two entries.
  autoObjectC* member = factory.child("members")->addItem(memberClass());
  member->setProperty("Name", _variant_t(name.c_str()));
  member->setProperty("Document", _variant_t(opened->dispatch()));
  status = S_OK;
  return member;
}

// Builds either kind of factory class step by step, since they differ in name, schema key and Kind
// and in the extra member that parts have.
autoClassS makeFactoryClass(bool assembly) {
  autoClassS cls = plain(assembly ? "iAssemblyFactory" : "iPartFactory");
  cls.add(cadauto::childGetter(idTableColumns, u"TableColumns", "columns"));
  cls.add(cadauto::childGetter(idTableRows, u"TableRows", "rows"));
  cls.add(cadauto::bagProperty(idCustomFactory, u"IsCustomFactory", "Custom", VT_BOOL, true));
  cls.add(cadauto::bagProperty(idMemberCacheDir, u"MemberCacheDir", "Folder", VT_BSTR, true));
  // CreateMember(row): the row's member in the standard folder; an iAssembly factory answers
  // no member, except when the stand-in plays 2009 or 2010.
  cls.add({idCreateMember, u"CreateMember", autoKindE::method, {VT_VARIANT}, 1, [assembly](autoCallC& call) {
             HRESULT status = S_OK;
             // The empty path sends createMember to the standard folder.
             autoObjectC* member = createMember(call, call.argument(0), {}, status);
             // For an assembly the member has been written and opened by now even when no result
             // is set, so the call still has its effect and succeeds.
             if (member && (!assembly || playsOlderForm())) call.setResult(member);
             return status;
           }});
  if (!assembly)
    // CreateCustomMember(file, row, optional): the row's member of a custom factory at file.
    cls.add({idCreateCustomMember,
             u"CreateCustomMember",
             autoKindE::method,
             {VT_BSTR, VT_VARIANT, VT_VARIANT},
             2,
             [](autoCallC& call) {
               const _variant_t custom = call.object().property("Custom");
               const std::string path = text(call.argument(0));
               // An empty file name must be stopped here, because createMember would take it as a
               // request for the standard folder. A factory on which Custom was not set counts as
               // not custom.
               if (custom.vt != VT_BOOL || !custom.boolVal || path.empty()) return E_FAIL;
               HRESULT status = S_OK;
               if (autoObjectC* member = createMember(call, call.argument(1), path, status))
                 call.setResult(member);
               return status;
             }});
  // These child names are the ones that the getters above, the schema below and createMember use.
  cls.onCreate = [assembly](autoObjectC& factory) {
    factory.addChild("columns", columnsClass());
    factory.addChild("rows", rowsClass());
    factory.addChild("members", membersClass());
    // Kind is not among the saved fields; it follows from the class and is set anew for each
    // factory created.
    factory.setProperty("Kind", _variant_t(assembly ? "assembly" : "part"));
  };
  cls.schema = {assembly ? "IASSEMBLYFACTORY" : "IPARTFACTORY",
                {{autoFieldS::collection, "COLUMNS", "columns", &columnClass()},
                 {autoFieldS::collection, "ROWS", "rows", &rowClass()},
                 {autoFieldS::property, "CUSTOM", "Custom", nullptr, true},
                 {autoFieldS::property, "FOLDER", "Folder", nullptr, true}}};
  return cls;
}
// Both classes are built on the first call, whichever one is asked for. They are statics because
// familyFields stores their address in the document's schema.
const autoClassS& factoryClass(bool assembly) {
  static const autoClassS part = makeFactoryClass(false), of = makeFactoryClass(true);
  return assembly ? of : part;
}
// An inner holder that no member hands out; callers get the factory itself through factoryOf.
const autoClassS& factoriesClass() {
  static const autoClassS cls = plain("Factories");
  return cls;
}
// Takes the first factory as the document's own. IsiPartFactory and IsiAssemblyFactory compare the
// outcome with null, so they rely on item(1) giving null when the holder is empty.
autoObjectC* factoryOf(autoObjectC& definition) {
  autoObjectC* document = documentOf(&definition);
  autoObjectC* factories = document ? document->child("factories") : nullptr;
  return factories ? factories->item(1) : nullptr;
}

// ---- derived assemblies ----

const autoClassS& derivedDefinitionClass() {
  // The definition also carries a File property, set by CreateDefinition. It has no member of its
  // own here, so a caller can change the settings but not the assembly derived from.
  static const autoClassS cls =
      plain("DerivedAssemblyDefinition",
            cadauto::members(cadauto::bagProperty(idBooleanSetting, u"BooleanSetting", "Boolean", VT_BOOL),
                             cadauto::bagProperty(idIntegerSetting, u"IntegerSetting", "Integer", VT_I4)));
  return cls;
}
// The derived assembly's occurrences, each answering SetRenderStyle(source, style) kept with the
// component.
const autoClassS& derivedOccurrenceClass() {
  static const autoClassS cls = plain(
      "DerivedAssemblyOccurrence",
      cadauto::members(autoMemberS{idSetRenderStyle,
                                   u"SetRenderStyle",
                                   autoKindE::method,
                                   {VT_I4, VT_VARIANT},
                                   2,
                                   [](autoCallC& call) {
                                     // An occurrence knows its component by going up twice, first
                                     // to the list and then to the component, whose bag holds the
                                     // styles.
                                     autoObjectC* occurrences = call.object().parent();
                                     autoObjectC* component = occurrences ? occurrences->parent() : nullptr;
                                     autoObjectC* document = documentOf(component);
                                     autoObjectC* style = objectIn(call.object(), call.argument(1));
                                     // The style must lie in the component's own document, as that
                                     // is the document keptValue gets below to put the style into
                                     // a form that can be saved.
                                     if (!component || !document || !style ||
                                         style->cls().name != "RenderStyle" || documentOf(style) != document)
                                       return E_INVALIDARG;
                                     // The position in the list, counted from 1, stands for the
                                     // occurrence in the saved styles, since the occurrence itself
                                     // has no saved form.
                                     long position = 0;
                                     for (size_t k = 1; k <= occurrences->count(); ++k)
                                       if (occurrences->item(k) == &call.object())
                                         position = static_cast<long>(k);
                                     // Styles is a flat array of triples: position, source and
                                     // style. After calls on occurrences 1 and 3 it holds six
                                     // elements. A later call for the same occurrence appends
                                     // another triple and leaves the earlier one, so order carries
                                     // meaning for a reader.
                                     std::vector<_variant_t> styles;
                                     (void)cadauto::arrayElements(component->property("Styles"), styles);
                                     styles.emplace_back(position);
                                     styles.emplace_back(call.argument(0).lVal);
                                     styles.push_back(cadauto::keptValue(*document, call.argument(1)));
                                     // The array cannot grow in place, so the old elements and the
                                     // new triple are written back as a new one.
                                     component->setProperty("Styles", cadauto::arrayOf(VT_VARIANT, styles));
                                     return S_OK;
                                   }}));
  return cls;
}
const autoClassS& derivedOccurrencesClass() {
  static const autoClassS cls = plain("DerivedAssemblyOccurrences", {}, true);
  return cls;
}
const autoClassS& derivedComponentClass() {
  static const autoClassS cls{
      .name = "DerivedAssemblyComponent",
      .members = cadauto::members(
          cadauto::countedOperation(idDerivedOperation, u"Operation90765", {}, "Operations"),
          // The top-level occurrences of the derived assembly (read once per path).
          autoMemberS{idDerivedOccurrences,
                      u"Occurrences",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        autoObjectC& component = call.object();
                        autoObjectC* list = component.child("occurrences");
                        // The child doubles as the mark that the assembly has been read. It is
                        // added before the file is opened, so an assembly that cannot be read
                        // gives an empty list and the call still succeeds.
                        if (!list) {
                          list = component.addChild("occurrences", derivedOccurrencesClass());
                          std::string error;
                          autoObjectC* derived = memberDocumentOf(text(component.property("File")), error);
                          autoObjectC* occurrences = derived ? derived->child("occurrences") : nullptr;
                          // Just the number of occurrences is taken over: each item made is bare
                          // and matches its source by position. Occurrences inside subassemblies
                          // are not walked.
                          for (size_t k = 1; occurrences && k <= occurrences->count(); ++k)
                            list->addItem(derivedOccurrenceClass());
                        }
                        call.setResult(list);
                        return S_OK;
                      }}),
      .schema = {"DERIVEDASSEMBLY",
                 {{autoFieldS::path, "FILE", "File"},
                  {autoFieldS::property, "BOOLEAN", "Boolean", nullptr, true},
                  {autoFieldS::property, "INTEGER", "Integer", nullptr, true},
                  {autoFieldS::property, "OPERATIONS", "Operations", nullptr, true},
                  {autoFieldS::property, "STYLES", "Styles", nullptr, true}}},
  };
  return cls;
}
const autoClassS& derivedComponentsClass() {
  static const autoClassS cls =
      plain("DerivedAssemblyComponents",
            cadauto::members(
                // CreateDefinition(full file name): a definition deriving a saved assembly.
                autoMemberS{idCreateDerivedDefinition,
                            u"CreateDefinition",
                            autoKindE::method,
                            {VT_BSTR},
                            1,
                            [](autoCallC& call) {
                              const std::string file = text(call.argument(0));
                              const autoClassS* kind = file.empty() ? nullptr : savedDocumentClass(file);
                              // The schema key tells an assembly from the other document kinds, so
                              // a file of another kind or one that is not recognised is refused
                              // before a definition is made.
                              if (!kind || kind->schema.key != "INVASSEMBLY") return E_INVALIDARG;
                              // Definitions wait in a holder of their own, so they do not count as
                              // components of this collection before Add has turned them into one.
                              autoObjectC* made = call.object().child("made");
                              if (!made) made = call.object().addChild("made", plain("Made"));
                              autoObjectC* definition = made->addItem(derivedDefinitionClass());
                              definition->setProperty("File", _variant_t(file.c_str()));
                              call.setResult(definition);
                              return S_OK;
                            }},
                // Add(definition): a derived component of the definition's assembly and settings.
                autoMemberS{idAddDerived,
                            u"Add",
                            autoKindE::method,
                            {VT_DISPATCH},
                            1,
                            [](autoCallC& call) {
                              autoObjectC* definition = objectIn(call.object(), call.argument(0));
                              // The class is compared by address, which works because
                              // derivedDefinitionClass returns one static object.
                              if (!definition || &definition->cls() != &derivedDefinitionClass())
                                return E_INVALIDARG;
                              autoObjectC* component = call.object().addItem(derivedComponentClass());
                              // Settings that were not made on the definition stay absent on the
                              // component instead of being stored as empty values. As the values
                              // are copied, the definition can be changed and added again without
                              // touching this component.
                              for (const char* key : {"File", "Boolean", "Integer"})
                                if (definition->hasProperty(key))
                                  component->setProperty(key, definition->property(key));
                              call.setResult(component);
                              return S_OK;
                            }}),
            true);
  return cls;
}

}  // namespace

// Reads a number with an optional unit into database units. The value is assigned on success
// alone, so a caller's variable keeps its content when false is returned. Blanks around the number
// and the unit are skipped, and text that is blank throughout is refused.
bool parseMeasure(const std::string& given, const std::string& unit, double& value) {
  const size_t begin = given.find_first_not_of(' ');
  if (begin == std::string::npos) return false;
  const char* first = given.data() + begin;
  const char* last = given.data() + given.size();
  // std::from_chars does not accept a leading plus sign, so it is stepped over here.
  if (*first == '+') ++first;
  double number = 0;
  const auto [end, failed] = std::from_chars(first, last, number);
  // std::from_chars also reads the words inf and nan, which the finite test turns away; a number
  // too large for a double is reported through failed.
  if (failed != std::errc() || !std::isfinite(number)) return false;
  std::string rest(end, last);
  // Trims the unit at both ends, so " 25  mm " leaves "mm". When nothing but blanks follows the
  // number, the first erase empties the text, and in the second npos + 1 wraps round to 0, which
  // is harmless.
  rest.erase(0, rest.find_first_not_of(' '));
  rest.erase(rest.find_last_not_of(' ') + 1);
  const unitS* own = unitNamed(unit);
  // A bare number is read in the parameter's own unit, so "25" with the unit "mm" means 2.5 cm.
  const unitS* written = rest.empty() ? own : unitNamed(rest);
  // A unit the stand-in does not know is taken as it is, written or not.
  if (!written && (rest.empty() || rest == unit) && !own) {
    value = number;
    return true;
  }
  // A different unit is fine as long as it measures the same thing: for a parameter in mm, "1 in"
  // gives 2.54, while "30 deg" and an unknown unit are refused. A unitless parameter refuses "5
  // mm" for the same reason.
  if (!written || (own && written != own && written->measure != own->measure)) return false;
  value = number * written->factor;
  return true;
}

// A number not listed here reads as "cm", the database's own unit of length, for which no
// conversion is needed.
std::string lengthUnitText(long lengthUnits) {
  switch (lengthUnits) {
    case 11269:
      return "mm";
    case 11270:
      return "m";
    case 11272:
      return "in";
    default:
      return "cm";
  }
}

// The reverse of the multiplication in parseMeasure: 2.54 in "in" gives 1. A unit that is not in
// the table leaves the value as it is, which matches how parseMeasure treats it.
double inUnit(double value, const std::string& unit) {
  const unitS* known = unitNamed(unit);
  return known ? value / known->factor : value;
}

const autoClassS& parameterClass() { return parameterClass_(); }

autoObjectC* ownedParameter(autoObjectC& owner, const std::string& key, const std::string& unit) {
  // Made once per owner and key; when the parameter exists already, the unit passed in is not
  // looked at.
  if (autoObjectC* held = owner.child(key)) return held;
  autoObjectC* parameter = owner.addChild(key, parameterClass());
  parameter->setProperty("Name", _variant_t(key.c_str()));
  // This links the parameter to the owner's property of the same key, where expressionHome finds
  // the expression. None is set here, so the owner has to hold one before Value can be read.
  parameter->setProperty("OwnerKey", _variant_t(key.c_str()));
  parameter->setProperty("Units", _variant_t(unit.c_str()));
  parameter->setProperty("Kind", _variant_t(numberKind));
  return parameter;
}

// The members for the component definition of a part or an assembly. Either kind gets the same
// behaviour under its own names and ids, and a part also gets the derived assemblies. The flag
// must match the one given to addFamilyChildren, or a getter would ask for a child that was not
// made.
std::vector<autoMemberS> familyMembers(bool assembly) {
  std::vector<autoMemberS> rows =
      cadauto::members(documentChild(idParameters, u"Parameters", "parameters"),
                       autoMemberS{assembly ? idIsiAssemblyFactory : idIsiPartFactory,
                                   assembly ? u"IsiAssemblyFactory" : u"IsiPartFactory",
                                   autoKindE::get,
                                   {},
                                   0,
                                   [](autoCallC& call) {
                                     call.setResult(_variant_t(factoryOf(call.object()) != nullptr));
                                     return S_OK;
                                   }},
                       getter(assembly ? idiAssemblyFactory : idiPartFactory,
                              assembly ? u"iAssemblyFactory" : u"iPartFactory", factoryOf));
  if (!assembly)
    rows.push_back(
        documentChild(idDerivedAssemblyComponents, u"DerivedAssemblyComponents", "derivedAssemblies"));
  return rows;
}

// Creates the children that the getters of familyMembers, factoryOf and the fields of familyFields
// look up by name, so it has to run before them on a new document.
void addFamilyChildren(autoObjectC& document, bool assembly) {
  document.addChild("parameters", parametersClass());
  document.addChild("factories", factoriesClass());
  if (!assembly) document.addChild("derivedAssemblies", derivedComponentsClass());
}

// Empties the holders but keeps them in place. An assembly has no derivedAssemblies child, which
// the null test passes over; items go from the last to the first, so the numbers of the remaining
// ones do not shift.
void clearFamilyChildren(autoObjectC& document) {
  for (const char* name : {"parameters", "factories", "derivedAssemblies"})
    if (autoObjectC* held = document.child(name))
      while (held->count()) held->removeItem(held->item(held->count()));
}

// The saved collections match the children made by addFamilyChildren for the same flag. The flag
// also picks the factory class, so a part's factories are saved as IPARTFACTORY and an assembly's
// as IASSEMBLYFACTORY.
std::vector<autoFieldS> familyFields(bool assembly) {
  std::vector<autoFieldS> fields{
      {autoFieldS::collection, "PARAMETERS", "parameters", &parameterClass(), true},
      {autoFieldS::collection, "FACTORIES", "factories", &factoryClass(assembly), true}};
  if (!assembly)
    fields.push_back(
        {autoFieldS::collection, "DERIVEDASSEMBLIES", "derivedAssemblies", &derivedComponentClass(), true});
  return fields;
}

}  // namespace invstandin
