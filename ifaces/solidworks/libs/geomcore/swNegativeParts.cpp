#include "solidworks/swNegativeParts.h"

#include <cmath>

#include "QuilCadComm/environment.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "solidworks/swComponentOps.h"
#include "solidworks/swFeatures.h"
#include "solidworks/swGeometry.h"
#include "solidworks/swPart.h"
#include "solidworks/swPlacement.h"
#include "solidworks/swProfileSketch.h"

namespace {

using swcom::answerOf;
using swcom::swPtrC;
using matrixT = matrixC4x4<double>;

// The option that chooses how a hole is made: "holefeaturelevel" of "swiface", as an integer
// (a missing or unreadable value is 0).
int32_t holeFeatureLevel() {
  const mzComVariantC value = QuilCadComm::getGlobalOption(
      QuilCadComm::getGlobalOptions(mzComStringC("swiface")), mzComStringC("Interface"),
      mzComStringC("holefeaturelevel"), mzComVariantC(0));
  int32_t level = 0;
  if (value.getExtConverted(level) != 0) level = 0;
  return level;
}

// Whether the drilling, in assembly space, starts on the face the assembly selected: a planar face
// whose nearest point to the start point (taken into the component) is that point within 0.0001
// in each coordinate, and whose normal does not run along the drilling's direction (their dot
// product below 0.9999: the drilling goes into the face, not out of it).
bool startsOnSelectedFace(ISwModelDoc* assembly, const matrixT& component, const vectorC3d<double>& start,
                          const vectorC3d<double>& direction) {
  const swPtrC<ISwSelectionManager> selection =
      answerOf<ISwSelectionManager>(assembly, &ISwModelDoc::SelectionManager);
  const swPtrC<IDispatch> selected =
      answerOf<IDispatch>(selection, &ISwSelectionManager::GetSelectedObject, 1L);
  const swPtrC<ISwFace> face = swcom::queryAs<ISwFace>(selected.get());
  const swPtrC<IDispatch> surfaceObject = answerOf<IDispatch>(face, &ISwFace::GetSurface);
  const swPtrC<ISwSurface> surface = swcom::queryAs<ISwSurface>(surfaceObject.get());
  VARIANT_BOOL planar = VARIANT_FALSE;
  (void)swcom::call(surface, &ISwSurface::IsPlane, &planar);
  if (!swcom::isTrue(planar)) return false;
  double plane[6];
  {
    _variant_t values;
    (void)swcom::call(surface, &ISwSurface::GetPlaneParams, values.GetAddress());
    swcom::doublesOf(values, 6, plane);
  }
  const matrixT inverse = component.invertRigid();
  const vectorC3d<double> local = inverse.transformPoint(start);
  double nearest[3];
  {
    _variant_t values;
    (void)swcom::call(face, &ISwFace::GetClosestPointOn, local.x, local.y, local.z, values.GetAddress());
    swcom::doublesOf(values, 3, nearest);
  }
  const double at[3] = {local.x, local.y, local.z};
  for (int k = 0; k < 3; ++k)
    if (!(std::fabs(nearest[k] - at[k]) <= 0.0001)) return false;
  // The direction turned into the component (the rotation alone).
  const vectorC3d<double> along = inverse.transformPoint(direction) - inverse.transformPoint({0, 0, 0});
  const double dot = plane[0] * along.x + plane[1] * along.y + plane[2] * along.z;
  return dot < 0.9999;
}

// The matrix with every element of magnitude below 1e-5 set to 0.
matrixT withoutNoise(matrixT matrix) {
  for (int k = 0; k < 16; ++k)
    if (std::fabs(matrix[k]) < 1e-5) matrix[k] = 0;
  return matrix;
}

matrixT matrixOf(const std::array<double, 16>& values) {
  matrixT matrix;
  for (int k = 0; k < 16; ++k) matrix[k] = values[static_cast<size_t>(k)];
  return matrix;
}

// A copy of the drilling's node (for the part document, which takes it in the component's space),
// owned by the view.
m3dFeatDrillingC copyOf(const m3dFeatDrillingC& drilling) {
  return m3dFeatDrillingC(metaObjectC(drilling.getThis(), false).dup(1, 1), true);
}

// The hole takes the drilling's NAME (the negative part's name), whichever way it was made.
void nameAfter(ISwFeature* hole, const m3dFeatDrillingC& drilling) {
  const mzComStringC name = drilling.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  (void)swcom::call(hole, &ISwFeature::SetName, name.toBSTR().GetBSTR());
}

}  // namespace

int32_t collectNegativeParts(m3dMembersC members, pageMemC<negativePartEntry, 8>& entries) {
  for (int32_t index = 0; index < members.countItems(); ++index) {
    const m3dMemberC member = members.getItem(index);
    if (member.hasPart() && member.isNegative()) {
      mzLogMessage("placement find a negativ part");
      const m3dPartC part = member.getPart();
      negativePartEntry& entry = swcom::appendRecord(entries);
      entry.name = part.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
      const matrixT matrix = member.getMatrix();
      for (int k = 0; k < 16; ++k) entry.placement[static_cast<size_t>(k)] = matrix[k];
      entry.document = m3dDocumentC(part.getThis(), false);
    }
    if (member.hasAssembly()) {
      const swAssemblyC assembly(member.getAssembly().getThis(), false, true);
      (void)collectNegativeParts(assembly.getMembers(), entries);
    }
  }
  return static_cast<int32_t>(entries.count());
}

