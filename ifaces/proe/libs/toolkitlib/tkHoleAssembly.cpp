// The negative parts of a placed sub-assembly drilled as holes into the components of the root
// assembly they pass through (tkHole.h).
#include "proe/tkHole.h"

#if QUIL_WILDFIRE_VERSION >= 4

#include <algorithm>
#include <cmath>

#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "proe/tkAnalysis.h"
#include "proe/tkCsys.h"
#include "proe/tkFeatures.h"
#include "proe/tkPatterns.h"
#include "proe/tkReplaceSelection.h"
#include "proe/tkThread.h"

namespace {

using matrixT = matrixC4x4<double>;

// Copies element for element without transposing, so both kinds of matrix keep the layout used
// throughout here: the axes in rows 0 to 2 and the translation in row 3. Points are row vectors,
// and applyThen(A, B) applies A first.
matrixT fromProMatrix(const ProMatrix from) {
  matrixT to;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) to.at(r, c) = from[r][c];
  return to;
}

void toProMatrix(const matrixT& from, ProMatrix to) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) to[r][c] = from.at(r, c);
}

// Rows 0 to 2 made unit vectors each (a zero row stays).
matrixT rowsNormalised(matrixT matrix) {
  // Takes a uniform scale out of the axes and leaves the translation row alone: an axis (0, 25.4,
  // 0) becomes (0, 1, 0). The length test keeps a zero row from being divided by 0.
  for (int r = 0; r < 3; ++r) {
    const vectorC3d<double> row = matrix.getRow(r);
    const double length = row.length();
    if (length > 0) matrix.setRow(r, row.scaled(1 / length));
  }
  return matrix;
}

// The matrix with its translation row multiplied by the factor.
matrixT translationScaled(matrixT matrix, double factor) {
  // Used to change the length unit of a placement. The axes are directions without a unit and must
  // not take the factor, otherwise they would scale every point put through the matrix later.
  matrix.setTranslation(matrix.getTranslation().scaled(factor));
  return matrix;
}

// The transform of the component path (bottomUp: into the top), read from the toolkit.
matrixT pathTransform(const ProAsmcomppath& path, bool bottomUp) {
  ProMatrix matrix{};
  (void)ProAsmcomppathTrfGet(&path, bottomUp ? PRO_B_TRUE : PRO_B_FALSE, matrix);
  return fromProMatrix(matrix);
}

double volumeOf(ProMdl model) {
  // Set to zeros before the reading, because the status is dropped and the volume is returned in
  // any case. The volume is in the model's own units, so only two readings of the same model can
  // be compared.
  ProMassProperty property{};
  (void)ProSolidMassPropertyGet(model, nullptr, &property);
  return property.volume;
}

// A selection the operation made, freed on a way out that did not free it.
struct ownedSelectionS {
  ProSelection selection = nullptr;
  // Covers the early returns, including the one where only the first of two selections was
  // allocated. A selection already released must be set to nullptr, or it would be freed a second
  // time here.
  ~ownedSelectionS() {
    if (selection) ProSelectionFree(&selection);
  }
};

