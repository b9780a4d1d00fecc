// The builders of a drilling "DRILLING" (a hole feature on reference datums of its own, else its
// history) and of its feature history "HISTORY".
#include "BuildItems.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "proe/ProE3dAnnotations.h"
#include "proe/ProE3dBuilders.h"
#include "proe/ProEPartData.h"
#include "proe/tkFeatures.h"
#include "proe/tkHole.h"
#include "proe/tkThread.h"

ProE3dDrillingHistoryBuilderC::ProE3dDrillingHistoryBuilderC() : ProE3dBuilderC(mzComStringC("HISTORY")) {}

void ProE3dDrillingHistoryBuilderC::execute(metaReaderC& reader, metaTreePtrT node, void* data) {
  // The history makes nothing itself; its child nodes are run with the same data, so what they
  // build goes to the same part.
  tkTraceResult("execute(reader, node, data)", [&] { executeChildNodes(reader, node, data); });
}

namespace {

// A value counts as not 0 when it does not compare equal to 0.0.
bool notZero(double value) { return !(value == 0.0); }

#if QUIL_WILDFIRE_VERSION >= 4

// The feature that carries the geometry item; id -1 when it has none (the item was never made).
ProFeature featureOf(const ProGeomitem& item) {
  ProFeature owner{PRO_FEATURE, -1, nullptr};
  // The id is tested first so that an item never made is not passed to the toolkit. A failed query
  // resets the id, so callers need to test only for -1.
  if (item.id == -1 || ProGeomitemFeatureGet(&item, &owner) != PRO_TK_NO_ERROR) owner.id = -1;
  return owner;
}

// The hole of the drilling on its reference datums, registered with them, its thread and its
// group: true when made; false when no hole was made (the reference coordinate system's feature
// then deleted).
bool buildHole(const m3dFeatDrillingC& mFeature, const matrixC4x4<double>& transform,
               ProEPartDataC& partData) {
  const double depth = mFeature.getDepth(), diameter = mFeature.getDiameter();
  const double counterboreDepth = mFeature.getCounterboreDepth();
  const double counterboreDiameter = mFeature.getCounterboreDiameter();
  const double countersinkDepth = mFeature.getCountersinkDepth();
  const double countersinkAngle = mFeature.getCountersinkAngle();
  const double sinkAngle = mFeature.getSinkAngle();
  const m3dFeatDrillingHistoryC history = mFeature.getHistory();
  // Matters only together with sketched below: an extruded drilling that needs no sketched hole
  // still becomes a hole feature.
  const bool extruded = history.getFeature(1).getType() == mzComStringC("EXTRUDE");
  bool sketched = false;
  (void)VerifyDrillingMustBeCreatedSketched(mFeature, &sketched);
  // An end countersink forces the sketched form, whatever the verification found.
  sketched = sketched || notZero(mFeature.getEndCountersinkAngle());
  // An extruded body is built as it is: no hole feature.
  if (sketched && extruded) return false;

  ProGeomitem refCsys{PRO_CSYS, -1, nullptr}, refXPlane{PRO_SURFACE, -1, nullptr},
      refYPlane{PRO_SURFACE, -1, nullptr}, refZPlane{PRO_SURFACE, -1, nullptr};
  ProFeature holeFeature{PRO_FEATURE, -1, nullptr};
  ProError error = PRO_TK_NO_ERROR;
  if (sketched) {
    // The sketched hole takes no placement from the transform parameter: it gets an identity
    // offset and the drilling itself, and fills in the four references in the same call. The other
    // holes need the references made beforehand from the transform.
    const matrixC4x4<double> offset = matrixC4x4<double>::identity();
    error = tkCheckedCall(
        "error = CreateSketchedHoleFeature(0, partData->handle, 0, offset, &refCsys, &refXPlane, &refYPlane, "
        "&refZPlane, mFeature, &holeFeature)",
        [&] {
          return CreateSketchedHoleFeature(nullptr, partData.handle, nullptr, offset, &refCsys, &refXPlane,
                                           &refYPlane, &refZPlane, mFeature, &holeFeature);
        });
  } else {
    // The result is only logged and does not enter error; whether the hole exists is decided by
    // the hole call and the status check below.
    tkLoggedCall(
        "error = CreateDrillingReferences(0, partData->handle, 0, transform, &refCsys, &refXPlane, "
        "&refYPlane, &refZPlane)",
        [&] {
          return CreateDrillingReferences(nullptr, partData.handle, nullptr, transform, &refCsys, &refXPlane,
                                          &refYPlane, &refZPlane);
        });
    // One nonzero value among these three is enough for the blind hole. A drilling with only a
    // sink angle takes this way, while a counterbore diameter without a depth does not.
    if (notZero(sinkAngle) || notZero(countersinkDepth) || notZero(counterboreDepth))
      error = tkCheckedCall(
          "error = CreateBlindHoleFeature(partData->handle, &refZPlane, &refXPlane, &refYPlane, depth, "
          "diameter, "
          "counterboreDepth, counterboreDiameter, countersinkDepth, countersinkAngle, sinkAngle, "
          "&holeFeature)",
          [&] {
            return CreateBlindHoleFeature(partData.handle, &refZPlane, &refXPlane, &refYPlane, depth,
                                          diameter, counterboreDepth, counterboreDiameter, countersinkDepth,
                                          countersinkAngle, sinkAngle, &holeFeature);
          });
    else
      error = tkCheckedCall(
          "error = CreateStraightHoleFeature(partData->handle, &refZPlane, &refXPlane, &refYPlane, depth, "
          "diameter, &holeFeature)",
          [&] {
            return CreateStraightHoleFeature(partData.handle, &refZPlane, &refXPlane, &refYPlane, depth,
                                             diameter, &holeFeature);
          });
  }
  // Starts at -1 so that only a status really read as 0 counts. Successful creation is not enough:
  // a hole whose status is anything else is treated as not made.
  ProFeatStatus status = -1;
  const bool made =
      error == PRO_TK_NO_ERROR &&
      tkCheckedCall("error = ProFeatureStatusGet(&holeFeature, &status)",
                    [&] { return ProFeatureStatusGet(&holeFeature, &status); }) == PRO_TK_NO_ERROR &&
      status == 0;
  // Looked up before the outcome is judged, because it is needed both for deleting after a failure
  // and for the group after success.
  const ProFeature csysFeature = featureOf(refCsys);
  if (!made) {
    if (csysFeature.id != -1) {
      const ProFeatureDeleteOptions deleteOptions[] = {5};
      tkLoggedCall("error = ProFeatureDelete(partData->handle, &csysFeature.id, 1, deleteOptions, 1)",
                   [&] { return ProFeatureDelete(partData.handle, &csysFeature.id, 1, deleteOptions, 1); });
    }
    // This answer makes execute build the drilling's history instead, which is why the coordinate
    // system is removed first.
    return false;
  }

  // Eight is the exact maximum: four references, the hole and up to three thread features. Adding
  // another kind of member means enlarging the array.
  ProFeature group[8];
  int32_t count = 0;
  const ProFeature references[4] = {csysFeature, featureOf(refZPlane), featureOf(refXPlane),
                                    featureOf(refYPlane)};
  for (const ProFeature& reference : references) group[count++] = reference;
  group[count++] = holeFeature;
  // The hole is the main feature of the drilling's entry, and the reference datums become its
  // children in the order of the array above.
  ProEBuiltFeatureC* entry = partData.addBuiltFeature(mFeature.getThis(), holeFeature);
  for (const ProFeature& reference : references) entry->addChildFeature(reference);

  const m3dAnnotationSetThreadC threads = mFeature.buildThreadAnnotationSet();
  if (threads.isValidObj()) {
    ProFeature threadFeature{PRO_FEATURE, -1, nullptr}, tmpCsys = threadFeature, tmpPlane = threadFeature;
    // Only the first thread of the annotation set is built.
    const m3dAnnotationThreadC thread(metaops::firstChild(threads.getThis()), false);
    const matrixC4x4<double> position = matrixC4x4<double>::identity();
    const mzComStringC path = partData.threadUdfFile();
    tkLoggedCall(
        "error = createThreadFeature(0, partData->handle, 0, position, path, thread, &threadFeature, "
        "&tmpCsys, &tmpPlane)",
        [&] {
          return createThreadFeature(nullptr, partData.handle, nullptr, position, path, thread,
                                     &threadFeature, &tmpCsys, &tmpPlane);
        });
    // The ids start at -1, so whatever the thread call did not make is left out of both the group
    // and the entry.
    for (const ProFeature* added : {&tmpCsys, &tmpPlane, &threadFeature})
      if (added->id != -1) {
        group[count++] = *added;
        entry->addChildFeature(*added);
      }
  }
  // A drilling of a pattern is grouped by the pattern.
  if (!mFeature.getPatternOf().isValidObj()) {
    ProGroup made{};
    tkLoggedCall(
        "error = CreateGroup(partData->handle, groupFeatures, nGroupFeatures, L\"Drilling\", &group)",
        [&] { return CreateGroup(partData.handle, group, count, u"Drilling", &made); });
  }
  // A failed thread or group does not change the answer: the hole exists, and building the history
  // as well would cut the same drilling twice.
  return true;
}

#endif

}  // namespace

