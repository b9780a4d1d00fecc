// Draft documents of the Solid Edge stand-in: the active sheet with its size from the template, the
// 2D elements drawn on it directly or in named groups, each with the line style its style object
// was given (a name of the document's line styles).

#include <tuple>
#include <vector>

#include "cad/automation/autoValue.h"
#include "cad/solidedge/seAssembly.h"
#include "cad/solidedge/seFeatures.h"
#include "cad/solidedge/seModel.h"

namespace sestandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoKindE;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

// The sheet of a draft without a template: A3 landscape, in metres.
constexpr double sheetWidth = 0.42, sheetHeight = 0.297;

// A kind of 2D element: the child of the sheet and of a group that holds it, the ids that answer
// it there, its element in the file and the arguments of its add 100.
struct elementKindS {
  const char* child;
  DISPID onSheet;
  DISPID inGroup;
  const char* key;
  const char* className;
  const char16_t* member;
  std::vector<VARTYPE> arguments;
};

const std::vector<elementKindS>& elementKinds() {
  static const std::vector<elementKindS> kinds = {
      {"lines", 4097, 8203, "LINE", "DraftLine", u"Lines2d", std::vector<VARTYPE>(4, VT_R8)},
      {"circles", 4098, 8204, "CIRCLE", "DraftCircle", u"Circles2d", std::vector<VARTYPE>(3, VT_R8)},
      {"arcs", 4099, 8205, "ARC", "DraftArc", u"Arcs2d", std::vector<VARTYPE>(6, VT_R8)},
      // Centre, major axis, ratio, orientation.
      {"ellipses",
       4100,
       8206,
       "ELLIPSE",
       "DraftEllipse",
       u"Ellipses2d",
       {VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_I4}},
      // As an ellipse, then the start and end angles (radians).
      {"ellipticalArcs",
       4106,
       8209,
       "ELLIPTICALARC",
       "DraftEllipticalArc",
       u"EllipticalArcs2d",
       {VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_I4, VT_R8, VT_R8}},
  };
  return kinds;
}

// The style object of an element: 10 the line style's name, one of the document's.
const autoClassS& styleClass() {
  static const autoClassS cls{
      .name = "DraftStyle",
      .members = cadauto::members(
          cadauto::autoMemberS{10,
                               u"LinearName",
                               autoKindE::get,
                               {},
                               0,
                               [](autoCallC& call) {
                                 autoObjectC* element = call.object().parent();
                                 call.setResult(element ? element->property("LineStyle") : _variant_t());
                                 return S_OK;
                               }},
          cadauto::autoMemberS{10,
                               u"LinearName",
                               autoKindE::put,
                               {VT_BSTR},
                               1,
                               [](autoCallC& call) {
                                 autoObjectC* element = call.object().parent();
                                 autoObjectC* document = element;
                                 while (document && document->cls().schema.key != "SEDOCUMENT")
                                   document = document->parent();
                                 if (!document) return E_UNEXPECTED;
                                 const std::string name = cadauto::valueText(call.argument(0));
                                 const std::string styles =
                                     "|" + cadauto::valueText(document->property("LineStyles")) + "|";
                                 if (name.empty() || styles.find("|" + name + "|") == std::string::npos)
                                   return E_INVALIDARG;
                                 element->setProperty("LineStyle", _variant_t(call.argument(0)));
                                 return S_OK;
                               }}),
  };
  return cls;
}

autoClassS makeElementClass(const elementKindS& kind) {
  autoClassS c;
  c.name = kind.className;
  c.add(childGetter(1, u"Style", "style"));
  c.onCreate = [](autoObjectC& element) {
    element.addChild("style", styleClass());
    element.setProperty("LineStyle", _variant_t(""));
  };
  c.schema = {
      kind.key,
      {{autoFieldS::property, "ARGUMENTS", "Arguments"}, {autoFieldS::property, "STYLE", "LineStyle"}}};
  return c;
}

autoClassS makeElementsClass(const elementKindS& kind, const autoClassS& element) {
  autoClassS c;
  c.name = std::string(kind.className) + "s";
  // Add: a new element of the numbers as given.
  c.add({100, u"Add", autoKindE::method, kind.arguments, kind.arguments.size(), [&element](autoCallC& call) {
           std::vector<double> numbers;
           for (size_t k = 0; k < call.member().arguments.size(); ++k) {
             _variant_t number;
             if (FAILED(VariantChangeType(&number, &call.argument(k), 0, VT_R8))) return DISP_E_TYPEMISMATCH;
             numbers.push_back(number.dblVal);
           }
           autoObjectC* made = call.object().addItem(element);
           made->setProperty("Arguments", doubleArray(numbers.data(), numbers.size()));
           call.setResult(made);
           return S_OK;
         }});
  return c;
}

