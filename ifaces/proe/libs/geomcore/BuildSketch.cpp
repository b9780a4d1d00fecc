// The sketch builder: sketch features on matched or new datums, their centre axes, their removal
// and their filling (the section of the sketch feature).
#include "proe/BuildSketch.h"

#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/math/metaAngle.h"
#include "QuilMetaApi/metaObject.h"
#include "proe/tkAnalysis.h"
#include "proe/tkAxes.h"
#include "proe/tkCsys.h"
#include "proe/tkFeatures.h"
#include "proe/tkPlanes.h"
#include "proe/tkSketches.h"

namespace {

// Records the message as an error of the build and answers -1.
int32_t failed(metaReaderC& reader, const char* message) {
  (void)globalDataOf(reader).LogError(mzComStringC(message));
  return -1;
}

// Copies element by element with the same row and column order, so row 3 still holds the
// translation. GetMatchingCsys and transformed() both work on the result and rely on that layout.
void toProMatrix(const matrixC4x4<double>& in, ProMatrix out) {
  for (int32_t r = 0; r < 4; ++r) {
    for (int32_t c = 0; c < 4; ++c) out[r][c] = in.at(r, c);
  }
}

// Whether the body that the sketch is built for is the base of a pattern: such a sketch is
// copied by the pattern and must stand on datums of its own.
bool isPatterned(const m3dSketchBaseC& sketch) {
  // The body's validity is tested first, so getPatternOf() is asked only of a body that exists; a
  // sketch without a using body counts as not patterned.
  const m3dFeatBodyC body = sketch.getUsingBody();
  return body.isValidObj() && body.getPatternOf().isValidObj();
}

// Matching creates existing datums only for a sketch that is not patterned and a part whose
// "ForceCompressedTree" is 1.
bool createsNewDatums(const m3dSketchBaseC& sketch, const ProEPartDataC& data) {
  // True switches matching off. An unpatterned sketch with the setting at 1 gives false and may
  // reuse datums; the same sketch with the setting at 0, or a patterned sketch with any setting,
  // gives true.
  return isPatterned(sketch) || data.forceCompressedTree() != 1;
}

// One of the three datum planes of a sketch: the row of the sketch matrix that is its normal, the
// coordinate system's axis it is made on, its call texts and messages.
struct planeStepS {
  // One number serves three purposes: the row of the sketch matrix that is the normal, the axis
  // given to CreatePlaneOnCsys and the index into csysOffset. They must stay in step.
  int32_t row;
  // False for the sketch plane, because the sketch lies in it and a parallel plane would move the
  // geometry. The other two planes may stand off the origin, since FillSketch shifts the shapes by
  // their distances.
  bool anyOffset;  // a match at a distance from the sketch origin counts
  // The texts are only labels passed along with the call; the work is done by the lambda beside
  // them, so a changed call needs its text changed too.
  const char* matchText;
  const char* createText;
  const char* retrieveText;
  const char* deleteText;
  const char* createMessage;
  const char* retrieveMessage;
};

// These three are positions in kPlaneSteps and in the plane array of a pass, not matrix rows:
// position 0 has row 2, position 1 has row 1 and position 2 has row 0. Reordering the table means
// changing them as well.
constexpr int32_t kSketchPlane = 0;
constexpr int32_t kDirectionPlane = 1;
constexpr int32_t kReferencePlane = 2;

// In the order they are made: the sketch plane (Z), the direction plane (Y), the reference
// plane (X). The axis a plane is made on is its row.
constexpr planeStepS kPlaneSteps[3] = {
    {2, false,
     "error = GetMatchingPlane(partData->handle, sketchMat.getTVec(), sketchMat.getZVec(), planes, "
     "&sketchPlaneFeature, &sketchPlane, &sketchOffset)",
     "error = CreatePlaneOnCsys(0, partData->handle, referenceCoordinateSystem, 2, "
     "referenceCoordinateOffset.z(), &sketchPlaneFeature)",
     "error = GetPlaneFromFeature(&sketchPlaneFeature, &sketchPlane)",
     "error = ProFeatureDelete((ProSolid)partData->handle, &sketchPlaneFeature.id, 1, 0, 0)",
     "SketchBuilder: Unable to Create Z-Plane Feature", "SketchBuilder: Unable to Retrieve Sketch Plane"},
    {1, true,
     "error = GetMatchingPlane(partData->handle, sketchMat.getTVec(), sketchMat.getYVec(), planes, "
     "&directionPlaneFeature, &directionPlane, &directionOffset)",
     "error = CreatePlaneOnCsys(0, partData->handle, referenceCoordinateSystem, 1, "
     "referenceCoordinateOffset.y(), &directionPlaneFeature)",
     "error = GetPlaneFromFeature(&directionPlaneFeature, &directionPlane)",
     "error = ProFeatureDelete((ProSolid)partData->handle, &directionPlaneFeature.id, 1, 0, 0)",
     "SketchBuilder: Unable to Create Y-Plane Feature", "SketchBuilder: Unable to Retrieve Direction Plane"},
    {0, true,
     "error = GetMatchingPlane(partData->handle, sketchMat.getTVec(), sketchMat.getXVec(), planes, "
     "&referencePlaneFeature, &referencePlane, &referenceOffset)",
     "error = CreatePlaneOnCsys(0, partData->handle, referenceCoordinateSystem, 0, "
     "referenceCoordinateOffset.x(), &referencePlaneFeature)",
     "error = GetPlaneFromFeature(&referencePlaneFeature, &referencePlane)",
     "error = ProFeatureDelete((ProSolid)partData->handle, &referencePlaneFeature.id, 1, 0, 0)",
     "SketchBuilder: Unable to Create X-Plane Feature", "SketchBuilder: Unable to Retrieve Reference Plane"},
};

// A datum of one pass: its feature, its handle, the distance of the sketch origin from it and
// whether the pass made it.
template <class Handle>
struct datumS {
  // An id of -1 and a null owner mark a feature that has not been matched or made yet.
  ProFeature feature{PRO_FEATURE, -1, nullptr};
  Handle handle = nullptr;
  // Stays 0 for a plane that the pass made, as such a plane goes through the sketch origin.
  double offset = 0;
  bool created = false;
};

// Takes the last entry of the handle out of the part data's planes made for sketches.
void forgetSketchPlane(ProEPartDataC& data, ProSurface plane) {
  // The test comes before the decrement, so the unsigned index cannot wrap: with three entries k
  // runs 2, 1, 0, and with none the body is never entered.
  for (uint32_t k = data.sketchPlanes.count(); k-- > 0;) {
    if (data.sketchPlanes[k] == static_cast<void*>(plane)) {
      (void)data.sketchPlanes.remove(k);
      // Leaving at once removes a single entry and avoids going on with an index into a list that
      // has just become shorter.
      return;
    }
  }
}

// Takes the id by reference because the toolkit wants the address of an id array; here that array
// has one element.
ProError deleteFeature(const char* callText, ProMdl model, const int32_t& id) {
  return tkCheckedCall(callText, [&] { return ProFeatureDelete(model, &id, 1, nullptr, 0); });
}

}  // namespace

