// The face colours of the SolidWorks 3D build ("ANNOTATIONSETS").
#pragma once

#include <cstdint>

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"

// "ANNOTATIONSETS": of each face set ("ANNOTATIONSETFACE"; other sets are skipped), the
// annotations from the last to the first whose "FACD" carries a face colour
// (m3dReadFaceColour): the face a ray from the annotation's point along its direction selects
// gets the colour as its material values (red, green, blue, 1, 1, 0, 1, 0, 0). A ray that hits
// nothing is passed over; any error of SolidWorks there is logged as "face color error" and the
// next annotation taken.
class sw3dMetaAnnotationSetsC : public metaComC {
 public:
  sw3dMetaAnnotationSetsC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// The set at the index of the list, as a new view over the same node; a view without node for an
// index outside the list.
m3dAnnotationSetC newAnnotationSetCopy(const m3dAnnotationSetsC& sets, int32_t index);
