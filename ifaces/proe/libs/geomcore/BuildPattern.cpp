// The pattern builder: copies a built feature, with every feature made for it, to the points of
// the pattern sketch through a pattern of the feature's coordinate system over one placement per
// point and a reference pattern of the feature's group; and, for Wildfire 5, the table-free linear
// and rotational patterns of a built feature on datum references of their own.
#include <new>
#include <vector>

#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/math/geom2d.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "proe/ProE3dBuilders.h"
#include "proe/ProEPartData.h"
#include "proe/tkAnalysis.h"
#include "proe/tkAxes.h"
#include "proe/tkCsys.h"
#include "proe/tkFeatures.h"
#include "proe/tkPatterns.h"
#include "proe/tkPlanes.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec3 = vectorC3d<double>;
using vec2 = vectorC2d<double>;

// Shared by each stop() in buildPattern, from missing part data to a failed reference pattern. A
// base feature that was not built also gets a log line with its name, because this text alone does
// not tell the cases apart.
constexpr const char* kStopText = "Error during coordinate pattern creation.";
// Compared with the answer of ProFeatureTypeGet in buildPattern, to pick the child that is
// patterned by itself instead of going into the group.
constexpr ProFeattype kCoordinateSystemType = 979;
// Below this length a vector from the rotation centre gives no direction to turn by.
constexpr double kNoTurnLength = 1e-06;

// buildPattern relies on this not returning: after its null tests it uses partData and feature
// without asking again.
[[noreturn]] void stop() { throw build3dErrorC(mzComStringC(kStopText)); }

// The rows stay those of the identity, so applied after a placement this moves the origin and
// leaves the placement's axes as they are.
matrix4 translation(const vec3& offset) {
  matrix4 move = matrix4::identity();
  move.setTranslation(offset);
  return move;
}

// The inverse through the toolkit layer's rigid inverse (the 3x3 block transposed).
matrix4 invertedRigid(const matrix4& matrix) {
  // Copied index for index, with no transposition between the two matrix types. The transposed
  // block is the inverse only while the rows are perpendicular and of length 1: with rows of
  // length 2 the product with the original would scale by 4 instead of giving the identity.
  ProMatrix in;
  ProMatrix out;
  for (int32_t r = 0; r < 4; ++r) {
    for (int32_t c = 0; c < 4; ++c) in[r][c] = matrix.at(r, c);
  }
  (void)InvertRigidMatrix(in, out);
  matrix4 inverse;
  for (int32_t r = 0; r < 4; ++r) {
    for (int32_t c = 0; c < 4; ++c) inverse.at(r, c) = out[r][c];
  }
  return inverse;
}

// The placement of the base feature: a drilling's start point, direction and orientation (rows o,
// d × o, o × (d × o), not normalised), any other feature's sketch frame.
matrix4 basePlacement(const m3dFeatGenC& base) {
  if (base.isValidObj() &&
      metaObjectC(base.getThis(), false).getNodeClassKey() == m3dFeatDrillingC::getClassKey()) {
    const m3dFeatDrillingC drilling(base.getThis(), false);
    // With direction d = (0, 0, 1) and orientation o = (1, 0, 0), d × o is (0, 1, 0) and o × (d ×
    // o) is (0, 0, 1), which is d again. Row 2 equals the drilling direction whenever o has length
    // 1 and is perpendicular to d; otherwise it is the part of d perpendicular to o, scaled by the
    // square of o's length.
    const vec3 o = drilling.getOrientation();
    const vec3 y = drilling.getDirection().cross(o);
    matrix4 placement = matrix4::identity();
    placement.setRow(0, o);
    placement.setRow(1, y);
    placement.setRow(2, o.cross(y));
    placement.setTranslation(drilling.getStartPoint());
    return placement;
  }
  return base.getSketch().getPlaneMatrix();
}