ProE3dSketchBuilderC::ProE3dSketchBuilderC() : ProE3dBuilderC(mzComStringC("SKETCH")) {}

// Nothing is built when the node is met. The methods below do the work and are given the sketch
// object and the part data instead of a node.
void ProE3dSketchBuilderC::execute(metaReaderC&, metaTreePtrT, void*) {}

// Builds in at most two passes. The first may reuse datums already in the part; if the section
// does not solve on them, whatever that pass made is deleted and the second pass makes a new
// coordinate system and three new planes. Returns 0 on success and -1 on failure.
int32_t ProE3dSketchBuilderC::CreateSketchFeature(metaReaderC& reader, const m3dSketchBaseC& sketch,
                                                  ProEPartDataC& data) {
  return tkTraceScope("CreateSketchFeature(reader, sketch, data)", [&]() -> int32_t {
    ProMdl model = data.handle;
    bool createNew = createsNewDatums(sketch, data);
    // When matching is off from the start, the first pass already uses new datums, so there is
    // nothing different left to try and its failure is final.
    bool finalPass = createNew;
    const double defaultAccuracy = data.defaultSketchAccuracy();
    // Without the adjust flag all three accuracies handed to FillSketch are the same default
    // value.
    double minAccuracy = defaultAccuracy;
    double maxAccuracy = defaultAccuracy;
    if (data.adjustAccuracyOnFailFlag() != 0) {
      minAccuracy = data.accuracyUpperBound();
      maxAccuracy = data.accuracyLowerBound();
    }
    const matrixC4x4<double> sketchMat = sketch.getPlaneMatrix();
    ProMatrix sketchMatrix{};
    toProMatrix(sketchMat, sketchMatrix);

    // Collected once before the passes and only when matching is on. The second pass never reads
    // the list, because createNew is true by then.
    blockListT<ProSurface> planes;
    if (!createNew && tkCheckedCall("(GetAllPlanes(partData->handle, &planes))",
                                    [&] { return GetAllPlanes(model, &planes); }) != PRO_TK_NO_ERROR)
      return -1;

    // Ends after two rounds at the latest: the bottom of the loop sets finalPass, and with it set
    // every path through the body returns.
    for (;;) {
      // Declared inside the loop so that handles, offsets and created flags of an undone pass do
      // not carry over into the next.
      datumS<ProCsys> csys;
      double csysOffset[3] = {0, 0, 0};
      // createNew is tested first, so the search is not made at all when new datums are wanted. A
      // match also fills csysOffset, which later places the planes relative to the coordinate
      // system found.
      const bool csysMatched =
          !createNew &&
          tkLoggedCall(
              "error = GetMatchingCsys(partData->handle, sketchMat, "
              "&referenceCoordinateSystemFeature, &referenceCoordinateSystem, "
              "&referenceCoordinateOffset)",
              [&] {
                return GetMatchingCsys(model, sketchMatrix, &csys.feature, &csys.handle, csysOffset);
              }) == PRO_TK_NO_ERROR;
      if (!csysMatched) {
        if (tkCheckedCall("error = CreateCoordSystemFeature(0, partData->handle, 0, sketchMat, "
                          "&referenceCoordinateSystemFeature)",
                          [&] {
                            return CreateCoordSystemFeature(nullptr, model, nullptr, sketchMat,
                                                            &csys.feature);
                          }) != PRO_TK_NO_ERROR)
          return failed(reader, "SketchBuilder: Unable to Create Coordinate System Feature");
        if (tkCheckedCall("error = GetCoordSystemFromFeature(&referenceCoordinateSystemFeature, "
                          "&referenceCoordinateSystem)",
                          [&] { return GetCoordSystemFromFeature(&csys.feature, &csys.handle); }) !=
            PRO_TK_NO_ERROR)
          return failed(reader, "SketchBuilder: Unable to Retrieve Coordinate System");
        // A new coordinate system is made from the sketch matrix itself, so its origin is the
        // sketch origin and the planes on it need no offset. Values left by an unsuccessful search
        // must not remain.
        for (double& offset : csysOffset) offset = 0;
        csys.created = true;
      }

      datumS<ProSurface> plane[3];
      // Each plane is decided on its own, so one sketch can stand on a mix of matched and new
      // planes.
      for (int32_t k = 0; k < 3; ++k) {
        const planeStepS& step = kPlaneSteps[k];
        datumS<ProSurface>& p = plane[k];
        const bool matched = !createNew &&
                             tkLoggedCall(step.matchText,
                                          [&] {
                                            return GetMatchingPlane(model, sketchMat.getTranslation(),
                                                                    sketchMat.getRow(step.row), planes,
                                                                    &p.feature, &p.handle, &p.offset);
                                          }) == PRO_TK_NO_ERROR &&
                             (step.anyOffset || p.offset == 0.0);
        // A matched plane keeps the offset the search returned. A sketch plane found at distance 5
        // does not get here, since its step accepts only 0.0, and a new one is made instead.
        if (matched) continue;
        // The plane is set on the chosen axis of the coordinate system at csysOffset for that
        // axis, which brings it through the sketch origin even when a matched system lies
        // elsewhere.
        if (tkCheckedCall(step.createText, [&] {
              return CreatePlaneOnCsys(nullptr, model, csys.handle, step.row, csysOffset[step.row],
                                       &p.feature, 0);
            }) != PRO_TK_NO_ERROR)
          return failed(reader, step.createMessage);
        if (tkCheckedCall(step.retrieveText, [&] { return GetPlaneFromFeature(&p.feature, &p.handle); }) !=
            PRO_TK_NO_ERROR)
          return failed(reader, step.retrieveMessage);
        // Recorded as soon as the handle is known; the undo below has to take the entry out again
        // through forgetSketchPlane.
        tkAppend(data.sketchPlanes, static_cast<void*>(p.handle));
        // A rejected match may have left its distance here, which would shift the section although
        // the new plane passes through the origin.
        p.offset = 0;
        p.created = true;
      }
      const datumS<ProSurface>& sketchPlane = plane[kSketchPlane];
      const datumS<ProSurface>& directionPlane = plane[kDirectionPlane];
      const datumS<ProSurface>& referencePlane = plane[kReferencePlane];

      ProEBuiltFeatureC outResult;
      if (tkCheckedCall("error = CreateEmptySketchOnPlane(0, partData->handle, sketchPlane, directionPlane, "
                        "&outResult.feature.proFeature)",
                        [&] {
                          return CreateEmptySketchOnPlane(nullptr, model, sketchPlane.handle,
                                                          directionPlane.handle,
                                                          &outResult.feature.proFeature);
                        }) != PRO_TK_NO_ERROR)
        return failed(reader, "SketchBuilder: Unable to Create Sketch Feature");

      const ProError filled = tkLoggedCall(
          "error = FillSketch(sketch, &outResult.feature.proFeature, referenceCoordinateSystem, "
          "directionPlane, "
          "referencePlane, directionOffset, referenceOffset, defaultAccuracy, minAccuracy, maxAccuracy)",
          [&] {
            return FillSketch(sketch, &outResult.feature.proFeature, csys.handle, directionPlane.handle,
                              referencePlane.handle, directionPlane.offset, referencePlane.offset,
                              defaultAccuracy, minAccuracy, maxAccuracy);
          });
      if (filled == PRO_TK_NO_ERROR) {
        // The order matters: the coordinate system comes first because CreateExternalCenterAxis
        // takes child 0 of a record as the coordinate system.
        const ProFeature* references[4] = {&csys.feature, &sketchPlane.feature, &directionPlane.feature,
                                           &referencePlane.feature};
        ProEBuiltFeatureC* entry = data.addBuiltFeature(sketch.getThis(), outResult.feature.proFeature);
        // The children are added through entry before further records are added, so the pointer is
        // not used after the part data's collection has changed.
        for (const ProFeature* reference : references) entry->addChildFeature(*reference);
        // The datums also get records of their own, with no node attached to them.
        for (const ProFeature* reference : references) (void)data.addBuiltFeature(nullptr, *reference);
        return 0;
      }
      if (finalPass) return failed(reader, "SketchBuilder: Unable to Calculate And Constrain Sketch");

      // The first pass on matched datums did not solve: undo it and build on new datums.
      if (deleteFeature(
              "error = ProFeatureDelete((ProSolid)partData->handle, &outResult.feature.proFeature.id, "
              "1, 0, 0)",
              model, outResult.feature.proFeature.id) != PRO_TK_NO_ERROR)
        return -1;
      // Undone in reverse order of creation: the sketch feature refers to the planes and went
      // first, then the planes, and last the coordinate system they were made on. Matched planes
      // belong to the part and are left alone.
      for (int32_t k = 3; k-- > 0;) {
        if (!plane[k].created) continue;
        if (deleteFeature(kPlaneSteps[k].deleteText, model, plane[k].feature.id) != PRO_TK_NO_ERROR)
          return -1;
        // Once the feature is deleted its surface handle must not stay in the part data's list.
        forgetSketchPlane(data, plane[k].handle);
      }
      if (csys.created &&
          deleteFeature(
              "error = ProFeatureDelete((ProSolid)partData->handle, &referenceCoordinateSystemFeature.id, "
              "1, 0, 0)",
              model, csys.feature.id) != PRO_TK_NO_ERROR)
        return -1;
      // Turns off every search in the next pass, so it cannot pick the same datums that have just
      // failed.
      createNew = true;
      finalPass = true;
    }
  });
}