// The selections of the assembly context: the sub-assembly's first coordinate system through its
// path and the target component. false at the first failing call.
bool contextSelections(ProMdl pconAsm, const ProAsmcomppath& pConAsmPath, ProMdl targetModel,
                       ProAsmcomppath& targetPath, ownedSelectionS& pconRootCsysSelection,
                       ownedSelectionS& targetCompSelection) {
  ProCsys pconRootCsys = GetFirstCSysFromSolid(pconAsm);
  ProGeomitem pconRootCsysGeomitem{};
  ProModelitem targetModelAsModelitem{};
  // tkCheckedCall is true on failure, so each link of the chain is negated and && stops at the
  // first call that fails. The order counts: each geometry or model item must be filled before the
  // selection built from it is allocated. Whatever was allocated before a failure stays in the
  // caller's owners, which free it.
  return !tkCheckedCall("(ProCsysToGeomitem((ProSolid)pconAsm, pconRootCsys, &pconRootCsysGeomitem))",
                        [&] { return ProCsysToGeomitem(pconAsm, pconRootCsys, &pconRootCsysGeomitem); }) &&
         !tkCheckedCall("(ProSelectionAlloc(pConAsmPath, &pconRootCsysGeomitem, &pconRootCsysSelection))",
                        [&] {
                          return ProSelectionAlloc(&pConAsmPath, &pconRootCsysGeomitem,
                                                   &pconRootCsysSelection.selection);
                        }) &&
         !tkCheckedCall("(ProMdlToModelitem(targetModel, &targetModelAsModelitem))",
                        [&] { return ProMdlToModelitem(targetModel, &targetModelAsModelitem); }) &&
         !tkCheckedCall(
             "(ProSelectionAlloc(&targetPath, &targetModelAsModelitem, &targetCompSelection))", [&] {
               return ProSelectionAlloc(&targetPath, &targetModelAsModelitem, &targetCompSelection.selection);
             });
}

// The two releases of the assembly context's selections. false when one fails.
bool releaseContextSelections(ownedSelectionS& pconRootCsysSelection, ownedSelectionS& targetCompSelection) {
  // The selections are released explicitly rather than left to the destructors, so that a failing
  // release can stop the drilling. The pointer is cleared only after a successful call.
  if (tkCheckedCall("(ProSelectionFree(&targetCompSelection))",
                    [&] { return ProSelectionFree(&targetCompSelection.selection); }))
    return false;
  targetCompSelection.selection = nullptr;
  if (tkCheckedCall("(ProSelectionFree(&pconRootCsysSelection))",
                    [&] { return ProSelectionFree(&pconRootCsysSelection.selection); }))
    return false;
  pconRootCsysSelection.selection = nullptr;
  return true;
}

// A value counts as not 0 when it does not compare equal to 0.0 (so a NaN does).
bool notZero(double value) { return !(value == 0.0); }

// What one drilling reads of itself, lengths in root units.
struct drillingValuesS {
  // Angles are in degrees and independent of the unit. The lengths are in root units only because
  // the part's document was converted before the drilling was extracted from it; drillTarget
  // scales them on to the target's unit.
  double depth, diameter, countersinkAngle, countersinkDepth, counterboreDiameter, counterboreDepth,
      sinkAngle;

  explicit drillingValuesS(const m3dFeatDrillingC& drilling)
      : depth(drilling.getDepth()),
        diameter(drilling.getDiameter()),
        countersinkAngle(drilling.getCountersinkAngle()),
        countersinkDepth(drilling.getCountersinkDepth()),
        counterboreDiameter(drilling.getCounterboreDiameter()),
        counterboreDepth(drilling.getCounterboreDepth()),
        sinkAngle(drilling.getSinkAngle()) {}
  // The widest of the bore, the counterbore and the countersink's outer diameter (half the
  // countersink angle, in radians).
  double maxDiameter() const {
    // The constant is pi/360, which halves the angle and turns degrees into radians in one step.
    // With a bore of 10, a countersink 2 deep at 90 degrees and a counterbore of 12, the
    // countersink gives 10 + 2 * 2 * tan(45°) = 14, the widest. With a countersink depth of 0 that
    // term falls back to the bore's diameter.
    return std::max({diameter, counterboreDiameter,
                     diameter + 2 * countersinkDepth * std::tan(countersinkAngle * 0.008726646259971648)});
  }
};

// Everything one call shares with the work on one target.
struct drillingRunS {
  ProMdl rootModel;
  // A reference to the caller's path, so the run must not outlive the call that built it.
  const ProAsmcomppath& pConAsmPath;
  ProMdl pconAsm;
  bool createPatterns;
  bool useExternalReferences;
  // Millimetres per root unit. Divided by the target's own factor it gives the scale from root to
  // target lengths.
  double rootUnitFactor;
  matrixT P;  // from the sub-assembly into the root assembly, rows normalised
};