// One placement per point of the pattern sketch, in its order: the base placement moved so that
// the base feature's reference point lies on the point, turned about the sketch normal by the
// angle from the reference point to the point when the sketch has a rotation centre.
void targetPlacements(const m3dFeatPatternC& pattern, const matrix4& base, blockListT<matrix4>& out) {
  const vec3 reference = pattern.getBaseFeature().getPoint3d().get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  const m3dFeatPatternSketchC sketch = pattern.getPatternSketch();
  const matrix4 sketchFrame = sketch.getPlaneMatrix();
  // The same offset in two systems: delta runs from the base origin to the reference point along
  // the part's axes, local is the reference point in the base's own axes. With the base origin at
  // (10, 0, 0), its X axis along the part's Y and the reference point at (10, 2, 0), delta is (0,
  // 2, 0) and local is (2, 0, 0). The moves below need delta, the comparison with the 2D centre
  // needs local.
  const vec3 delta = reference - base.getTranslation();
  const vec3 local = invertedRigid(base).transformPoint(reference);

  const bool hasCentre = sketch.hasRotCenterPoint();
  vec2 centre;
  if (hasCentre) centre = sketch.getRotCenterPoint().get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  const vec2 fromCentre(local.x - centre.x, local.y - centre.y);
  // Without a centre this is false, and then neither fromCentre nor toPoint has an effect on the
  // placements. It is also false when the reference point lies on the centre, so the copies keep
  // the base's axes.
  const bool turns = hasCentre && fromCentre.length() > kNoTurnLength;

  const pageMemC<vec2> points = sketch.getSketchPoints().getPoints();
  for (uint32_t i = 0; i < points.count(); ++i) {
    const vec2& point = points[i];
    // The sketch point in part coordinates; the reference point of this copy has to end up here,
    // not the copy's origin.
    const vec3 w = Matrix4X4C::transformPoint(sketchFrame, point);
    matrix4 placement = base;
    placement.setTranslation(w);
    const vec2 toPoint = point - centre;
    // A point on the centre has no direction either: it is not turned (the angle would be NaN).
    if (turns && toPoint.length() > kNoTurnLength) {
      matrix4 rotation;
      // The angle depends on the two directions and not on their lengths: with the centre at (0,
      // 0), a reference at (2, 0) and a point at (0, 3) are a quarter turn apart. The axis is row
      // 2 of the pattern sketch's frame, its normal in the part.
      rotation.setRotation(sketchFrame.getRow(2), angleBetween2d(fromCentre, toPoint));
      // The five moves turn the copy about its reference point; their order matters, since the
      // rotation turns about the part's origin. Take delta = (1, 0, 0), w = (5, 0, 0) and a
      // quarter turn taking X to Y: the origin goes from (5, 0, 0) to (4, 0, 0), (-1, 0, 0), (0,
      // -1, 0), (1, -1, 0) and (6, -1, 0).
      placement = matrix4::applyThen(placement, translation(vec3() - delta));
      placement = matrix4::applyThen(placement, translation(vec3() - w));
      placement = matrix4::applyThen(placement, rotation);
      placement = matrix4::applyThen(placement, translation(delta));
      placement = matrix4::applyThen(placement, translation(w));
    }
    // Needed for turned and unturned copies alike. Unturned, the origin becomes w - delta, so the
    // reference point falls on w. In the turned example it goes from (6, -1, 0) to (5, -1, 0); the
    // turned delta (0, 1, 0) added to that gives w = (5, 0, 0) again.
    placement.setTranslation(placement.getTranslation() - delta);
    if (!out.add(placement)) throw std::bad_alloc();
  }
}

