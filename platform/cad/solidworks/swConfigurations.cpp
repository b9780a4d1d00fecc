// The SolidWorks stand-in's configurations as a document's configuration manager makes and shows
// them, the features a configuration excludes, a document's summary information by field number,
// the rebuild calls, and the suppression, referenced configuration, full name and parent of
// assembly components. Everything is kept in the document and saved with it. The members are
// listed in MEMBERS.md.

#include <string>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

// ---- configurations ----

const autoClassS& configurationManagerClass() {
  static const autoClassS cls{
      .name = "SwConfigurationManager",
      .interfaces = {ISwConfigurationManager::iid},
      .members = cadauto::members(
          // A new configuration of the name with the comment, at the end of the document's; a
          // name the document already has (or an empty one) makes none and answers the null
          // object. The other arguments are not kept.
          slotMember(ISwConfigurationManager::iid, u"AddConfiguration",
                     {VT_BSTR, VT_BSTR, VT_BSTR, VT_I4, VT_BSTR, VT_BSTR}, 6,
                     [](autoCallC& call) {
                       autoObjectC* document = documentOf(&call.object());
                       const std::u16string name = text(call.argument(0));
                       if (!document || name.empty() || configurationNamed(*document, name)) {
                         call.setResult(static_cast<autoObjectC*>(nullptr));
                         return S_OK;
                       }
                       autoObjectC* made =
                           document->child("configurations")->addItem(configurationItemClass());
                       made->setProperty("Name", _variant_t(name.c_str()));
                       made->setProperty("Comment", _variant_t(text(call.argument(1)).c_str()));
                       call.setResult(made);
                       return S_OK;
                     })),
      .onCreate = [](autoObjectC& manager) { cadauto::attachView<SwConfigurationManagerViewC>(manager); },
  };
  return cls;
}

// The texts of an array of texts (or of VARIANTs holding them); none for anything else.
std::vector<_variant_t> textsOf(const VARIANT& value) {
  std::vector<_variant_t> texts;
  LONG low = 0, high = -1;
  if ((value.vt != (VT_ARRAY | VT_BSTR) && value.vt != (VT_ARRAY | VT_VARIANT)) || !value.parray ||
      FAILED(SafeArrayGetLBound(value.parray, 1, &low)) || FAILED(SafeArrayGetUBound(value.parray, 1, &high)))
    return texts;
  for (LONG at = low; at <= high; ++at) {
    if (value.vt == (VT_ARRAY | VT_VARIANT)) {
      _variant_t element;
      if (SUCCEEDED(SafeArrayGetElement(value.parray, &at, &element))) texts.push_back(element);
    } else {
      BSTR element = nullptr;
      if (SUCCEEDED(SafeArrayGetElement(value.parray, &at, &element)))
        texts.emplace_back(_variant_t(element));
      SysFreeString(element);
    }
  }
  return texts;
}

// ---- summary information ----

const autoClassS& summaryFieldClass() {
  static const autoClassS cls{
      .name = "SwSummaryField",
      .schema = {"SWSUMMARYFIELD",
                 {{autoFieldS::property, "FIELD", "Field"}, {autoFieldS::property, "TEXT", "Text"}}},
  };
  return cls;
}

const autoClassS& summaryClass() {
  static const autoClassS cls{.name = "SwSummary"};
  return cls;
}

autoObjectC* summaryField(autoObjectC& document, long field) {
  for (autoObjectC* item : itemsOf(document.child("summary"))) {
    const _variant_t number = item->property("Field");
    if (number.vt == VT_I4 && number.lVal == field) return item;
  }
  return nullptr;
}

// ---- components ----

long suppressionOf(const autoObjectC& component) {
  const _variant_t state = component.property("Suppression");
  return state.vt == VT_I4 ? state.lVal : 2;
}

// The component of an open assembly that shows the assembly this component belongs to; null for
// a component of a top-level assembly (and for a root component). With several such components
// the first of the first assembly is taken.
autoObjectC* parentComponent(autoObjectC& component) {
  autoObjectC* own = documentOf(&component);
  autoObjectC* app = application();
  if (!own || !app || component.parent() != own->child("components")) return nullptr;
  for (autoObjectC* document : itemsOf(app->child("documents")))
    for (autoObjectC* other : itemsOf(document->child("components")))
      if (objectOf(other->property("Document")) == own) return other;
  return nullptr;
}

