// Chaining of the shapes of one container (a loop, a figure's items, any element whose children
// are 2D shapes) into closed loops.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/mbase/mBaseShape2d.h"
#include "QuilMetaApi/metaObject.h"

// Orders the container's shapes head to tail: shapes whose ends meet (within 1e-8 in both
// coordinates) are chained, reversed where needed; each chain then takes in the later chain with
// the free end nearest to its end, through a new "LINE" unless the two ends meet; last every
// chain of several shapes whose ends do not meet is closed by a new "LINE" from its end to its
// start. When one chain remains, the container's children are put in its order. Always 1.
int32_t chainShapes(const metaObjectVirtualDataBaseC& container);

// Appends a new child element classKey to the container and answers it as a shape (a view
// without node when the container has none).
mBaseShape2dC createShapeOfClass(const metaObjectVirtualDataBaseC& container, const mzComStringC& classKey);