// content: the pattern node's first child, as the reader hands it to the handler.
void buildPattern(metaReaderC& reader, metaTreePtrT content, void* data) {
  // buildNewPart passes the address of its ProEPartDataC through the reader as a void pointer. The
  // cast cannot check this, so a caller that runs a pattern node has to hand over the same type or
  // null.
  auto* partData = static_cast<ProEPartDataC*>(data);
  // A pattern outside a part's build has no features to copy.
  if (!partData) stop();
  const m3dFeatPatternC pattern(content ? metaTreeApiC::seek_par(content) : nullptr, false);
  // The name links two views of the base feature: the neutral feature among the part's items,
  // which gives the geometry, and the built feature in partData, which gives the ids in the model.
  const mzComStringC baseName = pattern.getBaseFeature().getName();
  const m3dFeatGenC base = pattern.getPartItems().findFeatureByName(baseName);

  blockListT<matrix4> modelSpaceTargetPositions;
  targetPlacements(pattern, basePlacement(base), modelSpaceTargetPositions);

  // The base has to be built before its pattern. The items are handed out in their order, so a
  // pattern standing in front of its base feature finds nothing here and stops the build.
  ProEBuiltFeatureC* feature = partData->findFeature(baseName);
  if (!feature) {
    (void)globalDataOf(reader).LogError(mzComStringC("PatternBuilder: base feature not built: ") + baseName);
    stop();
  }

  const ProSolid solid = static_cast<ProSolid>(partData->handle);
  ProFeature workCsys{PRO_FEATURE, -1, nullptr};
  bool haveWorkCsys = false;
  std::vector<int> ids;
  // Splits what was made for the feature: the first coordinate system becomes workCsys, everything
  // else goes into the group. Children 41 (a coordinate system) and 42 of feature 43 give workCsys
  // 41 and ids 42, 43. A child that ProFeatureInit cannot find in the solid is left out of both.
  for (uint32_t a = 0; a < feature->childFeatureIdList.count(); ++a) {
    ProFeature tmp{};
    if (tkLoggedCall(
            "ProFeatureInit((ProSolid)partData->handle,feature->childFeatureIdList[a].proFeature.id,&tmp)",
            [&] { return ProFeatureInit(solid, feature->childFeatureIdList[a].proFeature.id, &tmp); }) !=
        PRO_TK_NO_ERROR)
      continue;
    ProFeattype type = 0;
    // A child whose type cannot be asked stays with the feature in the group.
    const ProError typeStatus =
        tkCheckedCall("ProFeatureTypeGet(&tmp, &type)", [&] { return ProFeatureTypeGet(&tmp, &type); });
    // The coordinate system stays out of the group because it gets a pattern of its own, which the
    // group then follows. A second coordinate system among the children is treated like any other
    // child and is grouped.
    if (!haveWorkCsys && typeStatus == PRO_TK_NO_ERROR && type == kCoordinateSystemType) {
      workCsys = tmp;
      haveWorkCsys = true;
      continue;
    }
    ids.push_back(tmp.id);
  }
  // The feature itself comes after its children, so the list is not empty even when no child was
  // kept.
  ids.push_back(feature->feature.proFeature.id);

  ProName groupName{};
  StringToProName(mzComStringC("Item"), groupName);
  ProGroup group{};
  if (tkCheckedCall("error = ProLocalGroupCreate((ProSolid)partData->handle, ids.getData(), ids.size(), "
                    "groupName, &group)",
                    [&] {
                      return ProLocalGroupCreate(solid, ids.data(), static_cast<int>(ids.size()), groupName,
                                                 &group);
                    }) != PRO_TK_NO_ERROR)
    stop();

  // The group goes behind the last feature of the model.
  ProFeature* members = nullptr;
  // Moving the group is optional: when its members cannot be collected the build goes on with the
  // order as it is, and the status of the reorder is not looked at either.
  if (ProGroupFeaturesCollect(&group, &members) == PRO_TK_NO_ERROR && members) {
    int count = 0;
    (void)ProArraySizeGet(reinterpret_cast<ProArray>(members), &count);
    // The ids are copied out first because members is a toolkit array that is freed before the
    // reorder uses them.
    std::vector<int> memberIds;
    for (int k = 0; k < count; ++k) memberIds.push_back(members[k].id);
    (void)ProArrayFree(reinterpret_cast<ProArray*>(&members));
    blockListT<ProFeature> features;
    (void)collectFeatures(solid, features);
    int last = 0;
    // The position is asked after the group was created, so that it fits the feature order the
    // reorder starts from.
    if (features.count() > 0) (void)ProFeatureNumberGet(&features[features.count() - 1], &last);
    if (count > 0) (void)ProFeatureReorder(solid, memberIds.data(), count, last);
  }

  ProPattern coordinatePattern{};
  // This pattern has to exist before the next one: a reference pattern has no placements of its
  // own but repeats those of a pattern its feature depends on. It gets one placement per sketch
  // point, in the order of targetPlacements.
  if (tkCheckedCall("error = CreateCoordinatePattern(partData->handle, &workCsys, modelSpaceTargetPositions, "
                    "&coordinatePattern)",
                    [&] {
                      return CreateCoordinatePattern(partData->handle, &workCsys, modelSpaceTargetPositions,
                                                     &coordinatePattern);
                    }) != PRO_TK_NO_ERROR)
    stop();
  ProPattern referencePattern{};
  // Given the feature itself and not the group or the coordinate system; the copies follow the
  // coordinate system's pattern created above.
  if (tkCheckedCall(
          "error = CreateReferencePattern(partData->handle, &feature->feature.proFeature, &referencePattern)",
          [&] {
            return CreateReferencePattern(partData->handle, &feature->feature.proFeature, &referencePattern);
          }) != PRO_TK_NO_ERROR)
    stop();
}

}  // namespace

