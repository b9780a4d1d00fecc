// The family tables of the Solid Edge stand-in's documents (seViews.h). A family names its
// variables (variables or dimensions of the document, by name, any case) and holds members, each
// with one value a variable (metres or radians). A part family's members are read and written
// without changing the document; an assembly family applies a member: the document's variables
// then hold its values and the windows' captions name it. A member is written as a document of
// its own: the family document with the member's values and without its family.

#include <string>
#include <vector>

#include "cad/automation/autoDocumentFile.h"
#include "cad/automation/autoValue.h"
#include "cad/solidedge/seFeatures.h"
#include "cad/solidedge/seModel.h"
#include "cad/solidedge/seViews.h"

namespace sestandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoKindE;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

// The two kinds of family: where the document keeps its variable names and its members.
struct familyS {
  const char* names;  // the document's property of the variable names
  const char* child;  // the document's child of the members
};
constexpr familyS partFamily{"PartFamilyVariables", "partFamily"};
constexpr familyS assemblyFamily{"AssemblyFamilyVariables", "assemblyFamily"};

// The document of a family object: the parent of a family's members, the grandparent of a member
// (whose parent, the members, has no "Type").
autoObjectC* familyDocument(autoObjectC& object) {
  autoObjectC* up = object.parent();
  if (up && up->parent() && !up->hasProperty("Type")) up = up->parent();
  return up;
}

std::vector<std::string> variableNames(const autoObjectC& document, const familyS& family) {
  std::vector<_variant_t> names;
  (void)arrayElements(document.property(family.names), names);
  std::vector<std::string> out;
  for (const _variant_t& name : names) out.push_back(cadauto::valueText(name));
  return out;
}

bool isDimension(const autoObjectC& object) { return &object.cls() == &dimensionClass(); }

// The document's dimension or variable of the name (any case), or null.
autoObjectC* variableNamed(autoObjectC& document, const std::string& name) {
  const std::string wanted = lowerAscii(name);
  for (autoObjectC* dimension : documentDimensions(document))
    if (lowerAscii(cadauto::valueText(dimension->property("Text"))) == wanted) return dimension;
  autoObjectC* variables = document.child("variables");
  for (size_t k = 1; variables && k <= variables->count(); ++k)
    if (lowerAscii(cadauto::valueText(variables->item(k)->property("Name"))) == wanted)
      return variables->item(k);
  return nullptr;
}

double currentValue(const autoObjectC& variable) {
  const _variant_t value = isDimension(variable) ? dimensionValue(variable) : variable.property("Value");
  return value.vt == VT_R8 ? value.dblVal : 0.0;
}

// The family's variables, in order (null for a name that names none).
std::vector<autoObjectC*> familyVariables(autoObjectC& document, const familyS& family) {
  std::vector<autoObjectC*> out;
  for (const std::string& name : variableNames(document, family))
    out.push_back(variableNamed(document, name));
  return out;
}

// A member's values, one a family variable: those it keeps, the variable's current value for
// those it lacks.
std::vector<double> memberValues(const autoObjectC& member, const std::vector<autoObjectC*>& variables) {
  std::vector<double> values = doublesOf(member.property("Values"));
  for (size_t k = values.size(); k < variables.size(); ++k)
    values.push_back(variables[k] ? currentValue(*variables[k]) : 0.0);
  values.resize(variables.size());
  return values;
}

void setMemberValue(autoObjectC& member, const std::vector<autoObjectC*>& variables, size_t k, double value) {
  std::vector<double> values = memberValues(member, variables);
  values[k] = value;
  member.setProperty("Values", doubleArray(values.data(), values.size()));
}

// Gives the family's variables the values (E_FAIL when one names nothing).
HRESULT setCurrentValues(const std::vector<autoObjectC*>& variables, const std::vector<double>& values) {
  for (size_t k = 0; k < variables.size(); ++k)
    if (!variables[k]) return E_FAIL;
  for (size_t k = 0; k < variables.size(); ++k) variables[k]->setProperty("Value", _variant_t(values[k]));
  return S_OK;
}

