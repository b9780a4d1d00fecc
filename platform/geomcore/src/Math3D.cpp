/*
 * Copies a matrix, even between overlapping places; copying onto itself does nothing.
 */
#include "geomcore/Math3D.h"

#include <cstring>

void Math3DCopyMatrix(Math3DMatrix target, const Math3DMatrix source) {
  if (target != source) std::memmove(target, source, sizeof(Math3DMatrix));
}