ProE3dDrillingBuilderC::ProE3dDrillingBuilderC() : ProE3dBuilderC(mzComStringC("DRILLING")) {}

// Tries the hole feature first and falls back to the history, so a drilling is built in one of the
// two ways.
void ProE3dDrillingBuilderC::execute(metaReaderC& reader, metaTreePtrT node, void* data) {
  tkTraceScope("execute(reader, node, data)", [&] {
    // The reader hands the drilling's first child; the drilling is its parent.
    const m3dFeatDrillingC mFeature(handedNode(node), false);
    auto* partData = static_cast<ProEPartDataC*>(data);
    // An end counterbore alone becomes a start counterbore.
    if (notZero(mFeature.getEndCounterboreDepth()) && !notZero(mFeature.getCounterboreDepth()))
      mFeature.invert();
    // Read after the possible inversion above, so the placement belongs to the drilling as it then
    // stands.
    const vectorC3d<double> start = mFeature.getStartPoint(), direction = mFeature.getDirection(),
                            orientation = mFeature.getOrientation();
    // The rows are the x, y and z axes and the origin. Direction (0,0,1) with orientation (1,0,0)
    // gives y = (0,1,0) and z = (0,0,1). If the two are not perpendicular, z is the part of the
    // direction square to the orientation. Nothing is normalized here, and parallel vectors would
    // make y and z zero.
    matrixC4x4<double> transform = matrixC4x4<double>::identity();
    transform.setRow(0, orientation);
    transform.setRow(1, direction.cross(orientation));
    transform.setRow(2, orientation.cross(direction.cross(orientation)));
    transform.setRow(3, start);
#if QUIL_WILDFIRE_VERSION >= 4
    // The return leaves the lambda before the history is run. Without part data no hole is tried,
    // and the history is run straight away.
    if (partData && buildHole(mFeature, transform, *partData)) return;
#else
    // The Wildfire 3 generator makes no hole features.
    (void)partData;
#endif
    // No hole feature: the drilling's history is built as ordinary features.
    reader.exeNode(mFeature.getHistory().getThis(), data, 0);
  });
}
