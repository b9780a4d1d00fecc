// Attributes of neutral descriptions (seNeutralAttributes.h).
#include "solidedge/seNeutralAttributes.h"

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/metaObjValue.h"

namespace selink {

namespace {
// The child element name of view read through the value view of its kind.
template <class ValueView>
auto readAttribute(const metaObjectVirtualDataBaseC& view, const char* name, bool& found) {
  // The state starts as attrNotFound, so found is true only after get has reported attrFound.
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  const auto value = ValueView(view.getSafeAttr(mzComStringC(name)), false).get(state);
  // States other than attrFound count as not found, yet the value is still returned. Callers must
  // therefore test found before they trust a 0 or an empty text, because a stored 0 looks the
  // same.
  found = state == metaObjectVirtualDataBaseC::attrFound;
  return value;
}
}  // namespace

mzComStringC getThreadStdName(const metaObjectVirtualDataBaseC& annotation, bool& found) {
  return readAttribute<metaObjStrC>(annotation, "THSTDNAME", found);
}
mzComStringC getThreadDesc(const metaObjectVirtualDataBaseC& threadSpec, bool& found) {
  // The text comes from the specification class's own getter, not from readAttribute, but its
  // state is reduced to found by the same rule, so callers can treat both thread texts alike.
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  const mzComStringC description =
      m3dAnnotationThreadSpecificationC(threadSpec.getThis(), false).getDescription(state);
  found = state == metaObjectVirtualDataBaseC::attrFound;
  return description;
}
double getDesignUnitBase(const metaObjectVirtualDataBaseC& view, bool& found) {
  return readAttribute<metaObjDoubleC>(view, "DESIGNUNITBASE", found);
}
int32_t getConic(const metaObjectVirtualDataBaseC& drilling, bool& found) {
  // The drilling class fills found itself, so there is no attribute state to translate here or in
  // getSinkAngle. getConeAngle, by contrast, goes through readAttribute.
  return m3dFeatDrillingC(drilling.getThis(), false).isConic(found);
}
double getSinkAngle(const metaObjectVirtualDataBaseC& drilling, bool& found) {
  return m3dFeatDrillingC(drilling.getThis(), false).getSinkAngle(found);
}
double getConeAngle(const metaObjectVirtualDataBaseC& drilling, bool& found) {
  return readAttribute<metaObjDoubleC>(drilling, "CONEANGLE", found);
}
int32_t getViewNumber(const metaObjectVirtualDataBaseC& drawing, bool& found) {
  return readAttribute<metaObjIntC>(drawing, "ANSICHTNO", found);
}
int32_t getExclFromBom(const metaObjectVirtualDataBaseC& attributes, bool& found) {
  return readAttribute<metaObjIntC>(attributes, "EXCLFROMBOM", found);
}

}  // namespace selink