namespace {

// The first three components of (x, y, z, 1)·matrix.
vectorC3d<double> transformed(const ProMatrix matrix, const vectorC3d<double>& p) {
  // Points are row vectors, so the translation is added from row 3. With an identity rotation and
  // row 3 at (10, 0, 0), the point (1, 2, 3) becomes (11, 2, 3).
  vectorC3d<double> out;
  double* const component[3] = {&out.x, &out.y, &out.z};
  for (int32_t i = 0; i < 3; ++i)
    *component[i] = p.x * matrix[0][i] + p.y * matrix[1][i] + p.z * matrix[2][i] + matrix[3][i];
  return out;
}

}  // namespace

// Gives the sketch's centre line as an axis in axisGeo. If datums may be shared, an existing axis
// is searched for first; otherwise, or when none is found, one is created through the two end
// points relative to a coordinate system. Returns 0 on success and -1 on failure.
int32_t ProE3dSketchBuilderC::CreateExternalCenterAxis(metaReaderC& reader, const m3dSketchBaseC& sketch,
                                                       ProEPartDataC& data, ProFeature* tempGeo,
                                                       ProFeature* axisGeo) {
  return tkTraceScope("CreateExternalCenterAxis(reader, sketch, data, tempGeo, axisGeo)", [&]() -> int32_t {
    ProMdl model = data.handle;
    // Uses the same rule as CreateSketchFeature, so a patterned sketch gets an axis of its own
    // just as it gets datums of its own.
    const bool lookForAxes = !createsNewDatums(sketch, data);
    if (!sketch.hasCenter())
      return failed(reader, "SketchBuilder: Unable To Create Center Axis. Definition is missing.");
    const ProEBuiltFeatureC* record = data.findBuiltFeature(sketch.getName(m3dSketchBaseC::ATTRVALUEREF));
    // Ensures that child 0 exists before it is read below. The record is required in both
    // branches, even though only the one without a search takes the coordinate system from it.
    if (!record || record->childFeatureIdList.count() == 0)
      return failed(
          reader, "SketchBuilder: Unable To Create Center Axis. Defining Coordinate System Is Not Specified");

    vectorC3d<double> axisDefPoint1Coord;
    vectorC3d<double> axisDefPoint2Coord;
    (void)sketch.getLineEndPoints(axisDefPoint1Coord, axisDefPoint2Coord);
    ProMatrix sketchMatrix{};
    ProMatrix inverse{};
    toProMatrix(sketch.getPlaneMatrix(), sketchMatrix);
    (void)InvertRigidMatrix(sketchMatrix, inverse);

    ProFeature csysAsFeature{PRO_FEATURE, -1, nullptr};
    if (lookForAxes) {
      // Finding an axis is full success: axisGeo is set, nothing is created and tempGeo is not
      // touched.
      if (tkLoggedCall(
              "error = GetMatchingAxis(partData->handle, axisDefPoint1Coord, axisDefPoint2Coord, axisGeo)",
              [&] { return GetMatchingAxis(model, axisDefPoint1Coord, axisDefPoint2Coord, axisGeo); }) ==
          PRO_TK_NO_ERROR)
        return 0;
      // With no matching axis, the points stay as they were read and are taken relative to the
      // model's first coordinate system, not moved into the sketch frame.
      if (tkCheckedCall("error = getFirstModelCoordFeature(partData->handle, &csysAsFeature)",
                        [&] { return getFirstModelCoordFeature(model, &csysAsFeature); }) != PRO_TK_NO_ERROR)
        return failed(reader, "SketchBuilder: Unable To Create Center Axis. Model Has No Coordinate System.");
    } else {
      // In the sketch's own frame, the frame of the coordinate system the sketch was built on.
      axisDefPoint1Coord = transformed(inverse, axisDefPoint1Coord);
      axisDefPoint2Coord = transformed(inverse, axisDefPoint2Coord);
      // In a record written by CreateSketchFeature, child 0 is the coordinate system, the frame
      // the two points have just been transformed into. Points and system must be switched
      // together, or the axis lands in the wrong place.
      csysAsFeature = record->childFeatureIdList[0].proFeature;
    }
    ProCsys csys = nullptr;
    if (tkCheckedCall("error = GetCoordSystemFromFeature(&csysAsFeature, &csys)",
                      [&] { return GetCoordSystemFromFeature(&csysAsFeature, &csys); }) != PRO_TK_NO_ERROR)
      return failed(reader,
                    "SketchBuilder: Unable To Create Center Axis. Defining Coordinate System Is Not Found");
    if (tkCheckedCall("error = CreateAxisThroughPoints(partData->handle, csys, axisDefPoint1Coord, "
                      "axisDefPoint2Coord, tempGeo, axisGeo)",
                      [&] {
                        return CreateAxisThroughPoints(model, csys, axisDefPoint1Coord, axisDefPoint2Coord,
                                                       tempGeo, axisGeo);
                      }) != PRO_TK_NO_ERROR)
      return failed(reader, "SketchBuilder: Unable To Create Center Axis.");
    return 0;
  });
}

