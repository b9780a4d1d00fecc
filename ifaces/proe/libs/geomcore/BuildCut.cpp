// The cut builder: a body that removes material, an extruded cut (with a draft, a chamfer or a
// negative chamfer by its draft angle and side) or a revolved cut, the sketch removed afterwards
// unless sketches are to stay.
#include <cmath>

#include "proe/BuildBody.h"
#include "proe/BuildSketch.h"
#include "proe/ProE3dAnnotations.h"
#include "proe/ProE3dBuilders.h"
#include "proe/tkDraft.h"
#include "proe/tkFeatures.h"

namespace {

using namespace bodybuild;

// Records the message as an error of the build and answers -1.
int32_t failed(metaReaderC& reader, const char* message) {
  (void)globalDataOf(reader).LogError(mzComStringC(message));
  // PRO_TK_NO_ERROR is 0, so this -1 fails the comparison in execute, which then throws. The
  // message logged here gives the precise cause, and the exception adds the feature name.
  return -1;
}

// Ends the whole build of the cut by an exception. The texts handed in end with "Feature Name: ",
// so the name completes the sentence.
[[noreturn]] void stop(const char* text, const mzComStringC& name) {
  throw build3dErrorC(mzComStringC(text) + name);
}

// The cut removes material.
constexpr bool negativeMode = false;

// The operations a cut's draft may be made by.
enum class draftOpE { draft, chamfer, negativeChamfer };

// One operation to try; turned: with the angle A - 180 instead of A.
struct draftStepS {
  draftOpE operation;
  bool turned;
};

// The one or two operations tried for the signed angle A and the side, in order (the second only
// when the first fails); answers their number.
int32_t draftSteps(double A, int32_t side, draftStepS steps[2]) {
  // Both bounds belong to the plain draft: A = 30 and A = -30 take this branch, whatever the side.
  // Everything below deals with steeper angles only.
  if (std::fabs(A) <= 30) {
    steps[0] = {draftOpE::draft, false};
    return 1;
  }
  // Steep negative angles: side 0 has only the negative chamfer, side 1 only the chamfer, and any
  // other side tries the chamfer first and then the negative one.
  if (A < -30) {
    if (side == 0) {
      steps[0] = {draftOpE::negativeChamfer, false};
      return 1;
    }
    steps[0] = {draftOpE::chamfer, false};
    steps[1] = {draftOpE::negativeChamfer, false};
    // For side 1 the second entry is filled but not counted, so the caller's loop does not reach
    // it. A = -40 gives one step with side 1 and two steps with side 2.
    return side == 1 ? 1 : 2;
  }
  // From here A is above 30. The caller negates the angle for side 1, so this case is a draft
  // angle below -30 as the cut states it.
  if (side == 1) {
    steps[0] = {draftOpE::negativeChamfer, false};
    return 1;
  }
  // 90 itself still counts as a chamfer angle. A = 45 on side 0 gives the chamfer, then the
  // negative chamfer should that fail.
  if (A <= 90) {
    steps[0] = {draftOpE::chamfer, false};
    steps[1] = {draftOpE::negativeChamfer, false};
    return 2;
  }
  // Above 90 the angle is brought back by half a turn: A = 120 is later passed on as 120 - 180 =
  // -60. There is no second operation to fall back on.
  steps[0] = {draftOpE::negativeChamfer, true};
  return 1;
}

}  // namespace

ProE3dCutProtrusionBuilderC::ProE3dCutProtrusionBuilderC() : ProE3dBuilderC(mzComStringC("CUT")) {}