ProE3dPatternBuilderC::ProE3dPatternBuilderC()
    : ProE3dBuilderC(mzComStringC(m3dFeatPatternC::getClassKey())) {}

void ProE3dPatternBuilderC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  tkTraceScope("execute(reader, node, data)", [&] { buildPattern(reader, content, data); });
}

#if QUIL_WILDFIRE_VERSION >= 5

namespace {

// The transform with the rows (dx, dy, 0), (-dy, dx, 0), (0, 0, 1) and the origin (px, py, 0) in
// the pattern sketch, carried into the part by the sketch's placement.
matrix4 referenceTransform(const vec2& direction, const vec2& point, const matrix4& baseTransform) {
  // Direction (0, 1) at point (3, 4) gives the rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) and the
  // origin (3, 4, 0): X runs along the direction, and Z stays the sketch normal. The direction is
  // not normalised here, so it must come with length 1 for the frame to be rigid.
  matrix4 local = matrix4::identity();
  local.setRow(0, {direction.x, direction.y, 0.0});
  local.setRow(1, {-direction.y, direction.x, 0.0});
  local.setTranslation({point.x, point.y, 0.0});
  return matrix4::applyThen(local, baseTransform);
}

// Moves the four reference features, in their order, in front of the pattern's first sub-feature,
// then groups the sub-features and the feature as "Item": 0 or the failing call's status.
ProError placeReferencesAndGroup(ProEPartDataC* partData, const int (&reorderIds)[4],
                                 ProEBuiltFeatureC* basePatternFeature) {
  // Read before the reorder, which changes the numbers. The references were created after the
  // feature to pattern, but a feature can only refer to features that stand before it in the
  // model; hence the move. Element 0 must exist, which patternable has checked for both callers.
  int targetNum = 0;
  ProError error = tkCheckedCall(
      "error = ProFeatureNumberGet(&basePatternFeature->childFeatureIdList[0].proFeature, &targetNum)",
      [&] { return ProFeatureNumberGet(&basePatternFeature->childFeatureIdList[0].proFeature, &targetNum); });
  if (error != PRO_TK_NO_ERROR) return error;
  error = tkCheckedCall(
      "error = ProFeatureReorder((ProSolid)partData->handle, reorderIds, 4, targetNum)",
      [&] { return ProFeatureReorder(static_cast<ProSolid>(partData->handle), reorderIds, 4, targetNum); });
  if (error != PRO_TK_NO_ERROR) return error;

  // Unlike buildPattern, this takes the sub-features as they are listed, coordinate systems
  // included, since the pattern here runs on the reference features and not on a coordinate system
  // of the feature.
  const uint32_t nBasePatternSubFeatures = basePatternFeature->childFeatureIdList.count();
  std::vector<int> basePatternFeatureIds;
  for (uint32_t k = 0; k < nBasePatternSubFeatures; ++k)
    basePatternFeatureIds.push_back(basePatternFeature->childFeatureIdList[k].proFeature.id);
  basePatternFeatureIds.push_back(basePatternFeature->feature.proFeature.id);
  ProName groupName{};
  StringToProName(mzComStringC("Item"), groupName);
  ProGroup group{};
  return tkCheckedCall(
      "error = ProLocalGroupCreate((ProSolid)partData->handle, basePatternFeatureIds, "
      "nBasePatternSubFeatures+1, groupName, &group)",
      [&] {
        // The count is the sub-features plus the feature itself, the same as the size of the
        // vector: three sub-features give 4 ids.
        return ProLocalGroupCreate(static_cast<ProSolid>(partData->handle), basePatternFeatureIds.data(),
                                   static_cast<int>(nBasePatternSubFeatures + 1), groupName, &group);
      });
}

// The feature to pattern must have its sub-features: the references go in front of the first.
bool patternable(const ProEPartDataC* partData, const ProEBuiltFeatureC* basePatternFeature) {
  // The null tests must come before the list is read. A false answer makes both methods return
  // PRO_TK_BAD_INPUTS before anything is created in the model.
  return partData && basePatternFeature && basePatternFeature->childFeatureIdList.count() > 0;
}

}  // namespace