// The member of the name (exactly), or null.
autoObjectC* memberNamed(autoObjectC& members, const std::string& name) {
  for (size_t k = 1; k <= members.count(); ++k)
    if (cadauto::valueText(members.item(k)->property("Name")) == name) return members.item(k);
  return nullptr;
}

// The keys of the document form's family fields, left out of a member's document.
const char* const familyKeys[] = {"PARTFAMILYVARIABLES",   "PARTFAMILY",
                                  "ASSEMBLYFAMILY",        "ASSEMBLYFAMILYVARIABLES",
                                  "ASSEMBLYFAMILYMEMBERS", "APPLIEDMEMBER"};

// Writes the member's document to path: the family document with the member's values, without its
// family; the family document keeps its values.
HRESULT writeMember(autoObjectC& document, const familyS& family, autoObjectC& member,
                    const std::string& path) {
  const std::vector<autoObjectC*> variables = familyVariables(document, family);
  std::vector<_variant_t> kept;
  for (autoObjectC* variable : variables)
    kept.push_back(variable ? variable->property("Value") : _variant_t());
  HRESULT status = setCurrentValues(variables, memberValues(member, variables));
  std::string error;
  metaTreePtrT tree = SUCCEEDED(status) ? cadauto::documentTree(document, error) : nullptr;
  for (size_t k = 0; k < variables.size(); ++k)
    if (variables[k]) variables[k]->setProperty("Value", kept[k]);
  IMetaTreeApi* store = document.control().store();
  if (!tree || !store) return E_FAIL;
  metaTreePtrT field = nullptr;
  (void)store->getFirstChild(tree, &field);
  while (field) {
    metaTreePtrT next = nullptr, detached = nullptr;
    (void)store->getNextSibling(field, &next);
    std::string key;
    (void)store->getKeyText(field, &key);
    for (const char* familyKey : familyKeys)
      if (key == familyKey && store->unlinkNode(field, &detached) == 0) (void)store->releaseNode(detached);
    field = next;
  }
  int32_t written = 0;
  status = store->writeFile(tree, path.c_str(), 1, 1, &written) == 0 && written == 1 ? S_OK : E_FAIL;
  (void)store->releaseNode(tree);
  return status;
}

// The family variable at index (from first) of the call's argument k.
HRESULT answerVariable(autoCallC& call, autoObjectC& document, const familyS& family, size_t k, long first) {
  const std::vector<std::string> names = variableNames(document, family);
  const long index = call.argument(k).lVal - first;
  if (index < 0 || index >= static_cast<long>(names.size())) return DISP_E_BADINDEX;
  autoObjectC* variable = variableNamed(document, names[static_cast<size_t>(index)]);
  if (!variable) return E_FAIL;
  call.setResult(variable);
  return S_OK;
}

// A get of the family variable at an index (VT_I4, from first).
autoMemberS variableGetter(DISPID id, const familyS& family, long first) {
  return {id, u"Variable", autoKindE::get, {VT_I4}, 1, [&family, first](autoCallC& call) {
            autoObjectC* document = familyDocument(call.object());
            return document ? answerVariable(call, *document, family, 0, first) : E_UNEXPECTED;
          }};
}

// Adds to the call's family a member of the class and the name with the values of from (null: the
// variables' current ones); an empty name or one a member has: E_INVALIDARG.
HRESULT addMember(autoCallC& call, const familyS& family, const autoClassS& cls, const std::string& name,
                  const autoObjectC* from) {
  autoObjectC* document = familyDocument(call.object());
  if (!document) return E_UNEXPECTED;
  if (name.empty() || memberNamed(call.object(), name)) return E_INVALIDARG;
  const std::vector<autoObjectC*> variables = familyVariables(*document, family);
  autoObjectC* member = call.object().addItem(cls);
  member->setProperty("Name", _variant_t(name.c_str()));
  const std::vector<double> values = memberValues(from ? *from : *member, variables);
  member->setProperty("Values", doubleArray(values.data(), values.size()));
  call.setResult(member);
  return S_OK;
}