// Builds the body first, registers it, and only then puts the draft on it, because the draft
// operations take the finished extrusion as their input. Answers 0 on success, also when there is
// no draft, and -1 once a step has failed and its message is logged.
int32_t ProE3dCutProtrusionBuilderC::CreateCutExtrude(metaReaderC& reader, ProEPartDataC* partData,
                                                      const m3dFeatCutC& cutFeatureIn,
                                                      ProEBuiltFeatureC* sketchFeature,
                                                      blockListT<ProFeature>& resulting) {
  return tkTraceResult(
      "CreateCutExtrude(reader, partData, cutFeatureIn, sketchFeature, resulting)", [&]() -> int32_t {
        const m3dFeatCutExtrudeC cut(cutFeatureIn.getThis(), false);
        const extentS extent = extentOf(*partData, static_cast<const m3dFeatExtrudeC&>(cut));
        ProFeature extrudeFeatureOut{PRO_FEATURE, -1, nullptr};
        // The null argument stands where the revolved cut passes its axis. The two texts are the
        // call descriptions for the body made with and without the accuracy limits; they have to
        // keep matching the calls they describe, not the code here.
        if (createBody(
                *partData, negativeMode, extent, sketchFeature->feature.proFeature, nullptr,
                {"error = CreateExtrudeFeatureTolerance(0, partData->handle, negativeMode, extrudeLength, "
                 "extrudeSide, extrudeExpr, minAccuracy, maxAccuracy, &sketchFeature->feature.proFeature, "
                 "&extrudeFeatureOut)",
                 "error = CreateExtrudeFeature(0, partData->handle, negativeMode, extrudeLength, "
                 "extrudeSide, "
                 "extrudeExpr, &sketchFeature->feature.proFeature, &extrudeFeatureOut)"},
                &extrudeFeatureOut) != PRO_TK_NO_ERROR)
          return failed(reader, "CutProtrusionBuilder: Unable To Create Cut-Extrude Feature");
        // Registered before the draft is considered, since registerDraft below needs this entry
        // and a cut without draft ends right after it.
        ProEBuiltFeatureC* extrusion =
            registerBody(*partData, cut.getThis(), extrudeFeatureOut, *sketchFeature, resulting);

        const double angle = cut.m3dFeatExtrudeC::getExtrudeDraftAngle();
        // An exact comparison: only a draft angle of precisely zero skips the draft, and a tiny
        // one still goes through the plain draft operation.
        if (angle == 0) return 0;
        // Side 1 turns the sign round, and this signed value rather than the stored angle drives
        // both the choice of operation and the calls. An angle of 40 on side 1 becomes A = -40 and
        // leads to the chamfer alone; on side 0 it stays 40 and leads to the chamfer, then the
        // negative chamfer.
        const double A = extent.side == 1 ? -angle : angle;
        ProVector draftDirection{};
        sketchNormal(*sketchFeature, draftDirection);
        const blockListT<ProEFeatureRefC>& children = sketchFeature->childFeatureIdList;
        // The base plane is found by its position from the end of the sketch's children, so with
        // fewer than three of them the index below would be negative.
        if (children.count() < 3)
          return failed(reader, "CutProtrusionBuilder: Draft Base Plane Feature Is Not Defined");
        ProFeature featPlane{PRO_FEATURE, -1, nullptr};
        if (tkCheckedCall("error = ProFeatureInit((ProSolid)partData->handle, "
                          "sketchFeature->childFeatureIdList[sketchFeature->childFeatureIdList.size()-3]."
                          "proFeature.id, &featPlane)",
                          [&] {
                            // Third child from the end: with five children this is index 2. The
                            // order in which the sketch's child features are registered therefore
                            // matters here, and adding another one at the end would shift the base
                            // plane.
                            return ProFeatureInit(partData->handle,
                                                  children[children.count() - 3].proFeature.id, &featPlane);
                          }) != PRO_TK_NO_ERROR)
          return failed(reader, "CutProtrusionBuilder: Draft Base Plane Feature Could Not Be Retrieved");
        // Used by the plain draft only; both chamfer kinds work without a base plane. It is still
        // fetched for every drafted cut, so a missing plane feature fails a chamfer too.
        const ProSurface draftBasePlane = getFirstSurface(&featPlane);

        ProMdl model = partData->handle;
        ProFeature draftFeatureOut{PRO_FEATURE, -1, nullptr};
        const double draftAngle = A;
        // Carries out one step and answers the toolkit's error. Each operation writes to the same
        // draftFeatureOut, so after the loop that variable holds the result of the attempt that
        // succeeded.
        const auto attempt = [&](const draftStepS& step) {
          switch (step.operation) {
            case draftOpE::draft:
              return tkCheckedCall(
                  "error = CreateDraftFeature2(partData->handle, draftBasePlane, draftAngle, "
                  "draftDirection, &extrudeFeatureOut, &draftFeatureOut)",
                  [&] {
                    return CreateDraftFeature2(model, draftBasePlane, draftAngle, draftDirection,
                                               &extrudeFeatureOut, &draftFeatureOut);
                  });
            case draftOpE::chamfer:
              return tkCheckedCall(
                  "error = CreateChamferFeature(partData->handle, draftAngle, draftDirection, "
                  "&extrudeFeatureOut, &draftFeatureOut)",
                  [&] {
                    return CreateChamferFeature(model, draftAngle, draftDirection, &extrudeFeatureOut,
                                                &draftFeatureOut);
                  });
            // Leaves the switch, because the negative chamfer has two forms, turned and not
            // turned, that are told apart below.
            case draftOpE::negativeChamfer:
              break;
          }
          if (step.turned)
            return tkCheckedCall(
                "error = CreateNegativeChamferFeature(partData->handle, draftAngle-180, "
                "draftDirection, &extrudeFeatureOut, &draftFeatureOut)",
                [&] {
                  return CreateNegativeChamferFeature(model, draftAngle - 180, draftDirection,
                                                      &extrudeFeatureOut, &draftFeatureOut);
                });
          return tkCheckedCall(
              "error = CreateNegativeChamferFeature(partData->handle, draftAngle, draftDirection, "
              "&extrudeFeatureOut, &draftFeatureOut)",
              [&] {
                return CreateNegativeChamferFeature(model, draftAngle, draftDirection, &extrudeFeatureOut,
                                                    &draftFeatureOut);
              });
        };
        draftStepS steps[2]{};
        const int32_t count = draftSteps(A, extent.side, steps);
        bool made = false;
        // The loop ends at the first success, so a later step never adds a second draft to the
        // same body. The cut fails only when every counted step has failed.
        for (int32_t k = 0; k < count && !made; ++k) made = attempt(steps[k]) == PRO_TK_NO_ERROR;
        if (!made) return failed(reader, "CutProtrusionBuilder: Unable To Create Draft Feature");

        // The draft is filed under the same cut node as the extrusion, with the extrusion's entry
        // passed along and the list of resulting features extended.
        registerDraft(*partData, cut.getThis(), draftFeatureOut, *extrusion, resulting);
        return 0;
      });
}