std::u16string fullName(autoObjectC& component) {
  const std::u16string own = text(component.property("Name"));
  autoObjectC* parent = parentComponent(component);
  return parent ? fullName(*parent) + u"/" + own : own;
}

}  // namespace

autoObjectC* configurationNamed(autoObjectC& document, const std::u16string& name) {
  for (autoObjectC* configuration : itemsOf(document.child("configurations")))
    if (text(configuration->property("Name")) == name) return configuration;
  return nullptr;
}

autoObjectC* activeConfiguration(autoObjectC& document) {
  const std::u16string shown = text(document.property("ActiveConfiguration"));
  autoObjectC* named = shown.empty() ? nullptr : configurationNamed(document, shown);
  return named ? named : document.child("configurations")->item(1);
}

std::vector<autoFieldS> configurationFields() {
  return {{autoFieldS::property, "NAME", "Name"},
          {.kind = autoFieldS::property, .key = "COMMENT", .name = "Comment", .optional = true},
          {.kind = autoFieldS::property, .key = "EXCLUDED", .name = "Excluded", .optional = true}};
}

autoFieldS summaryField() {
  return {.kind = autoFieldS::collection,
          .key = "SUMMARY",
          .name = "summary",
          .itemClass = &summaryFieldClass(),
          .optional = true};
}

void makeSummary(autoObjectC& document) { document.addChild("summary", summaryClass()); }

std::vector<autoMemberS> configurationDocumentMembers() {
  const IID& doc = ISwModelDoc::iid;
  return cadauto::members(
      slotMember(doc, u"ConfigurationManager", {}, 0,
                 [](autoCallC& call) {
                   autoObjectC& document = call.object();
                   autoObjectC* held = document.child("configurationManager");
                   call.setResult(
                       held ? held : document.addChild("configurationManager", configurationManagerClass()));
                   return S_OK;
                 }),
      // The field's text; empty for a field never set.
      slotMember(doc, u"GetSummaryInfo", {VT_I4}, 1,
                 [](autoCallC& call) {
                   autoObjectC* field = summaryField(call.object(), call.argument(0).lVal);
                   call.setResult(field ? field->property("Text") : _variant_t(u""));
                   return S_OK;
                 }),
      slotMember(doc, u"SetSummaryInfo", {VT_I4, VT_BSTR}, 2,
                 [](autoCallC& call) {
                   autoObjectC& document = call.object();
                   const long number = call.argument(0).lVal;
                   autoObjectC* field = summaryField(document, number);
                   if (!field) {
                     field = document.child("summary")->addItem(summaryFieldClass());
                     field->setProperty("Field", _variant_t(number));
                   }
                   field->setProperty("Text", _variant_t(text(call.argument(1)).c_str()));
                   return S_OK;
                 }),
      // A configuration the document has becomes the active one (bag `ActiveConfiguration`):
      // true; any other name: false, the active one unchanged.
      slotMember(doc, u"ShowConfiguration", {VT_BSTR}, 1,
                 [](autoCallC& call) {
                   autoObjectC& document = call.object();
                   const std::u16string name = text(call.argument(0));
                   const bool known = configurationNamed(document, name) != nullptr;
                   if (known) document.setProperty("ActiveConfiguration", _variant_t(name.c_str()));
                   call.setResult(_variant_t(known));
                   return S_OK;
                 }),
      slotMember(doc, u"DocumentRebuild", {VT_I4}, 1,
                 [](autoCallC& call) {
                   call.setResult(_variant_t(true));
                   return S_OK;
                 }),
      slotMember(doc, u"DocumentIntegerCall", {VT_I4}, 1, [](autoCallC&) { return S_OK; }));
}

