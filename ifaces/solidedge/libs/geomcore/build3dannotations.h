// The face colours of a part: the 3D handler of "ANNOTATIONSETS", which gives every face that a
// face annotation with a colour points at the face style named after that colour. Its data is the
// part under construction (gen3dPartC). Thread annotation sets are applied by the feature builders.
#pragma once

#include "QuilMetaApi/math/vectorC3d.h"
#include "solidedge/seGen3dHandler.h"
#include "solidedge/seLink.h"

// For each face annotation whose "FACD" is a colour (a classification instance named
// "sys_faceattributecolor" with double properties "r", "g", "b", any case; a missing one is 0; a
// text that does not read is no colour): the face at its point gets the style "RGB(r,g,b)" (each
// number as %.14g writes it), found by name (with regard to case) or made from the document's
// parent style with the colour. A failure while one annotation's face is coloured is logged
// ("Error while setting face color") and the next one follows.
class meta3dComAnnotationSetsC : public myMetaComC {
 public:
  meta3dComAnnotationSetsC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;

  // The first face, in the order the ray from point along direction meets them, whose point at
  // point's parameters lies within 1e-6 of point; empty when none does or the faces' count does
  // not read.
  static secomtools::dispPtrT findFace(IDispatch* model, const vectorC3d<double>& point,
                                       const vectorC3d<double>& direction);
};