autoMemberS variableCount(DISPID id, const familyS& family) {
  return {id, u"VariableCount", autoKindE::get, {}, 0, [&family](autoCallC& call) {
            autoObjectC* document = familyDocument(call.object());
            if (!document) return E_UNEXPECTED;
            call.setResult(_variant_t(static_cast<long>(variableNames(*document, family).size())));
            return S_OK;
          }};
}

// A family's members: countId their count, 0 a member (from 1), variableCountId the number of
// variables and variableId a variable (from first).
autoClassS familyClass(const char* name, DISPID countId, DISPID variableCountId, DISPID variableId,
                       const familyS& family, long first) {
  autoClassS c = plainClass(name, cadauto::autoCollectionS{countId, 0, false});
  c.add(variableCount(variableCountId, family));
  c.add(variableGetter(variableId, family, first));
  return c;
}

// The member's document form: its name, its values and, for a part family's, its document path.
cadauto::autoSchemaS memberSchema(bool withPath) {
  cadauto::autoSchemaS schema{
      "MEMBER",
      {{autoFieldS::property, "NAME", "Name"}, {autoFieldS::property, "VALUES", "Values", nullptr, true}}};
  if (withPath) schema.fields.push_back({autoFieldS::path, "PATH", "Path", nullptr, true});
  return schema;
}

// The family variables of the call's object's document, and the document (null: none).
autoObjectC* documentOfCall(autoCallC& call, const familyS& family, std::vector<autoObjectC*>& variables) {
  autoObjectC* document = familyDocument(call.object());
  if (document) variables = familyVariables(*document, family);
  return document;
}

// A part family member: 13 name, 18 variable(k), 17 value(k) get and put, 26 counted, 32 path,
// 30 writes its document at the path.
const autoClassS& partMemberClass() {
  static const autoClassS cls{
      .name = "PartFamilyMember",
      .members = cadauto::members(
          cadauto::bagProperty(13, u"Name", "Name", VT_BSTR, true), variableGetter(18, partFamily, 1),
          autoMemberS{17,
                      u"Value",
                      autoKindE::get,
                      {VT_I4},
                      1,
                      [](autoCallC& call) {
                        std::vector<autoObjectC*> variables;
                        if (!documentOfCall(call, partFamily, variables)) return E_UNEXPECTED;
                        const long k = call.argument(0).lVal;
                        if (k < 1 || k > static_cast<long>(variables.size())) return DISP_E_BADINDEX;
                        call.setResult(
                            _variant_t(memberValues(call.object(), variables)[static_cast<size_t>(k - 1)]));
                        return S_OK;
                      }},
          autoMemberS{17,
                      u"Value",
                      autoKindE::put,
                      {VT_I4, VT_R8},
                      2,
                      [](autoCallC& call) {
                        std::vector<autoObjectC*> variables;
                        if (!documentOfCall(call, partFamily, variables)) return E_UNEXPECTED;
                        const long k = call.argument(0).lVal;
                        if (k < 1 || k > static_cast<long>(variables.size())) return DISP_E_BADINDEX;
                        setMemberValue(call.object(), variables, static_cast<size_t>(k - 1),
                                       call.argument(1).dblVal);
                        return S_OK;
                      }},
          countedOperation(26, u"Operation26", "Operation26"),
          cadauto::bagProperty(32, u"Path", "Path", VT_BSTR),
          autoMemberS{30,
                      u"WriteDocument",
                      autoKindE::method,
                      {},
                      0,
                      [](autoCallC& call) {
                        autoObjectC* document = familyDocument(call.object());
                        const std::string path = cadauto::valueText(call.object().property("Path"));
                        if (!document || path.empty()) return E_FAIL;
                        return writeMember(*document, partFamily, call.object(), path);
                      }}),
      .schema = memberSchema(true),
  };
  return cls;
}

