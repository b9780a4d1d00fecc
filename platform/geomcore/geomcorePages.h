// The geometry library's thread and cut option pages as the stand-in writes them, for the page
// views (mThreadOptionsAttrC.h, mHalfQuaterCutOptionsAttrC.h). A page is an option page node of
// the tree store; the stand-in appends its items:
//   THREADPAGE: "threadModus" (intsel 0 none, 1 simple, 2 detailed; value mode)
//   CUTPAGE:    "useCut1", "useCut2" (bool, value 0), "cutAxis1", "cutAxis2" (intsel 0 x,
//               1 y, 2 z; value 2), "moveAxis1", "moveAxis2" (dbl, value 0)
#pragma once

#include "QuilMetaApi/IMetaTreeApi.h"
#include "geomcore/Point3D.h"
#include "geomcore/geomcoreExport.h"

// Appends the items of the thread page to page; mode is the value of "threadModus". False when
// page is null or the store refuses.
QUILGEOMCORE_API bool geomcoreWriteThreadPage(metaTreePtrT page, int mode);
// Appends the items of the cut page to page.
QUILGEOMCORE_API bool geomcoreWriteCutPage(metaTreePtrT page);
// The plane of a cut option: axis 0, 1 or 2 (x, y, z) and the offset along it. first becomes the
// point at offset on that axis, second the point one unit further, so the positive side lies
// beyond the offset. Any other axis leaves both points as they are.
QUILGEOMCORE_API void geomcoreHyperplaneFromInput(int axis, double offset, Point3D& first, Point3D& second);