std::vector<autoMemberS> featureStateMembers() {
  // State 0 adds the feature's name to the named configuration's bag `Excluded`, any other state
  // takes it out; true. A configuration the feature's document does not have: false.
  return cadauto::members(
      slotMember(ISwFeature::iid, u"SetSuppressionInConfiguration", {VT_I4, VT_I4, VT_I4, VT_BSTR}, 4,
                 [](autoCallC& call) {
                   autoObjectC& feature = call.object();
                   autoObjectC* document = documentOf(&feature);
                   autoObjectC* configuration =
                       document ? configurationNamed(*document, text(call.argument(3))) : nullptr;
                   if (!configuration) {
                     call.setResult(_variant_t(false));
                     return S_OK;
                   }
                   const std::u16string name = text(feature.property("Name"));
                   std::vector<_variant_t> kept;
                   const _variant_t excluded = configuration->property("Excluded");
                   for (const _variant_t& entry : textsOf(excluded))
                     if (text(entry) != name) kept.push_back(entry);
                   if (call.argument(0).lVal == 0) kept.emplace_back(name.c_str());
                   configuration->setProperty("Excluded",
                                              kept.empty() ? _variant_t() : cadauto::arrayOf(VT_BSTR, kept));
                   call.setResult(_variant_t(true));
                   return S_OK;
                 }),
      attributeMembers());
}

std::vector<autoMemberS> componentStateMembers() {
  const IID& component = ISwComponent::iid;
  return cadauto::members(
      // The children GetChildren answers.
      slotMember(component, u"GetChildrenCount", {}, 0,
                 [](autoCallC& call) {
                   autoObjectC* document = componentShownDocument(call.object());
                   call.setResult(_variant_t(static_cast<long>(document && document->child("components")
                                                                   ? document->child("components")->count()
                                                                   : 0)));
                   return S_OK;
                 }),
      slotMember(component, u"IsSuppressed", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(_variant_t(suppressionOf(call.object()) == 0));
                   return S_OK;
                 }),
      slotMember(component, u"SetReferencedConfiguration", {VT_BSTR}, 1,
                 [](autoCallC& call) {
                   call.object().setProperty("Configuration", _variant_t(text(call.argument(0)).c_str()));
                   return S_OK;
                 }),
      // Bag `Suppression` (2, resolved, when never set); answers 1.
      slotMember(component, u"SetSuppression", {VT_I4}, 1,
                 [](autoCallC& call) {
                   call.object().setProperty("Suppression", _variant_t(call.argument(0).lVal));
                   call.setResult(_variant_t(1L));
                   return S_OK;
                 }),
      slotMember(component, u"GetName2", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(_variant_t(fullName(call.object()).c_str()));
                   return S_OK;
                 }),
      slotMember(component, u"GetParent", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(parentComponent(call.object()));
                   return S_OK;
                 }),
      // Bag `Transform` (the component form's TRANSFORM), the identity when it has none.
      slotMember(component, u"GetTransform", {}, 0,
                 [](autoCallC& call) {
                   const _variant_t kept = call.object().property("Transform");
                   call.setResult(kept.vt != VT_EMPTY
                                      ? kept
                                      : doubleArray({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
                   return S_OK;
                 }),
      // The solid bodies (type 0) of the part the component shows; none of another type, of an
      // assembly or of a component without document.
      slotMember(component, u"GetBodies2", {VT_I4}, 1,
                 [](autoCallC& call) {
                   autoObjectC* document = componentShownDocument(call.object());
                   call.setResult(objectArray(call.argument(0).lVal == 0 && document
                                                  ? itemsOf(document->child("bodies"))
                                                  : std::vector<autoObjectC*>()));
                   return S_OK;
                 }),
      // The component's math transform (child `transform`, made at the first call), whose array is
      // the component's transform.
      slotMember(component, u"GetMathTransform", {}, 0, [](autoCallC& call) {
        autoObjectC& held = call.object();
        autoObjectC* transform = held.child("transform");
        call.setResult(transform ? transform : held.addChild("transform", mathTransformClass()));
        return S_OK;
      }));
}

std::vector<autoFieldS> componentStateFields() {
  return {{.kind = autoFieldS::property, .key = "TRANSFORM", .name = "Transform", .optional = true},
          {.kind = autoFieldS::property, .key = "SUPPRESSION", .name = "Suppression", .optional = true},
          {.kind = autoFieldS::property, .key = "CONFIGURATION", .name = "Configuration", .optional = true}};
}

std::vector<_variant_t> textItems(const VARIANT& value) { return textsOf(value); }

}  // namespace swstandin