// The coordinate-system pattern of the reference coordinate system over the members of the
// placed component's pattern, the group of the other features and the hole's reference pattern.
// No status is looked at.
void patternWithoutExternalReferences(const drillingRunS& run, ProMdl targetModel,
                                      const ProAsmcomppath& targetPath, const ProFeature* features,
                                      int32_t nFeatures, const char16_t* drillingGroupName,
                                      const ProFeature& holeFeature) {
  // a leads from the sub-assembly into the root and b from the root into the target, so a then b
  // leads from the sub-assembly straight into the target.
  ProMatrix a{}, b{}, c{};
  (void)GetAsmcomppathMatrix(run.pConAsmPath, true, a);
  blockListT<matrixT> memberPositions;
  (void)GetAsmcomppathPatternMemberPositions(run.rootModel, run.pConAsmPath, memberPositions);
  (void)GetAsmcomppathMatrix(targetPath, false, b);
  const matrixT A = fromProMatrix(a), B = fromProMatrix(b);
  // The rows are normalised before N is inverted below, because a rigid inverse holds only for
  // axes of unit length.
  const matrixT N = rowsNormalised(matrixT::applyThen(A, B));
  (void)GetCsysFeatureMatrix(features[0], c);
  ProMatrix n{}, inverted{};
  toProMatrix(N, n);
  InvertRigidMatrix(n, inverted);
  // Where the reference coordinate system stands as seen from the sub-assembly: its place in the
  // target, taken back through N. This offset is the same for every member of the component's
  // pattern.
  const matrixT toPattern = matrixT::applyThen(fromProMatrix(c), fromProMatrix(inverted));
  blockListT<matrixT> positions;
  for (uint32_t i = 0; i < memberPositions.count(); ++i) {
    // Puts the fixed offset at each member's place in the target. With plain shifts along x and
    // the target at the root's origin: a coordinate system at 5 and a sub-assembly at 3 give an
    // offset of 2, so a member at 13 gets its coordinate system at 15. For the placed component's
    // own position the result is the existing coordinate system again.
    const matrixT h = rowsNormalised(matrixT::applyThen(memberPositions[i], B));
    tkAppend(positions, matrixT::applyThen(toPattern, h));
  }
  ProPattern csysPattern{};
  (void)CreateCoordinatePattern(targetModel, &features[0], positions, &csysPattern);
  // Starts at features + 1 because the coordinate system in features[0] leads its own pattern and
  // stays out of the group. The hole's reference pattern comes last, as it needs the coordinate
  // system's pattern to follow.
  ProGroup drillingGroup{};
  (void)CreateGroup(targetModel, features + 1, nFeatures - 1, drillingGroupName, &drillingGroup);
  ProPattern holePattern{};
  (void)CreateReferencePattern(targetModel, &holeFeature, &holePattern);
}

