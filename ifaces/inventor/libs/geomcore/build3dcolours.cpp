// The face colours of an Inventor part (build3dcolours.h).
#include "inventor/build3dcolours.h"

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dFaceColour.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "inventor/build3ditems.h"
#include "inventor/invcolour.h"
#include "inventor/invpart3d.h"
#include "inventor/invtools.h"

namespace ids = invcomtools;
namespace own = invcomtools::colours;
using ids::dispPtrT;

namespace {

// The colour a "FACD" text gives (m3dReadFaceColour: "r", "g", "b" from 0 to 1, one not given
// stays 0), scaled to 255; none when the text holds no colour instance.
bool readColour(const mzComStringC& text, m3dFaceColourS& colour) {
  // On false the colour is not scaled and must not be used. Otherwise a component of 0.5 becomes
  // 127.5: the values stay fractional and are not rounded here.
  if (m3dReadFaceColour(text, colour) == 0) return false;
  colour.red *= 255.0;
  colour.green *= 255.0;
  colour.blue *= 255.0;
  return true;
}

// The first face of the definition's bodies (bodies and faces counted from 1) that holds the
// point; none when no face does.
dispPtrT faceAt(IDispatch* componentDefinition, const double point[3]) {
  // Bodies are searched in order, and the faces within each body, so a point held by several faces
  // gives the earliest one. A missing collection or item raises E_POINTER and ends the whole
  // command, whereas a point on no face returns an empty pointer and costs only that annotation.
  const dispPtrT bodies = ids::getObject(componentDefinition, own::surfaceBodies);
  if (!bodies) _com_issue_error(E_POINTER);
  const int32_t bodyCount = ids::collection::countOf(bodies.get());
  for (int32_t b = 1; b <= bodyCount; ++b) {
    const dispPtrT body = ids::collection::itemOf(bodies.get(), b);
    if (!body) _com_issue_error(E_POINTER);
    const dispPtrT faces = ids::getObject(body.get(), own::bodyFaces);
    if (!faces) _com_issue_error(E_POINTER);
    const int32_t faceCount = ids::collection::countOf(faces.get());
    for (int32_t f = 1; f <= faceCount; ++f) {
      dispPtrT face = ids::collection::itemOf(faces.get(), f);
      if (!face) _com_issue_error(E_POINTER);
      if (isPointOnFace(point, face.get())) return face;
    }
  }
  return {};
}

void colourFaces(const invPartC& part, const m3dAnnotationSetC& set) {
  for (int32_t index = 0; index < set.countItems(); ++index) {
    bool found = false;
    const m3dAnnotationFaceC annotation(set.getAnnotation(index, found).getThis(), false);
    const vectorC3d<double> at = annotation.getPoint3d().getValue();
    m3dFaceColourS colour;
    // The text is read first because it is cheap, while the search below may test every face of
    // every body. Annotations that carry no colour never reach it.
    if (!readColour(annotation.getFaceId(metaObjectVirtualDataBaseC::ATTRVALUEREF), colour)) continue;
    // The point is passed on without conversion, so it must already be in the units and
    // coordinates of the part's geometry.
    const double point[3] = {at.x, at.y, at.z};
    const dispPtrT face = faceAt(part.componentDefinition.get(), point);
    if (!face) continue;
    const dispPtrT style =
        invcolour::renderStyleFor(part.partDocument.get(), colour.red, colour.green, colour.blue);
    (void)ids::callById(face.get(), own::setRenderStyle, DISPATCH_METHOD,
                        {ids::integer(own::styleSource), _variant_t(style.get())});
  }
}

}  // namespace

meta3dComAnnotationSetsC::meta3dComAnnotationSetsC() : metaComC(mzComStringC(m3dAnnotationSetsC::classKey)) {}

// The data pointer must be the part's build state. It is turned into the part before the content
// is checked, so it is needed even when there is nothing to colour.
void meta3dComAnnotationSetsC::execute(metaReaderC&, metaTreePtrT content, void* data) {
  mzComTraceOperation("execute(reader,node,data)", [&] {
    const invPartC& part = invBuildPart(data);
    if (!content) return;
    // The content lies below the annotation sets node, so the wrapper is put around its parent.
    const m3dAnnotationSetsC sets(metaops::parentOf(content), false);
    const int32_t count = sets.countItems();
    for (int32_t index = 0; index < count; ++index) {
      bool found = false;
      const m3dAnnotationSetC set = sets.getItem(index, found);
      // Sets of other classes may stand among the face sets and are passed over, as colourFaces
      // reads each entry as a face annotation.
      if (!found || !m3dAnnotationSetFaceC::isValidClass(set.getThis())) continue;
      colourFaces(part, set);
    }
  });
}

metaComC* makeAnnotationSetsCommand() { return new meta3dComAnnotationSetsC(); }