void openSketchForEditing(swPtrC<ISwSketch>& sketch, ISwModelDoc* model, ISwFeature* feature,
                          ISwComponent* component) {
  _bstr_t name;
  getProfileSketchName(feature, name);
  if (component) {
    _bstr_t path;
    componentSelectionPath(path, model, component);
    name += _bstr_t(u"@") + path;
  }
  (void)selectThroughExtension(model, name, _bstr_t(u"SKETCH"));
  (void)swcom::call(model, &ISwModelDoc::EditSketch);
  sketch = answerOf<ISwSketch>(model, &ISwModelDoc::GetActiveSketch2);
}

int32_t transferNegativePartDrillings(swPtrC<ISwModelDoc> assembly, pageMemC<negativePartEntry, 8> entries,
                                      swPtrC<IDispatch> entity, swPtrC<ISwComponent> component) {
  const matrixT placed = withoutNoise(componentTransform(component.get()));
  for (uint32_t index = 0; index < entries.count(); ++index) {
    const negativePartEntry& entry = entries[index];
    swPartC part(m3dPartC(entry.document.getThis(), false));
    const m3dFeatGenC found = part.getItems().findChild(mzComStringC(m3dFeatDrillingC::classKey));
    // A negative part without a drilling has nothing to transfer.
    if (!found.isValidObj()) continue;
    const m3dFeatDrillingC drilling(found.getThis(), false);
    drilling.setName(entry.name);
    // The entry's matrix first, then the component's.
    (void)drilling.transform(matrixT::applyThen(matrixOf(entry.placement), placed));

    const vectorC3d<double> start = drilling.getStartPoint();
    const vectorC3d<double> direction = drilling.getDirection();
    (void)swcom::call(assembly, &ISwModelDoc::ClearSelection2);
    VARIANT_BOOL selected = VARIANT_FALSE;
    (void)swcom::call(assembly, &ISwModelDoc::SelectByRay, start.x, start.y, start.z, direction.x,
                      direction.y, direction.z, 1e-6, 2L, &selected);
    if (!swcom::isTrue(selected)) return 0;
    if (!startsOnSelectedFace(assembly.get(), placed, start, direction)) return 0;

    const int32_t level = holeFeatureLevel();
    const swPtrC<ISwModelDoc> document = answerOf<ISwModelDoc>(component, &ISwComponent::GetModelDoc);
    // The component's document takes the drilling in its own space: the hole is made on a copy
    // turned back by the component's transform.
    const m3dFeatDrillingC local = copyOf(drilling);
    (void)local.transform(placed.invertRigid());
    if (level == 0) {
      const swPtrC<ISwAssemblyDoc> editing = swcom::queryAs<ISwAssemblyDoc>(assembly.get());
      LONG status = 0;
      (void)swcom::call(editing, &ISwAssemblyDoc::EditPartInContext, -1L, 0L, &status);
      const swPtrC<ISwFeature> hole = createDrillingHole(document, local);
      if (hole) {
        nameAfter(hole.get(), drilling);
        const m3dAnnotationSetThreadC threads = drilling.buildThreadAnnotationSet();
        if (threads.isValidObj()) {
          // The wrapper's reset detaches its document without releasing it: it is lent for the
          // threads only.
          part.modelDoc = document;
          const struct loanC {
            swPartC& part;
            ~loanC() { part.modelDoc.reset(); }
          } loan{part};
          (void)part.addCosmeticThreads(threads, hole);
        }
      }
      (void)swcom::call(editing, &ISwAssemblyDoc::EditAssembly);
      (void)swcom::call(assembly, &ISwModelDoc::ClearSelection, VARIANT_TRUE);
      if (hole) {
        swPtrC<ISwSketch> sketch;
        openSketchForEditing(sketch, assembly.get(), hole.get(), component.get());
        if (sketch) {
          _bstr_t name, path;
          getProfileSketchName(hole.get(), name);
          componentSelectionPath(path, assembly.get(), component.get());
          relateSketchPointToEntity(entity.get(), sketch.get(), assembly.get(), name + _bstr_t(u"@") + path);
        }
      }
    } else {
      LONG status = 0;
      (void)swcom::call(component, &ISwComponent::SetSuppression, 0L, &status);
      const swPtrC<ISwFeature> hole = createDrillingHole(document, local);
      (void)swcom::call(component, &ISwComponent::SetSuppression, 2L, &status);
      if (hole) {
        nameAfter(hole.get(), drilling);
        _bstr_t name;
        getProfileSketchName(hole.get(), name);
        (void)selectThroughExtension(document.get(), name, _bstr_t(u"SKETCH"));
        (void)swcom::call(document, &ISwModelDoc::EditSketch);
        const swPtrC<ISwSketch> sketch = answerOf<ISwSketch>(document, &ISwModelDoc::GetActiveSketch2);
        relateSketchPointToEntity(entity.get(), sketch.get(), document.get(), name);
      }
    }
  }
  return 1;
}
