// The SolidWorks stand-in's attributes: the application's attribute definitions, which make
// attribute instances as "Attribute" sub-features of a feature, and an "Attribute" feature's
// instance (the feature itself: its name is the instance's) with its parameters by name, kept in
// the feature's child "attributeParameters" and saved with it. The members are listed in
// MEMBERS.md.

#include <string>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

class SwAttributeDefViewC final : public cadauto::autoViewC<ISwAttributeDef> {
 public:
  using autoViewC::autoViewC;
  HRESULT CreateInstance(ISwModelDoc* owner, IDispatch* entity, BSTR name, LONG options,
                         ISwAttribute** instance) override {
    return slot(7, instance, owner, entity, name, options);
  }
};

const autoClassS& parameterClass() {
  static const autoClassS cls{
      .name = "SwAttributeParameter",
      .interfaces = {ISwParameter::iid},
      .members = cadauto::members(slotMember(ISwParameter::iid, u"GetStringValue", {}, 0,
                                             [](autoCallC& call) {
                                               call.setResult(call.object().property("Value"));
                                               return S_OK;
                                             })),
      .onCreate = [](autoObjectC& parameter) { cadauto::attachView<SwParameterViewC>(parameter); },
      .schema = {"SWATTRIBUTEPARAMETER",
                 {{autoFieldS::property, "NAME", "Name"}, {autoFieldS::property, "VALUE", "Value"}}},
  };
  return cls;
}

const autoClassS& parametersClass() {
  static const autoClassS cls{.name = "SwAttributeParameters"};
  return cls;
}

const autoClassS& definitionClass() {
  static const autoClassS cls{
      .name = "SwAttributeDef",
      .interfaces = {ISwAttributeDef::iid},
      .members = cadauto::members(
          // An entity that is a feature of the owner document gets a new "Attribute" sub-feature
          // of the name (bag `Definition`: the definition's name), which is answered; any other
          // entity or owner makes none and answers the null object. The options are not kept.
          slotMember(ISwAttributeDef::iid, u"CreateInstance", {VT_DISPATCH, VT_DISPATCH, VT_BSTR, VT_I4}, 4,
                     [](autoCallC& call) {
                       autoObjectC* owner = objectOf(call.argument(0));
                       autoObjectC* entity = objectOf(call.argument(1));
                       if (!owner || !entity || &entity->cls() != &featureItemClass() ||
                           documentOf(entity) != owner) {
                         call.setResult(static_cast<autoObjectC*>(nullptr));
                         return S_OK;
                       }
                       autoObjectC* instance = entity->child("subFeatures")->addItem(featureItemClass());
                       instance->setProperty("Name", _variant_t(text(call.argument(2)).c_str()));
                       instance->setProperty("TypeName", _variant_t(u"Attribute"));
                       instance->setProperty("Definition", call.object().property("Name"));
                       attachAttribute(*instance);
                       call.setResult(instance);
                       return S_OK;
                     })),
      .onCreate = [](autoObjectC& definition) { cadauto::attachView<SwAttributeDefViewC>(definition); },
  };
  return cls;
}

const autoClassS& definitionsClass() {
  static const autoClassS cls{.name = "SwAttributeDefs"};
  return cls;
}

}  // namespace

autoMemberS attributeDefinitionMember() {
  // The definition of the name, made at the first call for it (child "attributeDefinitions").
  return slotMember(ISwApplication::iid, u"DefineAttribute", {VT_BSTR}, 1, [](autoCallC& call) {
    autoObjectC& app = call.object();
    autoObjectC* definitions = app.child("attributeDefinitions");
    if (!definitions) definitions = app.addChild("attributeDefinitions", definitionsClass());
    const std::u16string name = text(call.argument(0));
    for (autoObjectC* definition : itemsOf(definitions))
      if (text(definition->property("Name")) == name) {
        call.setResult(definition);
        return S_OK;
      }
    autoObjectC* made = definitions->addItem(definitionClass());
    made->setProperty("Name", _variant_t(name.c_str()));
    call.setResult(made);
    return S_OK;
  });
}

std::vector<autoMemberS> attributeMembers() {
  return cadauto::members(slotMember(ISwAttribute::iid, u"GetName", {}, 0,
                                     [](autoCallC& call) {
                                       call.setResult(call.object().property("Name"));
                                       return S_OK;
                                     }),
                          // The first parameter of the name (exactly); the null object for none.
                          slotMember(ISwAttribute::iid, u"GetParameter", {VT_BSTR}, 1, [](autoCallC& call) {
                            autoObjectC* found = nullptr;
                            for (autoObjectC* parameter : itemsOf(call.object().child("attributeParameters")))
                              if (!found && text(parameter->property("Name")) == text(call.argument(0)))
                                found = parameter;
                            call.setResult(found);
                            return S_OK;
                          }));
}

void attachAttribute(autoObjectC& feature) {
  if (text(feature.property("TypeName")) == u"Attribute") cadauto::attachView<SwAttributeViewC>(feature);
}

void makeAttributeParameters(autoObjectC& feature) {
  feature.addChild("attributeParameters", parametersClass());
}

autoFieldS attributeParametersField() {
  return {.kind = autoFieldS::collection,
          .key = "ATTRIBUTEPARAMETERS",
          .name = "attributeParameters",
          .itemClass = &parameterClass(),
          .optional = true};
}

}  // namespace swstandin
