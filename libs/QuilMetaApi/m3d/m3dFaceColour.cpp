// The colour of a face annotation's face identity.
#include "QuilMetaApi/m3d/m3dFaceColour.h"

#include "QuilMetaApi/mRCClass.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

bool sameWithoutCase(const mzComStringC& text, const char* other) {
  return text.compare(mzComStringC(other), mzComStringC::caseInsensitive) == 0;
}

}  // namespace

int32_t m3dReadFaceColour(const mzComStringC& faceId, m3dFaceColourS& colour) {
  const metaObjectC tree = metaObjectC::createFromString(faceId, true, 0);
  if (!tree.isValidObj()) return 0;
  // The text may hold several trees side by side, while tree owns just the first; the rest are
  // freed here, ahead of the name test, so that no later return leaks them.
  metaops::releaseChain(metaops::nextSibling(tree.getThis()));
  const mRCClassInstanceC instance(tree.getThis(), false);
  if (!sameWithoutCase(instance.getName(), "sys_faceattributecolor")) return 0;
  int32_t found = 0;
  const mRCClassInstancePropertiesC properties = instance.getProperties();
  for (metaTreePtrT child = metaops::firstChild(properties.getThis()); child;
       child = metaops::nextSibling(child)) {
    // The list can mix property classes, so the class is tested before the node is viewed as a
    // double property.
    if (!mRCClassInstanceDoublePropertyC::isValidClass(child)) continue;
    const mRCClassInstanceDoublePropertyC property(child, false);
    const mzComStringC name = property.getName();
    if (sameWithoutCase(name, "r")) colour.red = property.getValue(0.0);
    if (sameWithoutCase(name, "g")) colour.green = property.getValue(0.0);
    if (sameWithoutCase(name, "b")) colour.blue = property.getValue(0.0);
    // Unknown names count too: "r" and "alpha" answer 2, while green and blue keep their values.
    ++found;
  }
  return found;
}