// Deletes a sketch only if the features in toCheck get along without it: the sketch is suppressed
// as a trial, their status is read, and the deletion follows when none has failed. A result of -1
// means that the deletion was not attempted.
int32_t ProE3dSketchBuilderC::TryDeleteSketch(ProMdl model, const ProFeature& sketch,
                                              const blockListT<ProFeature>& toCheck) {
  // The toolkit's status of a feature that failed to regenerate.
  constexpr ProFeatStatus kFailedFeature = 6;
  return tkTraceResult("TryDeleteSketch(model, sketch, toCheck)", [&]() -> int32_t {
    const int32_t featureId = sketch.id;
    (void)tkLoggedCall("error = ProFeatureSuppress((ProSolid)model, &featureId, 1, 0, 0)",
                       [&] { return ProFeatureSuppress(model, &featureId, 1, nullptr, 0); });
    // An empty list puts no condition on the deletion, so the sketch is deleted straight after
    // being suppressed.
    for (uint32_t k = 0; k < toCheck.count(); ++k) {
      const ProFeature resultFeature = toCheck[k];
      ProFeatStatus featStatus = 0;
      if (tkCheckedCall("error = ProFeatureStatusGet(&resultFeature, &featStatus)",
                        [&] { return ProFeatureStatusGet(&resultFeature, &featStatus); }) != PRO_TK_NO_ERROR)
        return -1;
      // One failed feature is enough to stop; the rest of the list is not looked at.
      if (featStatus == kFailedFeature) return -1;
    }
    (void)tkLoggedCall("error = ProFeatureDelete((ProSolid)model, &featureId, 1, 0, 0)",
                       [&] { return ProFeatureDelete(model, &featureId, 1, nullptr, 0); });
    return 0;
  });
}

