// Attributes of the neutral descriptions the Solid Edge link reads: thread names and descriptions,
// unit factors, drilling angles, view numbers and the bill-of-materials exclusion.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObject.h"

namespace selink {

// Attributes of neutral descriptions: the child element of that name under the view's node, read
// as its kind. A missing element is appended empty (as every typed getter does), so reading can
// add an element; a missing, empty or mistyped one answers the empty text or 0 and found false.
mzComStringC getThreadStdName(const metaObjectVirtualDataBaseC& annotation, bool& found);  // THSTDNAME
mzComStringC getThreadDesc(const metaObjectVirtualDataBaseC& threadSpec, bool& found);     // THDESC
// The unit factor of a thread annotation's values (or of a document's preferences).
double getDesignUnitBase(const metaObjectVirtualDataBaseC& view, bool& found);  // DESIGNUNITBASE
int32_t getConic(const metaObjectVirtualDataBaseC& drilling, bool& found);      // CONIC
double getSinkAngle(const metaObjectVirtualDataBaseC& drilling, bool& found);   // SINKANGLE
double getConeAngle(const metaObjectVirtualDataBaseC& drilling, bool& found);   // CONEANGLE
// The view layout number of a 2D drawing.
int32_t getViewNumber(const metaObjectVirtualDataBaseC& drawing, bool& found);  // ANSICHTNO
// Whether a document's attribute block ("PARTATTR" or "ASMATTR") keeps it out of the bill of
// materials, read as the attribute accessors above read.
int32_t getExclFromBom(const metaObjectVirtualDataBaseC& attributes, bool& found);  // EXCLFROMBOM

}  // namespace selink