// Part family members: 13 variable count, 5 count, 14 variable(i), 0 member(j), 11 add(after,
// name): a new member at the end, with the values of the member named after (else the document's
// current ones).
const autoClassS& partFamilyClass() {
  static const autoClassS cls =
      familyClass("PartFamilyMembers", 5, 13, 14, partFamily, 1)
          .add(cadauto::members(autoMemberS{
              11, u"Add", autoKindE::method, {VT_BSTR, VT_BSTR}, 2, [](autoCallC& call) {
                const autoObjectC* after = memberNamed(call.object(), cadauto::valueText(call.argument(0)));
                return addMember(call, partFamily, partMemberClass(), cadauto::valueText(call.argument(1)),
                                 after);
              }}));
  return cls;
}

// The assembly family's member applied: the document's variables take its values.
HRESULT apply(autoObjectC& document, autoObjectC& member) {
  const std::vector<autoObjectC*> variables = familyVariables(document, assemblyFamily);
  const HRESULT status = setCurrentValues(variables, memberValues(member, variables));
  if (SUCCEEDED(status)) document.setProperty("AppliedMember", member.property("Name"));
  return status;
}

bool isApplied(autoObjectC& document, autoObjectC& member) {
  return cadauto::valueText(document.property("AppliedMember")) ==
         cadauto::valueText(member.property("Name"));
}

// An assembly family member: 9 name, 6 value of a family variable (the document's too while it is
// applied).
const autoClassS& assemblyMemberClass() {
  static const autoClassS cls{
      .name = "AssemblyFamilyMember",
      .members = cadauto::members(
          cadauto::bagProperty(9, u"Name", "Name", VT_BSTR, true),
          autoMemberS{6,
                      u"SetValue",
                      autoKindE::method,
                      {VT_DISPATCH, VT_R8},
                      2,
                      [](autoCallC& call) {
                        std::vector<autoObjectC*> variables;
                        autoObjectC* document = documentOfCall(call, assemblyFamily, variables);
                        if (!document) return E_UNEXPECTED;
                        autoObjectC* variable = objectIn(call.argument(0));
                        size_t k = 0;
                        while (k < variables.size() && (!variable || variables[k] != variable)) ++k;
                        if (k == variables.size()) return E_INVALIDARG;
                        setMemberValue(call.object(), variables, k, call.argument(1).dblVal);
                        if (isApplied(*document, call.object()))
                          variable->setProperty("Value", _variant_t(call.argument(1).dblVal));
                        return S_OK;
                      }}),
      .schema = memberSchema(false),
  };
  return cls;
}

// The member of the call's name argument k, or null.
autoObjectC* namedMember(autoCallC& call, size_t k) {
  return memberNamed(call.object(), cadauto::valueText(call.argument(k)));
}

