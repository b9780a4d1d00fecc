// The SolidWorks stand-in's members for the geometry the link makes at a part's connection points
// and for face colours: reference axes where two selected planes meet, 3D sketches with their
// points, the operation applied to a selected sketch, piping connection points from the
// selection, and a face's material values. The members are listed in MEMBERS.md ("Connection
// point geometry and face colours").

#include <cmath>
#include <string>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

using cadauto::autoCallC;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

namespace {

const IID& doc = ISwModelDoc::iid;

// The next number of the document's counter of that name (1 at first), kept in its bag.
long nextNumber(autoObjectC& document, const char* counter) {
  const _variant_t made = document.property(counter);
  const long number = made.vt == VT_I4 ? made.lVal + 1 : 1;
  document.setProperty(counter, _variant_t(number));
  return number;
}

std::u16string numbered(const char* base, long number) {
  const std::string made = base + std::to_string(number);
  return std::u16string(made.begin(), made.end());
}

// The selected objects of the document whose feature type is the type, in selection order, with
// their selection entries.
std::vector<std::pair<autoObjectC*, std::u16string>> selectedOfType(autoObjectC& document,
                                                                    const std::u16string& type) {
  std::vector<std::pair<autoObjectC*, std::u16string>> found;
  for (const std::u16string& entry : selectionEntries(*document.child("selection")))
    if (autoObjectC* object = selectionEntryObject(document, entry);
        object && text(object->property("TypeName")) == type)
      found.emplace_back(object, entry);
  return found;
}

}  // namespace

std::vector<autoMemberS> connectionGeometryDocumentMembers() {
  return cadauto::members(
      // The first two selected reference planes that are not parallel give a new "RefAxis"
      // "Axis1", "Axis2", ... at the end of the features, its ARGUMENTS the two planes' names; false
      // and nothing made otherwise.
      slotMember(doc, u"CreateAxisFromPlanes", {}, 0,
                 [](autoCallC& call) {
                   autoObjectC& document = call.object();
                   const auto planes = selectedOfType(document, u"RefPlane");
                   bool made = false;
                   if (planes.size() >= 2) {
                     const std::vector<double> a =
                         cadauto::doublesOf(planes[0].first->property("Parameters"));
                     const std::vector<double> b =
                         cadauto::doublesOf(planes[1].first->property("Parameters"));
                     if (a.size() >= 9 && b.size() >= 9) {
                       const double d[3] = {a[7] * b[8] - a[8] * b[7], a[8] * b[6] - a[6] * b[8],
                                            a[6] * b[7] - a[7] * b[6]};
                       made = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) > 1e-12;
                     }
                   }
                   if (made) {
                     autoObjectC* axis = document.child("features")->addItem(featureItemClass());
                     axis->setProperty(
                         "Name", _variant_t(numbered("Axis", nextNumber(document, "AxesMade")).c_str()));
                     axis->setProperty("TypeName", _variant_t(u"RefAxis"));
                     axis->setProperty("Arguments", textList({planes[0].second, planes[1].second}));
                     attachFeatureInterfaces(*axis);
                   }
                   call.setResult(_variant_t(made));
                   return S_OK;
                 }),
      // A point of the open sketch ("Point1", "Point2", ... by its place); the null object when
      // no sketch is open.
      slotMember(doc, u"CreateSketchPoint", {VT_R8, VT_R8, VT_R8}, 3,
                 [](autoCallC& call) {
                   autoObjectC* sketch = activeSketchOf(call.object());
                   autoObjectC* point =
                       sketch ? sketch->child("points")->addItem(sketchPointItemClass()) : nullptr;
                   const char* keys[3] = {"X", "Y", "Z"};
                   for (size_t k = 0; point && k < 3; ++k)
                     point->setProperty(keys[k], _variant_t(call.argument(k).dblVal));
                   call.setResult(point);
                   return S_OK;
                 }),
      // Journaled only.
      slotMember(doc, u"DocumentCall180", {}, 0, [](autoCallC&) { return S_OK; }));
}

autoMemberS featureRenameMember() {
  // An empty name leaves the feature's name as it is; the open sketch stays open when renamed.
  return slotMember(ISwFeature::iid, u"PutName", {VT_BSTR}, 1, [](autoCallC& call) {
    autoObjectC& feature = call.object();
    const std::u16string name = text(call.argument(0));
    if (name.empty()) return S_OK;
    autoObjectC* document = documentOf(&feature);
    if (document && activeSketchOf(*document) == &feature)
      document->setProperty("ActiveSketch", _variant_t(name.c_str()));
    feature.setProperty("Name", _variant_t(name.c_str()));
    return S_OK;
  });
}

autoMemberS pipingPointMember() {
  // With a sketch point and a reference plane among the selection: a new "PipingConnPoint"
  // feature named by the name argument at the end of the features, its ARGUMENTS the selection's
  // entries in order; false and nothing made otherwise. The other arguments are journaled only.
  return slotMember(ISwFeatureManager::iid, u"InsertPipingConnectionPoint",
                    {VT_I4, VT_I4, VT_BOOL, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_BSTR, VT_R8, VT_R8, VT_I4,
                     VT_BSTR, VT_BSTR},
                    14, [](autoCallC& call) {
                      autoObjectC* document = documentOf(&call.object());
                      if (!document) {
                        call.setResult(_variant_t(false));
                        return S_OK;
                      }
                      const std::vector<std::u16string> entries =
                          selectionEntries(*document->child("selection"));
                      bool point = false;
                      for (const std::u16string& entry : entries) {
                        autoObjectC* object = selectionEntryObject(*document, entry);
                        point = point || (object && &object->cls() == &sketchPointItemClass());
                      }
                      const bool made = point && !selectedOfType(*document, u"RefPlane").empty();
                      if (made) {
                        autoObjectC* feature = document->child("features")->addItem(featureItemClass());
                        feature->setProperty("Name", _variant_t(text(call.argument(12)).c_str()));
                        feature->setProperty("TypeName", _variant_t(u"PipingConnPoint"));
                        feature->setProperty("Arguments", textList(entries));
                        attachFeatureInterfaces(*feature);
                      }
                      call.setResult(_variant_t(made));
                      return S_OK;
                    });
}

autoMemberS faceMaterialMember() {
  // The values kept as the face's MATERIAL; anything but an array of doubles is refused.
  return slotMember(ISwFace::iid, u"SetFaceMaterialPropertyValues", {VT_VARIANT}, 1, [](autoCallC& call) {
    const VARIANT& values = call.argument(0);
    if (values.vt != (VT_ARRAY | VT_R8) || !values.parray) return E_INVALIDARG;
    call.object().setProperty("Material", _variant_t(values));
    return S_OK;
  });
}

}  // namespace swstandin