// Builds one coordinate system and one plane per direction, moves these four in front of the
// feature, groups the feature with its sub-features, and then patterns it along the normals of the
// two planes. The steps depend on each other, so the first failing status is returned at once and
// the later steps do not run.
int32_t ProE3dPatternBuilderC::CreateLinearPattern(ProEPartDataC* partData,
                                                   const matrixC4x4<double>& baseTransform,
                                                   const vectorC2dDbl& offset, const vectorC2dDbl& direction1,
                                                   const vectorC2dDbl& direction2, double stepping1,
                                                   double stepping2, int32_t count1, int32_t count2,
                                                   ProEBuiltFeatureC* basePatternFeature) {
  return tkTraceResult(
      "CreateLinearPattern(partData, baseTransform, offset, direction1, direction2, stepping1, stepping2, "
      "count1, count2, basePatternFeature)",
      [&]() -> int32_t {
        if (!patternable(partData, basePatternFeature)) return PRO_TK_BAD_INPUTS;
        // Both frames have their origin at offset and differ only in their X axis, which is what
        // sets the normal of each plane. Directions (1, 0) and (0, 1) give two planes that cross
        // at a right angle at offset.
        const matrix4 referenceTransform1 = referenceTransform(direction1, offset, baseTransform);
        const matrix4 referenceTransform2 = referenceTransform(direction2, offset, baseTransform);

        ProFeature cSysFeature1{};
        ProFeature cSysFeature2{};
        ProError error = tkCheckedCall(
            "error = CreateCoordSystemFeature(0, partData->handle, 0, referenceTransform1, &cSysFeature1)",
            [&] {
              return CreateCoordSystemFeature(nullptr, partData->handle, nullptr, referenceTransform1,
                                              &cSysFeature1);
            });
        if (error != PRO_TK_NO_ERROR) return error;
        error = tkCheckedCall(
            "error = CreateCoordSystemFeature(0, partData->handle, 0, referenceTransform2, &cSysFeature2)",
            [&] {
              return CreateCoordSystemFeature(nullptr, partData->handle, nullptr, referenceTransform2,
                                              &cSysFeature2);
            });
        if (error != PRO_TK_NO_ERROR) return error;

        ProCsys cSys1 = nullptr;
        ProCsys cSys2 = nullptr;
        error = tkCheckedCall("error = GetCoordSystemFromFeature(&cSysFeature1, &cSys1)",
                              [&] { return GetCoordSystemFromFeature(&cSysFeature1, &cSys1); });
        if (error != PRO_TK_NO_ERROR) return error;
        error = tkCheckedCall("error = GetCoordSystemFromFeature(&cSysFeature2, &cSys2)",
                              [&] { return GetCoordSystemFromFeature(&cSysFeature2, &cSys2); });
        if (error != PRO_TK_NO_ERROR) return error;

        // The plane of direction k is normal to direction k: the X axis of coordinate system k.
        ProFeature referencePlaneFeature1{};
        ProFeature referencePlaneFeature2{};
        error = tkCheckedCall(
            "error = CreatePlaneOnCsys(0, partData->handle, cSys1, 0, 0.0, &referencePlaneFeature1)", [&] {
              return CreatePlaneOnCsys(nullptr, partData->handle, cSys1, 0, 0.0, &referencePlaneFeature1, 0);
            });
        if (error != PRO_TK_NO_ERROR) return error;
        error = tkCheckedCall(
            "error = CreatePlaneOnCsys(0, partData->handle, cSys2, 0, 0.0, &referencePlaneFeature2)", [&] {
              return CreatePlaneOnCsys(nullptr, partData->handle, cSys2, 0, 0.0, &referencePlaneFeature2, 0);
            });
        if (error != PRO_TK_NO_ERROR) return error;

        // The coordinate systems come before the planes built on them, so the moved block keeps
        // parents in front of their children.
        const int reorderIds[4] = {cSysFeature1.id, cSysFeature2.id, referencePlaneFeature1.id,
                                   referencePlaneFeature2.id};
        error = placeReferencesAndGroup(partData, reorderIds, basePatternFeature);
        if (error != PRO_TK_NO_ERROR) return error;

        // Fetched only after the reorder: that call can regenerate the model, and a geometry
        // handle taken earlier need not outlast it, while the feature ids do.
        ProSurface referencePlane1 = nullptr;
        ProSurface referencePlane2 = nullptr;
        error = tkCheckedCall("error = GetPlaneFromFeature(&referencePlaneFeature1, &referencePlane1)",
                              [&] { return GetPlaneFromFeature(&referencePlaneFeature1, &referencePlane1); });
        if (error != PRO_TK_NO_ERROR) return error;
        error = tkCheckedCall("error = GetPlaneFromFeature(&referencePlaneFeature2, &referencePlane2)",
                              [&] { return GetPlaneFromFeature(&referencePlaneFeature2, &referencePlane2); });
        if (error != PRO_TK_NO_ERROR) return error;

        ProPattern pattern{};
        return tkCheckedCall(
            "error = ::CreateLinearPattern(partData->handle, &basePatternFeature->feature.proFeature, "
            "&referencePlane1, stepping1, count1, &referencePlane2, stepping2, count2, &pattern)",
            [&] {
              // The leading :: is needed: inside the class the plain name finds this method, which
              // hides the free function with the same name and would not take these arguments.
              return ::CreateLinearPattern(partData->handle, &basePatternFeature->feature.proFeature,
                                           referencePlane1, stepping1, count1, referencePlane2, stepping2,
                                           count2, &pattern);
            });
      });
}