// Assembly family members: 12 variable count, 3 count, 0 member(i), 6 apply(name), 11
// variable(k from 0), 4 add(name), 5 remove(name), 13 counted, 7 write(name, path).
const autoClassS& assemblyFamilyClass() {
  static const autoClassS cls =
      familyClass("AssemblyFamilyMembers", 3, 12, 11, assemblyFamily, 0)
          .add(cadauto::members(
              autoMemberS{6,
                          u"Apply",
                          autoKindE::method,
                          {VT_BSTR},
                          1,
                          [](autoCallC& call) {
                            autoObjectC* document = familyDocument(call.object());
                            autoObjectC* member = namedMember(call, 0);
                            return document && member ? apply(*document, *member) : E_INVALIDARG;
                          }},
              autoMemberS{4,
                          u"Add",
                          autoKindE::method,
                          {VT_BSTR},
                          1,
                          [](autoCallC& call) {
                            return addMember(call, assemblyFamily, assemblyMemberClass(),
                                             cadauto::valueText(call.argument(0)), nullptr);
                          }},
              autoMemberS{5,
                          u"Remove",
                          autoKindE::method,
                          {VT_BSTR},
                          1,
                          [](autoCallC& call) {
                            autoObjectC* document = familyDocument(call.object());
                            autoObjectC* member = namedMember(call, 0);
                            if (!document || !member) return E_INVALIDARG;
                            if (isApplied(*document, *member))
                              document->setProperty("AppliedMember", _variant_t());
                            return call.object().removeItem(member) ? S_OK : E_UNEXPECTED;
                          }},
              autoMemberS{13,
                          u"Operation13",
                          autoKindE::method,
                          {VT_BOOL},
                          1,
                          [](autoCallC& call) { return countCall(call.object(), "Operation13"); }},
              autoMemberS{7, u"WriteDocument", autoKindE::method, {VT_BSTR, VT_BSTR}, 2, [](autoCallC& call) {
                            autoObjectC* document = familyDocument(call.object());
                            autoObjectC* member = namedMember(call, 0);
                            if (!document || !member) return E_INVALIDARG;
                            return writeMember(*document, assemblyFamily, *member,
                                               cadauto::valueText(call.argument(1)));
                          }}));
  return cls;
}

}  // namespace

void addFamilyMembers(std::vector<autoMemberS>& members) {
  members.push_back(childGetter(24687, u"PartFamilyMembers", "partFamily"));
  members.push_back({24597, u"IsAssemblyFamily", autoKindE::get, {}, 0, [](autoCallC& call) {
                       const _variant_t flag = call.object().property("AssemblyFamily");
                       call.setResult(_variant_t(flag.vt == VT_BOOL && flag.boolVal != VARIANT_FALSE));
                       return S_OK;
                     }});
  members.push_back(childGetter(24596, u"AssemblyFamilyMembers", "assemblyFamily"));
  for (autoMemberS& member : cadauto::bagProperty(74, u"Setting74", "Setting74", VT_BOOL))
    members.push_back(std::move(member));
  members.push_back(countedOperation(34, u"Operation34", "Operation34"));
}

void addFamilyChildren(autoObjectC& document) {
  document.addChild("dimensions", dimensionsClass());
  document.addChild("partFamily", partFamilyClass());
  document.addChild("assemblyFamily", assemblyFamilyClass());
  document.setProperty("Setting74", _variant_t(false));
}

void addFamilyFields(std::vector<autoFieldS>& fields) {
  const std::vector<autoFieldS> more{
      {autoFieldS::collection, "DIMENSIONS", "dimensions", &dimensionClass(), true},
      {autoFieldS::property, "PARTFAMILYVARIABLES", partFamily.names, nullptr, true},
      {autoFieldS::collection, "PARTFAMILY", partFamily.child, &partMemberClass(), true},
      {autoFieldS::property, "ASSEMBLYFAMILY", "AssemblyFamily", nullptr, true},
      {autoFieldS::property, "ASSEMBLYFAMILYVARIABLES", assemblyFamily.names, nullptr, true},
      {autoFieldS::collection, "ASSEMBLYFAMILYMEMBERS", assemblyFamily.child, &assemblyMemberClass(), true},
      {autoFieldS::property, "APPLIEDMEMBER", "AppliedMember", nullptr, true}};
  fields.insert(fields.end(), more.begin(), more.end());
}

void addDocumentDimension(autoObjectC& document, const std::string& name, long type, double value) {
  autoObjectC* dimension = document.child("dimensions")->addItem(dimensionClass());
  dimension->setProperty("Type", _variant_t(type));
  dimension->setProperty("VariableName", _variant_t(""));
  dimension->setProperty("Text", _variant_t(name.c_str()));
  dimension->setProperty("Value", _variant_t(value));
}

}  // namespace sestandin