// Step 8.7 for one target: the references, the hole, its removal when it cuts nothing, the
// thread, the group and the patterns. false when a tested step failed.
bool drillTarget(const drillingRunS& run, const m3dPartC& part, const m3dFeatDrillingC& drilling,
                 const drillingValuesS& values, const matrixT& rayMatrix, const matrixT& position,
                 ProAsmcomppath targetPath) {
  ProMdl targetModel = nullptr;
  double targetUnitFactor = 1.0;
  if (tkCheckedCall("(ProAsmcomppathMdlGet(&targetPath, &targetModel))",
                    [&] { return ProAsmcomppathMdlGet(&targetPath, &targetModel); }) ||
      tkCheckedCall("(GetModelToMMUnitConversionFactor(targetModel, targetUnitFactor))",
                    [&] { return GetModelToMMUnitConversionFactor(targetModel, &targetUnitFactor); }))
    return false;
  // Both factors are millimetres per unit, so the quotient turns root lengths into target lengths:
  // a root in inches and a target in millimetres give 25.4 / 1, and a depth of 2 becomes 50.8.
  const double scale = run.rootUnitFactor / targetUnitFactor;
  // Must be read before any feature is added, since the comparison after the hole decides whether
  // the drilling cut this target at all.
  const double volumeBefore = volumeOf(targetModel);
  const matrixT T = pathTransform(targetPath, false);
  // From the sub-assembly through the root into the target. With unit rows M turns and shifts but
  // no longer converts lengths, which is why the matrices put through it have their translation
  // scaled to the target's unit first.
  const matrixT M = rowsNormalised(matrixT::applyThen(run.P, T));

  ProGeomitem refCsys{}, refXPlane{}, refYPlane{}, refZPlane{};
  if (run.useExternalReferences) {
    // Declared inside the branch so that each return from it frees what was allocated so far.
    ownedSelectionS pconRootCsysSelection, targetCompSelection;
    if (!contextSelections(run.pconAsm, run.pConAsmPath, targetModel, targetPath, pconRootCsysSelection,
                           targetCompSelection))
      return false;
    // M is not applied here: the offset is taken relative to the sub-assembly's own coordinate
    // system, and rayMatrix is already in the sub-assembly's coordinates. Only its lengths need
    // the target's unit.
    const matrixT adjustedOffsetMatrix = translationScaled(rayMatrix, scale);
    if (tkCheckedCall("(CreateDrillingReferences(&targetCompSelection, rootModel, &pconRootCsysSelection, "
                      "adjustedOffsetMatrix, &refCsys, &refXPlane, &refYPlane, &refZPlane))",
                      [&] {
                        return CreateDrillingReferences(
                            &targetCompSelection.selection, run.rootModel, &pconRootCsysSelection.selection,
                            adjustedOffsetMatrix, &refCsys, &refXPlane, &refYPlane, &refZPlane);
                      }) ||
        !releaseContextSelections(pconRootCsysSelection, targetCompSelection))
      return false;
  } else {
    const matrixT placeMatrix = matrixT::applyThen(translationScaled(rayMatrix, scale), M);
    if (tkCheckedCall("(CreateDrillingReferences(0, targetModel, 0, placeMatrix, &refCsys, &refXPlane, "
                      "&refYPlane, &refZPlane))",
                      [&] {
                        return CreateDrillingReferences(nullptr, targetModel, nullptr, placeMatrix, &refCsys,
                                                        &refXPlane, &refYPlane, &refZPlane);
                      }))
      return false;
  }

  const double adjDepth = values.depth * scale, adjDiameter = values.diameter * scale;
  const double adjCounterboreDepth = values.counterboreDepth * scale;
  const double adjCounterboreDiameter = values.counterboreDiameter * scale;
  const double adjCountersinkDepth = values.countersinkDepth * scale;
  const double adjCountersinkAngle = values.countersinkAngle, adjSinkAngle = values.sinkAngle;
  // The id -1 stands for a feature not made yet.
  ProFeature holeFeature{PRO_FEATURE, -1, targetModel};
  // One of the three values is enough for the blind form; a drilling with none of them is a plain
  // bore. In both calls the Z plane is the placement plane, and the X and Y planes meet in the
  // hole's axis. A failing hole is only logged: the volume then stays as it was, and the check
  // below takes the references away again.
  if (notZero(values.sinkAngle) || notZero(adjCountersinkDepth) || notZero(adjCounterboreDepth))
    (void)tkLoggedCall(
        "CreateBlindHoleFeature(targetModel, &refZPlane, &refXPlane, &refYPlane, adjDepth, adjDiameter, "
        "adjCounterboreDepth, adjCounterboreDiameter, adjCountersinkDepth, adjCountersinkAngle, "
        "adjSinkAngle, "
        "&holeFeature)",
        [&] {
          return CreateBlindHoleFeature(targetModel, &refZPlane, &refXPlane, &refYPlane, adjDepth,
                                        adjDiameter, adjCounterboreDepth, adjCounterboreDiameter,
                                        adjCountersinkDepth, adjCountersinkAngle, adjSinkAngle, &holeFeature);
        });
  else
    (void)tkLoggedCall(
        "CreateStraightHoleFeature(targetModel, &refZPlane, &refXPlane, &refYPlane, adjDepth, adjDiameter, "
        "&holeFeature)",
        [&] {
          return CreateStraightHoleFeature(targetModel, &refZPlane, &refXPlane, &refYPlane, adjDepth,
                                           adjDiameter, &holeFeature);
        });

  (void)ProSolidRegenerate(run.rootModel, 0);
  // Read only after the root assembly has been regenerated, so that the new hole is part of the
  // target's geometry when it is measured.
  const double volumeAfter = volumeOf(targetModel);
  // An absolute limit in the target's cubic unit. This is where targets the rays met beyond the
  // end of the bore drop out, since the ray search is not bounded by the depth.
  if (std::fabs(volumeBefore - volumeAfter) < 1e-8) {
    // The coordinate system goes with what depends on it: its planes and the hole.
    ShowInfoMessage(translateModuleText("Nicht schneidende Bohrung wird wieder entfernt."));
    ProFeature csysFeature{};
    (void)ProGeomitemFeatureGet(&refCsys, &csysFeature);
    const ProFeatureDeleteOptions deleteOptions[] = {5};
    (void)ProFeatureDelete(targetModel, &csysFeature.id, 1, deleteOptions, 1);
    // A bore that misses is no failure: true lets the caller go on with the next target, and no
    // thread, group or pattern is made for this one.
    return true;
  }

  // All three start with the id -1, and those that still have it when the features are collected
  // are left out of the group.
  ProFeature threadFeature{PRO_FEATURE, -1, targetModel}, tmpCsys = threadFeature, tmpPlane = threadFeature;
  const m3dAnnotationSetThreadC threads = drilling.buildThreadAnnotationSet();
  // The annotations come from the drilling in root units, so they take the same scale as the
  // hole's own lengths.
  if (threads.isValidObj()) (void)threads.scale(scale);
  if (threads.isValidObj() && metaops::firstChild(threads.getThis())) {
    const mzComStringC file =
        mDocumentCreationOptionsC::findSettingValue(part.getThis(), mzComStringC("threadUdfFile"));
    // Only the first thread of the set is made into a feature.
    const m3dAnnotationThreadC thread(metaops::firstChild(threads.getThis()), false);
    // The thread is placed by the negative part's position, not by the drilling's frame that
    // placed the hole. The rest follows the references: relative to the sub-assembly's coordinate
    // system with external references, else through M into the target.
    const matrixT scaledPosition = translationScaled(position, scale);
    if (run.useExternalReferences) {
      // A new pair of selections, as the pair made for the references has been released by now.
      ownedSelectionS pconRootCsysSelection, targetCompSelection;
      if (!contextSelections(run.pconAsm, run.pConAsmPath, targetModel, targetPath, pconRootCsysSelection,
                             targetCompSelection))
        return false;
      (void)createThreadFeature(&targetCompSelection.selection, run.rootModel,
                                &pconRootCsysSelection.selection, scaledPosition, file, thread,
                                &threadFeature, &tmpCsys, &tmpPlane);
      if (!releaseContextSelections(pconRootCsysSelection, targetCompSelection)) return false;
    } else {
      (void)createThreadFeature(nullptr, targetModel, nullptr, matrixT::applyThen(scaledPosition, M), file,
                                thread, &threadFeature, &tmpCsys, &tmpPlane);
    }
  }

  // Eight places are exactly enough: four references, the hole and up to three features of the
  // thread. The coordinate system must stay first, because patternWithoutExternalReferences
  // patterns features[0] and groups the rest.
  ProFeature features[8]{};
  if (tkCheckedCall("(ProGeomitemFeatureGet(&refCsys, &features[0]))",
                    [&] { return ProGeomitemFeatureGet(&refCsys, &features[0]); }) ||
      tkCheckedCall("(ProGeomitemFeatureGet(&refZPlane, &features[1]))",
                    [&] { return ProGeomitemFeatureGet(&refZPlane, &features[1]); }) ||
      tkCheckedCall("(ProGeomitemFeatureGet(&refXPlane, &features[2]))",
                    [&] { return ProGeomitemFeatureGet(&refXPlane, &features[2]); }) ||
      tkCheckedCall("(ProGeomitemFeatureGet(&refYPlane, &features[3]))",
                    [&] { return ProGeomitemFeatureGet(&refYPlane, &features[3]); }))
    return false;
  int32_t nFeatures = 4;
  features[nFeatures++] = holeFeature;
  for (const ProFeature* added : {&tmpCsys, &tmpPlane, &threadFeature})
    if (added->id != -1) features[nFeatures++] = *added;
  ProName drillingGroupName{};
  StringToProName(mzComStringC("Drilling"), drillingGroupName);

  // Without external references nothing ties the hole to the sub-assembly, so the member positions
  // are worked out and patterned explicitly. In the other cases the group takes all the features,
  // the coordinate system included.
  if (run.createPatterns && !run.useExternalReferences) {
    patternWithoutExternalReferences(run, targetModel, targetPath, features, nFeatures, drillingGroupName,
                                     holeFeature);
    return true;
  }
  ProGroup drillingGroup{};
  if (tkCheckedCall(
          "(CreateGroup((ProSolid)targetModel, features, nFeatures, drillingGroupName, &drillingGroup))",
          [&] { return CreateGroup(targetModel, features, nFeatures, drillingGroupName, &drillingGroup); }))
    return false;
  if (run.createPatterns) {
    ProPattern pattern{};
    // The references stand on the sub-assembly's coordinate system here, so a reference pattern of
    // the hole is enough and no positions are computed.
    if (tkCheckedCall("(CreateReferencePattern(targetModel, &holeFeature, &pattern))",
                      [&] { return CreateReferencePattern(targetModel, &holeFeature, &pattern); }))
      return false;
  }
  return true;
}

}  // namespace