// Writes the loops of the neutral sketch into the section of an empty sketch feature and has it
// solved. The calls form a fixed sequence: BeginInit, the references, the origin point, the
// shapes, then EndInit. Returns 0 only when EndInit reports no error, and CreateSketchFeature
// reads any other result as a reason to try new datums.
int32_t ProE3dSketchBuilderC::FillSketch(const m3dSketchBaseC& sketch, const ProFeature* sketchFeature,
                                         ProCsys refCsys, ProSurface dirPlane, ProSurface refPlane,
                                         double dirOffset, double refOffset, double defaultAccuracy,
                                         double minAccuracy, double maxAccuracy) {
  constexpr double kSnapTolerance = 0.0001;
  constexpr double kPi = 3.141592653589793;
  return tkTraceResult(
      "FillSketch(sketch, sketchFeature, refCsys, dirPlane, refPlane, dirOffset, refOffset, "
      "defaultAccuracy, minAccuracy, maxAccuracy)",
      [&]() -> int32_t {
        (void)sketch.snapLinesToCenterLine(kSnapTolerance);
        SketchSectionC section(sketchFeature ? sketchFeature->owner : nullptr, sketchFeature);
        // Section coordinates are measured from the reference plane in x and from the direction
        // plane in y. With offsets of 20 and 5, the sketch point (1, 2) goes in as (21, 7); on
        // newly made planes both offsets are 0 and nothing moves.
        const vectorC2d<double> shift(refOffset, dirOffset);
        if (tkCheckedCall("(section.BeginInit())", [&] { return section.BeginInit(); }) != PRO_TK_NO_ERROR)
          return -1;
        if (tkCheckedCall("(section.SetReferences(refCsys, dirPlane, refPlane))", [&] {
              return section.SetReferences(refCsys, dirPlane, refPlane);
            }) != PRO_TK_NO_ERROR)
          return -1;
        // The sketch origin (0, 0) falls on the shift itself in section coordinates, so this point
        // marks the origin there.
        if (tkCheckedCall("error = section.addCoord(vectorC2dDbl(refOffset,dirOffset))",
                          [&] { return section.addCoord(shift); }) != PRO_TK_NO_ERROR)
          return -1;
        // Must come before the loops are walked, because it can change which lines they hold.
        sketch.mergeCollinearLines();
        for (int32_t l = 0; l < sketch.getLoopCount(); ++l) {
          const m3dLoopC loop = sketch.getLoop(l);
          for (int32_t s = 0; s < loop.countItems(); ++s) {
            // The node's class decides which call receives it; lines, circles and arcs are
            // entered, and a node of another class adds nothing to the section.
            const metaTreePtrT shape = loop.getItemNode(s);
            if (metaIsElement(shape, m3dLineC::classKey)) {
              const m3dLineC line(shape, false);
              (void)section.addSectionLine(line.getFirstPoint() + shift, line.getSecondPoint() + shift);
            } else if (metaIsElement(shape, m3dCircleC::classKey)) {
              const m3dCircleC circle(shape, false);
              (void)section.addSectionCircle(circle.getMiddlePoint() + shift, circle.getRadius());
            } else if (metaIsElement(shape, m3dArcC::classKey)) {
              const m3dArcC arc(shape, false);
              double start = 0;
              double end = 0;
              // The angles come in degrees and the section is given radians, hence the conversion
              // below: 90 / 180 * kPi is about 1.5708.
              arc.getOrderedAngles(start, end);
              (void)section.addSectionArc(arc.getMiddlePoint() + shift, arc.getRad(), start / 180 * kPi,
                                          end / 180 * kPi);
            }
          }
        }
        const ProError solved = tkLoggedCall(
            "error = section.EndInit(sketchFeature, defaultAccuracy, minAccuracy, maxAccuracy)",
            [&] { return section.EndInit(sketchFeature, defaultAccuracy, minAccuracy, maxAccuracy); });
        // Reduces the toolkit status to 0 or -1; the caller compares this with PRO_TK_NO_ERROR,
        // which is 0.
        return solved == PRO_TK_NO_ERROR ? 0 : -1;
      });
}
