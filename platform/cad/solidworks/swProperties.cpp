// The SolidWorks stand-in's custom properties: named text values with a type, of a document (the
// configuration name "") or of one of its configurations (by its name), kept in the document's
// child "customProperties" and saved with it. The members are listed in MEMBERS.md.

#include <string>
#include <vector>

#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "swInterfaces.h"

namespace swstandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

const autoClassS& customPropertiesClass() {
  static const autoClassS cls{.name = "SwCustomProperties"};
  return cls;
}

// The property of the configuration name and the name (both exactly), or null.
autoObjectC* propertyOf(autoObjectC& document, const VARIANT& configuration, const VARIANT& name) {
  for (autoObjectC* property : itemsOf(document.child("customProperties")))
    if (text(property->property("Configuration")) == text(configuration) &&
        text(property->property("Name")) == text(name))
      return property;
  return nullptr;
}

}  // namespace

const autoClassS& customPropertyClass() {
  static const autoClassS cls{
      .name = "SwCustomProperty",
      .schema = {"SWPROPERTY",
                 {{autoFieldS::property, "CONFIGURATION", "Configuration"},
                  {autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::property, "TYPE", "Type"},
                  {autoFieldS::property, "VALUE", "Value"}}},
  };
  return cls;
}

void makeCustomProperties(autoObjectC& document) {
  document.addChild("customProperties", customPropertiesClass());
}

std::vector<autoMemberS> customPropertyMembers() {
  const IID& doc = ISwModelDoc::iid;
  return cadauto::members(
      // A new property answers 1; a name the configuration already has answers 0 and keeps its
      // property as it was.
      slotMember(doc, u"AddCustomProperty", {VT_BSTR, VT_BSTR, VT_I4, VT_BSTR}, 4,
                 [](autoCallC& call) {
                   autoObjectC& document = call.object();
                   if (propertyOf(document, call.argument(0), call.argument(1))) {
                     call.setResult(_variant_t(0L));
                     return S_OK;
                   }
                   autoObjectC* property = document.child("customProperties")->addItem(customPropertyClass());
                   property->setProperty("Configuration", _variant_t(text(call.argument(0)).c_str()));
                   property->setProperty("Name", _variant_t(text(call.argument(1)).c_str()));
                   property->setProperty("Type", _variant_t(call.argument(2)));
                   property->setProperty("Value", _variant_t(text(call.argument(3)).c_str()));
                   call.setResult(_variant_t(1L));
                   return S_OK;
                 }),
      // The value; empty for a property the configuration does not have.
      slotMember(doc, u"GetCustomPropertyValue", {VT_BSTR, VT_BSTR}, 2,
                 [](autoCallC& call) {
                   autoObjectC* property = propertyOf(call.object(), call.argument(0), call.argument(1));
                   call.setResult(property ? property->property("Value") : _variant_t(u""));
                   return S_OK;
                 }),
      // A property the configuration does not have is not made.
      slotMember(doc, u"SetCustomPropertyValue", {VT_BSTR, VT_BSTR, VT_BSTR}, 3,
                 [](autoCallC& call) {
                   if (autoObjectC* property = propertyOf(call.object(), call.argument(0), call.argument(1)))
                     property->setProperty("Value", _variant_t(text(call.argument(2)).c_str()));
                   return S_OK;
                 }),
      // The names in the order the properties were made, an empty array for none.
      slotMember(doc, u"GetCustomPropertyNames", {VT_BSTR}, 1, [](autoCallC& call) {
        std::vector<_variant_t> names;
        for (autoObjectC* property : itemsOf(call.object().child("customProperties")))
          if (text(property->property("Configuration")) == text(call.argument(0)))
            names.push_back(property->property("Name"));
        call.setResult(cadauto::arrayOf(VT_BSTR, names));
        return S_OK;
      }));
}

}  // namespace swstandin