// The revolved counterpart of CreateCutExtrude, with the same answers of 0 and -1. It needs an
// axis before the body can be made, and it ends without any draft step.
int32_t ProE3dCutProtrusionBuilderC::CreateCutRevolve(metaReaderC& reader, ProEPartDataC* partData,
                                                      const m3dFeatCutC& cutFeatureIn,
                                                      ProEBuiltFeatureC* sketchFeature,
                                                      blockListT<ProFeature>& resulting) {
  return tkTraceResult(
      "CreateCutRevolve(reader, partData, cutFeatureIn, sketchFeature, resulting)", [&]() -> int32_t {
        const m3dFeatCutRotateC cut(cutFeatureIn.getThis(), false);
        const extentS extent = extentOf(*partData, static_cast<const m3dFeatRotateC&>(cut));
        // Two features come out of the axis step: the points the axis rests on and the axis
        // itself. The body takes only the axis, but both are handed to registerRevolution, so both
        // must outlive the call that makes them.
        ProFeature axisPointsFeature{PRO_FEATURE, -1, nullptr};
        ProFeature axisFeature{PRO_FEATURE, -1, nullptr};
        if (tkCheckedCall("error = ProE3dSketchBuilderC::CreateExternalCenterAxis(reader, "
                          "cutFeatureIn.getRefSketch(), partData, &axisPointsFeature, &axisFeature)",
                          [&] {
                            return ProE3dSketchBuilderC::CreateExternalCenterAxis(
                                reader, cutFeatureIn.getRefSketch(), *partData, &axisPointsFeature,
                                &axisFeature);
                          }) != PRO_TK_NO_ERROR)
          return failed(reader, "CutProtrusionBuilder: Unable To Create Center Axis");
        ProFeature resultFeature{PRO_FEATURE, -1, nullptr};
        if (createBody(
                *partData, negativeMode, extent, sketchFeature->feature.proFeature, &axisFeature,
                {"error = CreateRevolveFeatureTolerance(0, partData->handle, negativeMode, angle, side, "
                 "angleExpr, minAccuracy, maxAccuracy, &sketchFeature->feature.proFeature, &axisFeature, "
                 "&resultFeature)",
                 "error = CreateRevolveFeature(0, partData->handle, negativeMode, angle, side, angleExpr, "
                 "&sketchFeature->feature.proFeature, &axisFeature, &resultFeature)"},
                &resultFeature) != PRO_TK_NO_ERROR)
          return failed(reader, "CutProtrusionBuilder: Unable To Create Cut-Revolve Feature");
        registerRevolution(reader, *partData, cutFeatureIn, resultFeature, *sketchFeature, axisPointsFeature,
                           axisFeature, resulting);
        return 0;
      });
}