// Builds a coordinate system at the centre, two planes on it and the axis where they meet, moves
// these four in front of the feature, groups it, and patterns it about the axis. As in the linear
// case, the first failing status ends the method.
int32_t ProE3dPatternBuilderC::CreateRotationalPattern(
    ProEPartDataC* partData, const matrixC4x4<double>& baseTransform, const vectorC2dDbl& center,
    double radius, double angularPatternStep, int32_t angularPatternCount, double orthogonalPatternStep,
    int32_t orthogonalPatternCount, ProEBuiltFeatureC* basePatternFeature) {
  // Not needed: the axis through the centre and the feature's own place fix the pattern.
  (void)radius;
  return tkTraceResult(
      "CreateRotationalPattern(partData, baseTransform, center, radius, angularPatternStep, "
      "angularPatternCount, orthogonalPatternStep, orthogonalPatternCount, basePatternFeature)",
      [&]() -> int32_t {
        if (!patternable(partData, basePatternFeature)) return PRO_TK_BAD_INPUTS;
        // Direction (1, 0) leaves the sketch's axes unturned, so only the origin moves: a centre
        // of (20, 0) lies 20 along the X axis of baseTransform. The choice of X has no effect on
        // the rotation axis, which is the line through the centre along the sketch normal.
        const matrix4 centerTransform = referenceTransform({1.0, 0.0}, center, baseTransform);

        ProFeature cSysFeature{};
        ProError error = tkCheckedCall(
            "error = CreateCoordSystemFeature(0, partData->handle, 0, centerTransform, &cSysFeature)", [&] {
              return CreateCoordSystemFeature(nullptr, partData->handle, nullptr, centerTransform,
                                              &cSysFeature);
            });
        if (error != PRO_TK_NO_ERROR) return error;
        ProCsys cSys = nullptr;
        error = tkCheckedCall("error = GetCoordSystemFromFeature(&cSysFeature, &cSys)",
                              [&] { return GetCoordSystemFromFeature(&cSysFeature, &cSys); });
        if (error != PRO_TK_NO_ERROR) return error;

        ProFeature yzPlaneFeature{};
        ProFeature xzPlaneFeature{};
        // The fourth argument picks the axis the plane is normal to: 0 for X gives the YZ plane, 1
        // for Y below gives the XZ plane. Both contain the Z axis.
        error = tkCheckedCall(
            "error = CreatePlaneOnCsys(0, partData->handle, cSys, 0, 0.0, &yzPlaneFeature)",
            [&] { return CreatePlaneOnCsys(nullptr, partData->handle, cSys, 0, 0.0, &yzPlaneFeature, 0); });
        if (error != PRO_TK_NO_ERROR) return error;
        error = tkCheckedCall(
            "error = CreatePlaneOnCsys(0, partData->handle, cSys, 1, 0.0, &xzPlaneFeature)",
            [&] { return CreatePlaneOnCsys(nullptr, partData->handle, cSys, 1, 0.0, &xzPlaneFeature, 0); });
        if (error != PRO_TK_NO_ERROR) return error;

        // Here the surfaces are needed before the reorder, to create the axis, and are not used
        // after it.
        ProSurface yzPlane = nullptr;
        ProSurface xzPlane = nullptr;
        error = tkCheckedCall("error = GetPlaneFromFeature(&yzPlaneFeature, &yzPlane)",
                              [&] { return GetPlaneFromFeature(&yzPlaneFeature, &yzPlane); });
        if (error != PRO_TK_NO_ERROR) return error;
        error = tkCheckedCall("error = GetPlaneFromFeature(&xzPlaneFeature, &xzPlane)",
                              [&] { return GetPlaneFromFeature(&xzPlaneFeature, &xzPlane); });
        if (error != PRO_TK_NO_ERROR) return error;

        // The Z axis of the centre's coordinate system, where the two planes meet.
        ProFeature rotationAxisFeature{};
        error = tkCheckedCall(
            "error = CreateAxisFromPlanes(partData->handle, yzPlane, xzPlane, &rotationAxisFeature)",
            [&] { return CreateAxisFromPlanes(partData->handle, yzPlane, xzPlane, &rotationAxisFeature); });
        if (error != PRO_TK_NO_ERROR) return error;

        // Again parents first: the coordinate system, the planes on it, then the axis that depends
        // on both planes.
        const int reorderIds[4] = {cSysFeature.id, yzPlaneFeature.id, xzPlaneFeature.id,
                                   rotationAxisFeature.id};
        error = placeReferencesAndGroup(partData, reorderIds, basePatternFeature);
        if (error != PRO_TK_NO_ERROR) return error;

        // Read after the reorder for the same reason as the planes of the linear pattern; the axis
        // is the one piece of geometry the pattern call takes.
        ProGeomitem rotationAxis{};
        error = tkCheckedCall("error = GetAxisFromFeature(&rotationAxisFeature, &rotationAxis)",
                              [&] { return GetAxisFromFeature(&rotationAxisFeature, &rotationAxis); });
        if (error != PRO_TK_NO_ERROR) return error;

        ProPattern pattern{};
        return tkCheckedCall(
            "error = ::CreateRotationalPattern(partData->handle, &basePatternFeature->feature.proFeature, "
            "&rotationAxis, angularPatternStep, angularPatternCount, orthogonalPatternStep, "
            "orthogonalPatternCount, &pattern)",
            [&] {
              // The :: reaches the free function past this method's own name. The angular step and
              // count go around the axis; the orthogonal pair is passed on unchanged, with no test
              // for a count of 0 or 1 here.
              return ::CreateRotationalPattern(partData->handle, &basePatternFeature->feature.proFeature,
                                               &rotationAxis, angularPatternStep, angularPatternCount,
                                               orthogonalPatternStep, orthogonalPatternCount, &pattern);
            });
      });
}

#endif
