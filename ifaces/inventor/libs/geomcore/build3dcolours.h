// The face colours of an Inventor part ("ANNOTATIONSETS"): each face annotation whose "FACD"
// classification is the colour attribute "sys_faceattributecolor" gives the face at its point a
// render style named after the colour. The part builder runs it with the part's build state
// (invPartC) as data after the part's features are built, when the creation option
// "faceAttributes" is set. Inventor's failures travel as _com_error.
#pragma once

#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"

class meta3dComAnnotationSetsC : public metaComC {
 public:
  meta3dComAnnotationSetsC();
  // Face sets only; an annotation without a colour, whose "FACD" does not read, or whose point is
  // on no face of the part's bodies is skipped silently.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

metaComC* makeAnnotationSetsCommand();

// The members the face colours call.
namespace invcomtools::colours {
inline constexpr DISPID surfaceBodies = 90106;
inline constexpr DISPID bodyFaces = 90185;
// Face.SetRenderStyle(source, style).
inline constexpr DISPID setRenderStyle = 90290;
inline constexpr int32_t styleSource = 37123;
}  // namespace invcomtools::colours