// Runs in a fixed order: create the sketch, look up its entry, build the body from it, then remove
// the sketch if allowed. A failure at any of these steps throws build3dErrorC, so the later ones
// do not run.
void ProE3dCutProtrusionBuilderC::execute(metaReaderC& reader, metaTreePtrT node, void* data) {
  tkTraceScope("execute(reader, node, data)", [&] {
    // The reader hands the cut's first child; the cut is its parent.
    const m3dFeatCutC cutFeatureIn(handedNode(node), false);
    ProEPartDataC* partData = static_cast<ProEPartDataC*>(data);
    const mzComStringC name = cutFeatureIn.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
    if (tkCheckedCall(
            "error = ProE3dSketchBuilderC::CreateSketchFeature(reader, cutFeatureIn.getRefSketch(), data)",
            [&] {
              return ProE3dSketchBuilderC::CreateSketchFeature(reader, cutFeatureIn.getRefSketch(),
                                                               *partData);
            }) != PRO_TK_NO_ERROR)
      stop("CutProtrusionBuilder: Couldn't Create Sketch Feature. Feature Name: ", name);
    const mzComStringC sketchName = cutFeatureIn.getUsed();
    // The sketch builder answers only a status, so its feature is fetched from the part data by
    // the name the cut uses. No entry under that name stops the build just like a failed creation,
    // since both body functions dereference this pointer.
    ProEBuiltFeatureC* sketchFeature = partData->findBuiltFeature(sketchName);
    if (!sketchFeature) stop("CutProtrusionBuilder: Couldn't Create Sketch Feature. Feature Name: ", name);

    // Collects the features built from the sketch. TryDeleteSketch receives the list afterwards,
    // so it has to be filled by the body step first.
    blockListT<ProFeature> resulting;
    // There are just two kinds here: whatever does not report itself as an extrusion is built as a
    // revolved cut.
    if (cutFeatureIn.isExtrude()) {
      if (tkCheckedCall("error = CreateCutExtrude(reader, partData, cutFeatureIn, sketchFeature, resulting)",
                        [&] {
                          return CreateCutExtrude(reader, partData, cutFeatureIn, sketchFeature, resulting);
                        }) != PRO_TK_NO_ERROR)
        stop("CutProtrusionBuilder: Couldn't Create Cut-Extrude Feature. Feature Name: ", name);
    } else if (tkCheckedCall(
                   "error = CreateCutRevolve(reader, partData, cutFeatureIn, sketchFeature, resulting)", [&] {
                     return CreateCutRevolve(reader, partData, cutFeatureIn, sketchFeature, resulting);
                   }) != PRO_TK_NO_ERROR) {
      stop("CutProtrusionBuilder: Couldn't Create Cut-Revolve Feature. Feature Name: ", name);
    }

    // Deletion comes last because the body is created from the sketch feature. A nonzero setting
    // skips the call altogether, and the sketch then stays in the model.
    if (partData->forceSketchesStay() == 0 &&
        tkCheckedCall("error = ProE3dSketchBuilderC::TryDeleteSketch(partData->handle, "
                      "sketchFeature->feature.proFeature, resulting)",
                      [&] {
                        return ProE3dSketchBuilderC::TryDeleteSketch(
                            partData->handle, sketchFeature->feature.proFeature, resulting);
                      }) != PRO_TK_NO_ERROR)
      stop("ProtrusionBuilder: Couldn't Destroy Sketch. Feature Name: ", name);
  });
}
