// The face colours of the SolidWorks 3D build: each coloured face annotation selects its face by
// a ray and sets the face's material values.
#include "solidworks/buildsw3dAnnotations.h"

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dFaceColour.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "solidworks/swGeometry.h"
#include "solidworks/swPart.h"

using swcom::swPtrC;

namespace {

// The ray's radius and the selection type of a face.
constexpr double rayRadius = 1.0e-6;
constexpr LONG faceType = 2;

// The nine material values of a colour as one array of doubles.
_variant_t materialValues(const m3dFaceColourS& colour) {
  // Only the first three values come from the annotation; the other six are the same for every
  // face. Red 1, green 0.5 and blue 0 give 1, 0.5, 0, 1, 1, 0, 1, 0, 0.
  const double values[9] = {colour.red, colour.green, colour.blue, 1.0, 1.0, 0.0, 1.0, 0.0, 0.0};
  return swcom::doublesVariant(values, 9);
}

// The face the ray selects gets the colour; nothing when the ray selects none.
void colourFace(const swPartC& part, const vectorC3d<double>& point, const vectorC3d<double>& direction,
                const m3dFaceColourS& colour) {
  ISwModelDoc* model = swModelDocOf(part);
  VARIANT_BOOL selected = VARIANT_FALSE;
  (void)swcom::call(model, &ISwModelDoc::SelectByRay, point.x, point.y, point.z, direction.x, direction.y,
                    direction.z, rayRadius, faceType, &selected);
  if (!swcom::isTrue(selected)) return;
  const _variant_t values = materialValues(colour);
  const swPtrC<ISwSelectionManager> selection =
      swcom::answerOf<ISwSelectionManager>(model, &ISwModelDoc::SelectionManager);
  // The count also serves as the index below, because the selection manager numbers its objects
  // from 1: with three objects selected, the third and last is fetched.
  LONG count = 0;
  (void)swcom::call(selection, &ISwSelectionManager::GetSelectedObjectCount, &count);
  const swPtrC<IDispatch> object =
      swcom::answerOf<IDispatch>(selection, &ISwSelectionManager::GetSelectedObject, count);
  ISwFace* face = nullptr;
  // A selected object that is no face raises here, and colourFaces logs it and goes on with its
  // next annotation.
  if (!object || FAILED(object->QueryInterface(ISwFace::iid, reinterpret_cast<void**>(&face))) || !face)
    _com_issue_error(E_POINTER);
  const swPtrC<ISwFace> held(face);
  (void)swcom::call(held, &ISwFace::SetFaceMaterialPropertyValues, values);
}

// Reads point, direction and colour of each annotation and leaves the selecting and colouring to
// colourFace. An annotation that fails costs only its own face.
void colourFaces(metaReaderC& reader, const swPartC& part, const m3dAnnotationSetC& set) {
  const m3dAnnotationSetFaceC faces(set.getThis(), false);
  const int32_t count = faces.countItems();
  if (count == 0) return;
  reader.updateNodeClass(faces.getThis());
  // Runs from the last annotation to the first. When two rays hit the same face, the annotation
  // standing earlier in the list is applied later, and its colour remains.
  for (int32_t index = count - 1; index >= 0; --index) {
    bool found = false;
    const m3dAnnotationFaceC annotation(faces.getAnnotation(index, found).getThis(), false);
    const vectorC3d<double> point = annotation.getPoint3d().getValue();
    const vectorC3d<double> direction = metaChildView<mObjVec3dC>(annotation).getValue();
    m3dFaceColourS colour;
    // An answer of 0 means that the identifier gave no colour. The annotation is then skipped
    // before any selection is made, and nothing is logged.
    if (m3dReadFaceColour(annotation.getFaceId(metaObjectVirtualDataBaseC::ATTRVALUEREF), colour) == 0)
      continue;
    try {
      colourFace(part, point, direction, colour);
    } catch (...) {
      mzLogMessage("face color error");
    }
  }
}

}  // namespace

// Gives a view on the node of the set at that index. The index must lie from 0 to countItems() -
// 1, as in the loop of execute, because the found answer is not passed on.
m3dAnnotationSetC newAnnotationSetCopy(const m3dAnnotationSetsC& sets, int32_t index) {
  bool found = false;
  return m3dAnnotationSetC(sets.getItem(index, found).getThis(), false);
}

sw3dMetaAnnotationSetsC::sw3dMetaAnnotationSetsC() : metaComC(mzComStringC(m3dAnnotationSetsC::classKey)) {}

void sw3dMetaAnnotationSetsC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("sw3dMetaAnnotationSetsC::execute", [&] {
    // The part comes from the data argument and not from the reader's user data, so whoever runs
    // this command must hand it data that swPartOfData can resolve to a part.
    const swPartC& part = swPartOfData(data);
    const m3dAnnotationSetsC sets(content ? metaops::parentOf(content) : nullptr, false);
    const int32_t count = sets.countItems();
    for (int32_t index = 0; index < count; ++index) {
      const m3dAnnotationSetC set = newAnnotationSetCopy(sets, index);
      // colourFaces views the node as a set of face annotations without testing it, so sets of
      // another class must be sorted out here.
      if (!m3dAnnotationSetFaceC::isValidClass(set.getThis())) continue;
      colourFaces(reader, part, set);
    }
  });
}
