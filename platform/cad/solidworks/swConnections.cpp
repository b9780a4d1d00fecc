// The SolidWorks stand-in's members for connection points: a part's feature by name, the boxes of
// a part and an assembly (the document's BOX, six zeros without one), mate references made by
// the feature-creation object on the references passed, and the feature call with an integer
// and a flag that ends a new feature's post-processing (it changes nothing). The members are
// listed in MEMBERS.md ("Connection points").

#include <string>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoFieldS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

// The document's box: its bag `Box`, six zeros when it has none.
_variant_t boxOf(autoObjectC& document) {
  const _variant_t box = document.property("Box");
  return box.vt != VT_EMPTY ? box : doubleArray({0, 0, 0, 0, 0, 0});
}

// The place of a reference below the document, its journal name when it belongs to another
// document (a component's), empty for the null object.
std::u16string referencePlace(autoObjectC& document, const VARIANT& value) {
  autoObjectC* object = objectOf(value);
  if (!object) return std::u16string();
  if (documentOf(object) == &document) return placeBelowDocument(*object);
  const std::string& name = object->name();
  return std::u16string(name.begin(), name.end());
}

// A document's feature of the name (the first, its sub-features included), or null.
autoMemberS featureByNameMember(const IID& iid) {
  return slotMember(iid, u"FeatureByName", {VT_BSTR}, 1, [](autoCallC& call) {
    call.setResult(featureWithName(*call.object().child("features"), text(call.argument(0))));
    return S_OK;
  });
}

}  // namespace

std::vector<autoMemberS> connectionPartMembers() {
  return cadauto::members(featureByNameMember(ISwPartDoc::iid),
                          slotMember(ISwPartDoc::iid, u"GetPartBox", {VT_BOOL}, 1, [](autoCallC& call) {
                            call.setResult(boxOf(call.object()));
                            return S_OK;
                          }));
}

std::vector<autoMemberS> connectionAssemblyMembers() {
  return cadauto::members(slotMember(ISwAssemblyDoc::iid, u"GetBox", {VT_I4}, 1,
                                     [](autoCallC& call) {
                                       call.setResult(boxOf(call.object()));
                                       return S_OK;
                                     }),
                          featureByNameMember(ISwAssemblyDoc::iid));
}

// A "MateReference" feature of the name at the end of the features, its ARGUMENTS the name, the
// three references' places below the document (empty for none) and the six values between them;
// the null object without a first reference.
autoMemberS connectionCreationMember() {
  return slotMember(
      ISwFeatureManager::iid, u"InsertMateReference",
      {VT_BSTR, VT_DISPATCH, VT_I4, VT_I4, VT_BOOL, VT_DISPATCH, VT_I4, VT_I4, VT_BOOL, VT_DISPATCH}, 10,
      [](autoCallC& call) {
        autoObjectC* document = call.object().parent();
        if (!document || referencePlace(*document, call.argument(1)).empty()) {
          call.setResult(nullptr);
          return S_OK;
        }
        std::vector<_variant_t> arguments;
        for (size_t k = 0; k < 10; ++k) {
          const VARTYPE type = call.argument(k).vt;
          arguments.emplace_back(type == VT_DISPATCH || type == VT_UNKNOWN || type == VT_EMPTY
                                     ? _variant_t(referencePlace(*document, call.argument(k)).c_str())
                                     : _variant_t(call.argument(k)));
        }
        autoObjectC* made = newDocumentFeature(*document, u"MateReference");
        made->setProperty("Name", _variant_t(call.argument(0)));
        made->setProperty("Arguments", cadauto::arrayOf(VT_VARIANT, arguments));
        call.setResult(made);
        return S_OK;
      });
}

autoMemberS connectionFeatureMember() {
  return slotMember(ISwFeature::iid, u"FeatureCall966", {VT_I4, VT_BOOL}, 2, [](autoCallC&) { return S_OK; });
}

autoFieldS documentBoxField() {
  return {.kind = autoFieldS::property, .key = "BOX", .name = "Box", .optional = true};
}

}  // namespace swstandin