ProError CreateAssemblyDrilling(ProMdl rootModel, const ProAsmcomppath& pConAsmPath,
                                const m3dAsmC& pconDocument, bool createPatterns,
                                bool useExternalReferences) {
  // 1. and 2. The placed sub-assembly and its negative parts.
  ProMdl pconAsm = nullptr;
  (void)ProAsmcomppathMdlGet(&pConAsmPath, &pconAsm);
  pageMemC<m3dPartC, 8> drillingParts;
  pageMemC<matrixT, 8> positions;
  (void)ReadNegativeParts(pconAsm, pconDocument, drillingParts, positions);
  // A sub-assembly without negative parts is a normal case and ends with success before any unit
  // is read or feature made.
  if (drillingParts.isEmpty()) return 0;

  // 3. and 4. Everything in root units.
  double rootUnitFactor = 1.0, pconUnitFactor = 1.0;
  if (tkCheckedCall("(GetModelToMMUnitConversionFactor(rootModel, rootUnitFactor))",
                    [&] { return GetModelToMMUnitConversionFactor(rootModel, &rootUnitFactor); }) ||
      tkCheckedCall("(GetModelToMMUnitConversionFactor(pconAsm, pconUnitFactor))",
                    [&] { return GetModelToMMUnitConversionFactor(pconAsm, &pconUnitFactor); }))
    return -1;
  // Part and position belong together by index; an entry without its partner is not used.
  const uint32_t count = std::min(drillingParts.count(), positions.count());
  for (uint32_t i = 0; i < count; ++i) {
    // Has to come before the drillings are extracted, so that their depths, diameters and start
    // points are read in root units.
    drillingParts[i].changeUnitBase(rootUnitFactor, true);
    // The positions come in the sub-assembly's unit. With a sub-assembly in inches and a root in
    // millimetres the factor is 25.4 / 1, and a shift of 2 becomes 50.8.
    positions[i] = translationScaled(positions[i], pconUnitFactor / rootUnitFactor);
  }

  // 5. One drilling per negative part.
  pageMemC<m3dFeatDrillingC, 8> drillingFeatures;
  for (uint32_t i = 0; i < count; ++i) {
    m3dFeatDrillingC* drilling = nullptr;
    // Adds an empty drilling and lets the extraction fill it in place. A part without a drilling
    // ends the call instead of being skipped, so drilling i always belongs to part i and position
    // i.
    if (drillingFeatures.add(m3dFeatDrillingC())) drilling = &drillingFeatures[drillingFeatures.count() - 1];
    if (!drilling ||
        tkCheckedCall("(ExtractDrillingFeatureFromPart(drillingParts[i], drillingFeatures.addDummy()))",
                      [&] { return ExtractDrillingFeatureFromPart(drillingParts[i], drilling); }))
      return -1;
  }

  // 6. The drillings in the sub-assembly's coordinates.
  pageMemC<matrixT, 8> rayMatrices;
  for (uint32_t i = 0; i < count; ++i) {
    const m3dFeatDrillingC& drilling = drillingFeatures[i];
    const vectorC3d<double> s = drilling.getStartPoint(), d = drilling.getDirection(),
                            o = drilling.getOrientation();
    // The drilling's frame in its part: x is the orientation, z the drilling direction and the
    // origin the start point. For d = (0, 0, 1) and o = (1, 0, 0), d x o gives y = (0, 1, 0), and
    // o x y gives (0, 0, 1) again. Taking z from the second cross product rather than from d keeps
    // it at right angles to o even when d is not.
    matrixT local = matrixT::identity();
    local.setRow(0, o);
    local.setRow(1, d.cross(o));
    local.setRow(2, o.cross(d.cross(o)));
    local.setRow(3, s);
    // The part's position takes the frame on into the sub-assembly's coordinates, with lengths in
    // root units.
    if (!rayMatrices.add(matrixT::applyThen(local, positions[i]))) return -1;
  }

  // 7. From the sub-assembly into the root assembly.
  drillingRunS run{rootModel,
                   pConAsmPath,
                   pconAsm,
                   createPatterns,
                   useExternalReferences,
                   rootUnitFactor,
                   rowsNormalised(pathTransform(pConAsmPath, true))};

  // 8. Every drilling through the components it meets outside the sub-assembly.
  for (uint32_t k = 0; k < count; ++k) {
    const drillingValuesS values(drillingFeatures[k]);
    const double maxDiameter = values.maxDiameter();
    // The frame in root coordinates, needed for the ray search only. drillTarget gets
    // rayMatrices[k] instead, because its M already contains P and would otherwise apply it twice.
    const matrixT rayMatrix = matrixT::applyThen(rayMatrices[k], run.P);
    const vectorC3d<double> t = rayMatrix.getTVec(), z = rayMatrix.getZVec(), x = rayMatrix.getXVec();
    const double origin[3] = {t.x, t.y, t.z};
    // Writable copies, made anew for each drilling, because the ray search normalises both vectors
    // in place.
    double direction[3] = {z.x, z.y, z.z}, side[3] = {x.x, x.y, x.z};
    pageMemC<ProAsmcomppath, 8> targetPaths;
    if (tkCheckedCall("(GetComponentsIntersectedByRay(rootModel, rayMatrix.getTVec(), rayMatrix.getZVec(), "
                      "rayMatrix.getXVec(), depth, maxDiameter, targetPaths))",
                      [&] {
                        return GetComponentsIntersectedByRay(rootModel, origin, direction, side, values.depth,
                                                             maxDiameter, targetPaths);
                      }) ||
        tkCheckedCall("(RemovePConAssemblyMembersFromTargets(pConAsmPath, targetPaths))",
                      [&] { return RemovePConAssemblyMembersFromTargets(pConAsmPath, targetPaths); }))
      return -1;
    // The sub-assembly's own members are out of the list by now. An empty list just moves on to
    // the next drilling, while a failing target ends the whole call and leaves the holes made
    // before it.
    for (uint32_t i = 0; i < targetPaths.count(); ++i)
      if (!drillTarget(run, drillingParts[k], drillingFeatures[k], values, rayMatrices[k], positions[k],
                       targetPaths[i]))
        return -1;
  }
  return 0;
}

#endif