// One element class and one collection class a kind, in the order of elementKinds.
struct elementClassesS {
  std::vector<autoClassS> elements, collections;
};
const elementClassesS& elementClasses() {
  static const elementClassesS* classes = [] {
    auto* made = new elementClassesS;
    made->elements.reserve(elementKinds().size());
    for (const elementKindS& kind : elementKinds()) made->elements.push_back(makeElementClass(kind));
    for (size_t k = 0; k < elementKinds().size(); ++k)
      made->collections.push_back(makeElementsClass(elementKinds()[k], made->elements[k]));
    return made;
  }();
  return *classes;
}

// The element collections of a sheet or a group: their getters, children and fields.
// The getters of the element collections, at a group's ids or a sheet's.
std::vector<autoMemberS> elementCollectionMembers(bool group) {
  std::vector<autoMemberS> rows;
  for (const elementKindS& kind : elementKinds())
    rows.push_back(childGetter(group ? kind.inGroup : kind.onSheet, kind.member, kind.child));
  return rows;
}

// The fields of a holder's element collections, after the holder's own.
std::vector<autoFieldS> withElementFields(std::vector<autoFieldS> fields) {
  for (size_t k = 0; k < elementKinds().size(); ++k)
    fields.push_back({autoFieldS::collection, std::string(elementKinds()[k].key) + "S",
                      elementKinds()[k].child, &elementClasses().elements[k]});
  return fields;
}

// A new holder's element collections.
void addElementChildren(autoObjectC& holder) {
  for (size_t k = 0; k < elementKinds().size(); ++k)
    holder.addChild(elementKinds()[k].child, elementClasses().collections[k]);
}

const autoClassS& groupClass() {
  static const autoClassS cls{
      .name = "Group",
      .members = cadauto::members(cadauto::bagProperty(1, u"Name", "Name", VT_BSTR, true),
                                  elementCollectionMembers(true)),
      .onCreate = addElementChildren,
      .schema = {"GROUP", withElementFields({{autoFieldS::property, "NAME", "Name"}})},
  };
  return cls;
}

const autoClassS& groupsClass() {
  static const autoClassS cls{
      .name = "Groups",
      .members = cadauto::members(
          // Add(name): a new group of that name.
          cadauto::autoMemberS{100,
                               u"Add",
                               autoKindE::method,
                               {VT_VARIANT},
                               1,
                               [](autoCallC& call) {
                                 autoObjectC* group = call.object().addItem(groupClass());
                                 group->setProperty("Name",
                                                    _variant_t(cadauto::valueText(call.argument(0)).c_str()));
                                 call.setResult(group);
                                 return S_OK;
                               }}),
  };
  return cls;
}

// The sheet's setup: 11 its width and 13 its height, in metres.
// Width 11 and height 13: the sheet's values.
std::vector<autoMemberS> sheetSizeMembers() {
  std::vector<autoMemberS> rows;
  for (const auto& [id, name, key] :
       {std::tuple{DISPID{11}, u"SheetWidth", "Width"}, std::tuple{DISPID{13}, u"SheetHeight", "Height"}})
    rows.push_back({id, name, autoKindE::get, {}, 0, [key = std::string(key)](autoCallC& call) {
                      autoObjectC* sheet = call.object().parent();
                      call.setResult(sheet ? sheet->property(key) : _variant_t());
                      return S_OK;
                    }});
  return rows;
}

const autoClassS& setupClass() {
  static const autoClassS cls{.name = "SheetSetup", .members = sheetSizeMembers()};
  return cls;
}

std::vector<autoFieldS> sheetFields() {
  std::vector<autoFieldS> fields = withElementFields(
      {{autoFieldS::property, "WIDTH", "Width"}, {autoFieldS::property, "HEIGHT", "Height"}});
  fields.push_back({autoFieldS::collection, "GROUPS", "groups", &groupClass()});
  return fields;
}

const autoClassS& sheetClass() {
  static const autoClassS cls{
      .name = "Sheet",
      .members = cadauto::members(childGetter(123, u"SheetSetup", "setup"),
                                  childGetter(2049, u"Groups", "groups"), elementCollectionMembers(false)),
      .onCreate =
          [](autoObjectC& sheet) {
            addElementChildren(sheet);
            sheet.addChild("setup", setupClass());
            sheet.addChild("groups", groupsClass());
            sheet.setProperty("Width", _variant_t(sheetWidth));
            sheet.setProperty("Height", _variant_t(sheetHeight));
          },
      .schema = {"SHEET", sheetFields()},
  };
  return cls;
}

}  // namespace

void extendDraftClass(autoClassS& document) {
  // 4198: the active sheet, the first.
  document.add({4198, u"ActiveSheet", autoKindE::get, {}, 0, [](autoCallC& call) {
                  autoObjectC* sheet = call.object().child("sheets")->item(1);
                  call.setResult(sheet);
                  return sheet ? S_OK : E_UNEXPECTED;
                }});
  document.onCreate = [made = document.onCreate](autoObjectC& draft) {
    made(draft);
    static const autoClassS sheets = plainClass("Sheets");
    draft.addChild("sheets", sheets)->addItem(sheetClass());
  };
  document.schema.fields.push_back({autoFieldS::collection, "SHEETS", "sheets", &sheetClass()});
}

}  // namespace sestandin
