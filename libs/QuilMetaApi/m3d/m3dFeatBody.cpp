/*
 * Scales a body together with its extrusion depth, and reports the name it uses as reference.
 */
#include "QuilMetaApi/m3d/m3dFeatBody.h"

int32_t m3dFeatBodyC::scale(double factor) const {
  (void)m3dFeatGenC::scale(factor);
  if (isExtrude()) setParamValue(getParamValue().getOrZero() * factor);
  return 1;
}

int32_t m3dFeatBodyC::collectReferences(m3dNameListT& names) const { return names.add(getUsed()) ? 1 : 0; }
