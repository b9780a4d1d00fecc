// The protrusion builder: a body that adds material, extruded (with an optional draft on its side
// faces) or revolved (with its cosmetic threads) from its sketch, the sketch removed afterwards
// unless sketches are to stay. Also the steps the cut builder shares with it (BuildBody.h).
#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaObjValue.h"
#include "proe/BuildBody.h"
#include "proe/BuildSketch.h"
#include "proe/ProE3dAnnotations.h"
#include "proe/ProE3dBuilders.h"
#include "proe/tkDraft.h"
#include "proe/tkFeatures.h"
#include "proe/tkProtrusion.h"

namespace bodybuild {

// Works in two steps: the value and side come straight from the body's first parameter, then the
// expression is looked up from the part's side, starting at the reference list and matching back
// to the value's node. A missing link at any stage leaves the expression empty, and the caller
// still gets value and side.
extentS extentOf(const ProEPartDataC& partData, const m3dFeatGenC& body) {
  extentS extent;
  const metaObjDoubleNodeC value = body.getFirstParam();
  extent.value = value.getOrZero();
  extent.side = body.getParamAxisKind();
  // An invalid part gives a null tree here, which makes refs null as well, so the lookup below is
  // skipped rather than run on nothing.
  const metaTreePtrT expressions =
      partData.isValidObj() ? partData.findAttr(mzComStringC(m3dPartExprC::getClassKey())) : nullptr;
  const metaTreePtrT refs =
      expressions ? metaObjectC(expressions, false).findAttr(mzComStringC(m3dPartExprRefsC::getClassKey()))
                  : nullptr;
  // The match is by the value's own tree node, not by its number: two parameters that both hold 10
  // keep separate expressions. A body without a parameter node has nothing to match and is left
  // out.
  if (refs && value.getThis()) {
    const m3dPartExprRefC ref = m3dPartExprRefsC(refs, false).findRefByTarget(value.getThis());
    if (ref.isValidObj()) extent.expression = ref.getExpr();
  }
  return extent;
}

// Nothing is thrown or registered here; the caller must check the status before it uses made. The
// caller also picks the texts, so an extrusion's pair has to come with a null axis and a
// revolution's pair with a real one, or the text handed to tkCheckedCall would name a different
// call from the one run.
ProError createBody(const ProEPartDataC& partData, bool positive, const extentS& extent,
                    const ProFeature& sketch, const ProFeature* axis, const callTextsS& texts,
                    ProFeature* made) {
  ProMdl model = partData.handle;
  // The accuracy bounds are read only in this branch; with the flag at 0 they have no influence on
  // the body.
  if (partData.adjustAccuracyOnFailFlag() != 0) {
    const double minAccuracy = partData.accuracyUpperBound();
    const double maxAccuracy = partData.accuracyLowerBound();
    return tkCheckedCall(texts.tolerance, [&] {
      return axis ? CreateRevolveFeatureTolerance(nullptr, model, positive, extent.value, extent.side,
                                                  extent.expression, minAccuracy, maxAccuracy, &sketch, axis,
                                                  made)
                  : CreateExtrudeFeatureTolerance(nullptr, model, positive, extent.value, extent.side,
                                                  extent.expression, minAccuracy, maxAccuracy, &sketch, made);
    });
  }
  return tkCheckedCall(texts.plain, [&] {
    return axis ? CreateRevolveFeature(nullptr, model, positive, extent.value, extent.side, extent.expression,
                                       &sketch, axis, made)
                : CreateExtrudeFeature(nullptr, model, positive, extent.value, extent.side, extent.expression,
                                       &sketch, made);
  });
}

// Copies the row as it is, without normalising it. The record must be a sketch's, because its node
// is read as one.
void sketchNormal(const ProEBuiltFeatureC& sketch, ProVector normal) {
  const matrixC4x4<double> placement =
      m3dSketchC(sketch.feature.metaFeature.getThis(), false).getPlaneMatrix();
  // Row index 2 is the third row, counted from 0; an identity placement gives the normal (0, 0,
  // 1).
  for (int32_t k = 0; k < 3; ++k) normal[k] = placement.at(2, k);
}

ProEBuiltFeatureC* registerBody(ProEPartDataC& partData, metaTreePtrT node, const ProFeature& made,
                                const ProEBuiltFeatureC& sketch, blockListT<ProFeature>& resulting) {
  // The entry is stored under the body's node, so the children added next hang on the body and not
  // on the sketch's own record.
  ProEBuiltFeatureC* entry = partData.addBuiltFeature(node, made);
  entry->addChildFeaturesOf(sketch);
  tkAppend(resulting, made);
  return entry;
}

void registerDraft(ProEPartDataC& partData, metaTreePtrT node, const ProFeature& draft,
                   ProEBuiltFeatureC& extrusion, blockListT<ProFeature>& resulting) {
  const ProEBuiltFeatureC* entry = partData.addBuiltFeature(node, draft);
  // Runs after registerBody has given the extrusion its sketch children, which is what puts the
  // draft last. In resulting the order is likewise extrusion, then draft.
  extrusion.addChildFeaturesOf(*entry);
  tkAppend(resulting, draft);
}

void registerRevolution(metaReaderC& reader, ProEPartDataC& partData, const m3dFeatGenC& body,
                        const ProFeature& made, const ProEBuiltFeatureC& sketch, const ProFeature& axisHelper,
                        const ProFeature& axis, blockListT<ProFeature>& resulting) {
  ProEBuiltFeatureC* entry = partData.addBuiltFeature(body.getThis(), made);
  entry->addChildFeaturesOf(sketch);
  // The helper goes in before the axis, and both follow the sketch's features; keep this order,
  // since child lists are also read by position, as draftExtrusion does with a sketch's list.
  entry->addChildFeature(axisHelper);
  entry->addChildFeature(axis);
  const mzComStringC layerName = partData.tempAxisLayer();
  ProLayer layer{};
  if (!layerName.isEmpty() && GetModelLayer(partData.handle, layerName, &layer) == tkTrue)
    (void)MoveAxisFeatureToLayer(&made, &layer);
  // The threads are created once the revolution has its entry and children, and after the attempt
  // to move its axis to the layer.
  createFeatureThreads(reader, globalDataOf(reader), partData, body);
  tkAppend(resulting, made);
}

}  // namespace bodybuild

namespace {

using namespace bodybuild;

// Ends the build with the protrusion's text and the feature's name.
[[noreturn]] void stop(const char* text, const mzComStringC& name) {
  // The texts passed in end with "Feature Name: ", so the name is simply appended. The exception
  // leaves execute at once, and features already made are not removed here.
  throw build3dErrorC(mzComStringC(text) + name);
}

// The draft of the extrusion's side faces (a chamfer first, then a draft on the sketch plane),
// registered under the node and after the extrusion's entry.
void draftExtrusion(ProEPartDataC& partData, metaTreePtrT node, const mzComStringC& name, double draftAngle,
                    int32_t side, const ProEBuiltFeatureC& sketchRecord, ProEBuiltFeatureC& extrusion,
                    blockListT<ProFeature>& resulting) {
  // Side 1 keeps the sign and every other side flips it: a draft angle of 5 stays 5 for side 1 and
  // becomes -5 for side 0 or 2.
  const double angle = side == 1 ? draftAngle : -draftAngle;
  ProVector sketchHead{};
  sketchNormal(sketchRecord, sketchHead);
  // The sketch plane's feature: the third from last of the sketch's own features.
  const uint32_t count = sketchRecord.childFeatureIdList.count();
  // The count is unsigned, so with fewer than three children count - 3 would wrap to a huge index.
  // With 5 children the plane's feature is at index 2.
  if (count < 3) stop("ProtrusionBuilder: Draft Base Plane Feature Is Not Defined. Feature Name: ", name);
  const ProFeature headFeature = sketchRecord.childFeatureIdList[count - 3].proFeature;
  // A copy of the extrusion's feature is handed to the calls by pointer, so the registered record
  // itself is not exposed to them.
  ProFeature resultFeature = extrusion.feature.proFeature;
  ProFeature output{PRO_FEATURE, -1, nullptr};
  // A failed chamfer does not end the build; it only leads to the draft below. The build stops
  // when both have failed.
  if (tkCheckedCall(
          "error = CreateChamferFeature2(partData->handle, angle, sketchHead, &resultFeature, &output)", [&] {
            return CreateChamferFeature2(partData.handle, angle, sketchHead, &resultFeature, &output);
          }) != PRO_TK_NO_ERROR) {
    // The plane is needed by the fallback alone, so its surface is fetched only after the chamfer
    // has failed.
    const ProSurface plane = getFirstSurface(&headFeature);
    if (tkCheckedCall("error = CreateDraftFeature2(partData->handle, plane, angle, sketchHead, "
                      "&resultFeature, &output)",
                      [&] {
                        return CreateDraftFeature2(partData.handle, plane, angle, sketchHead, &resultFeature,
                                                   &output);
                      }) != PRO_TK_NO_ERROR)
      stop("ProtrusionBuilder: Couldn't Create Draft Feature. Feature Name: ", name);
  }
  // Reached with output filled by whichever of the two calls succeeded; both kinds are registered
  // the same way.
  registerDraft(partData, node, output, extrusion, resulting);
}

}  // namespace

ProE3dProtrusionBuilderC::ProE3dProtrusionBuilderC() : ProE3dBuilderC(mzComStringC("BASE")) {}

// Runs in a fixed order: sketch, its record, the body on it, registration, then removal of the
// sketch. Each step needs the one before, and a failure in any checked step throws through stop,
// so the later ones do not run. data must point to the part's ProEPartDataC, as it is cast without
// a check.
void ProE3dProtrusionBuilderC::execute(metaReaderC& reader, metaTreePtrT node, void* data) {
  tkTraceScope("execute(reader,node,data)", [&] {
    // The reader hands the body's first child; the body is its parent.
    const metaTreePtrT bodyNode = handedNode(node);
    ProEPartDataC& partData = *static_cast<ProEPartDataC*>(data);
    const m3dFeatBaseC base(bodyNode, false);
    const mzComStringC name = base.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
    // This name is the key under which the sketch's record is found, both after its creation and
    // again before its removal.
    const mzComStringC sketchName = base.getUsed();
    const int32_t forceSketchesStay = partData.forceSketchesStay();

    if (tkCheckedCall(
            "error = ProE3dSketchBuilderC::CreateSketchFeature(reader,base.getRefSketch(),data)", [&] {
              return ProE3dSketchBuilderC::CreateSketchFeature(reader, base.getRefSketch(), partData);
            }) != PRO_TK_NO_ERROR)
      stop("ProtrusionBuilder: Couldn't Create Sketch Feature. Feature Name: ", name);
    // A good status alone is not enough: the body needs the sketch's feature handle, which is
    // taken from this record.
    ProEBuiltFeatureC* feature = partData.findBuiltFeature(sketchName);
    if (!feature) stop("ProtrusionBuilder: Couldn't Create Sketch Feature. Feature Name: ", name);

    constexpr bool mode = true;
    blockListT<ProFeature> resulting;
    // The id -1 marks a feature not yet made; it is registered only after createBody has reported
    // success.
    ProFeature resultFeature{PRO_FEATURE, -1, nullptr};
    if (base.isExtrude()) {
      const m3dFeatBaseExtrudeC extrude(bodyNode, false);
      // The cast picks the extrusion branch of the body, so extentOf reads its parameter through
      // that base.
      const extentS extent = extentOf(partData, static_cast<const m3dFeatExtrudeC&>(extrude));
      const double draftAngle = extrude.m3dFeatExtrudeC::getExtrudeDraftAngle();
      if (createBody(
              partData, mode, extent, feature->feature.proFeature, nullptr,
              {"error = CreateExtrudeFeatureTolerance(0,partData->handle,mode,len,dir,lenExpr,minAccuracy, "
               "maxAccuracy, &feature->feature.proFeature,&resultFeature)",
               "error = CreateExtrudeFeature(0,partData->handle,mode,len,dir,lenExpr,&feature->feature."
               "proFeature,&resultFeature)"},
              &resultFeature) != PRO_TK_NO_ERROR)
        stop("ProtrusionBuilder: Couldn't Create Extrude Feature. Feature Name: ", name);
      ProEBuiltFeatureC* extrusion = registerBody(partData, bodyNode, resultFeature, *feature, resulting);
      // Only an angle of exactly 0 skips the draft; a negative one is built too, with its sign
      // handled in draftExtrusion.
      if (draftAngle != 0)
        draftExtrusion(partData, bodyNode, name, draftAngle, extent.side, *feature, *extrusion, resulting);
    } else {
      const m3dFeatBaseRotateC rotate(bodyNode, false);
      const extentS extent = extentOf(partData, static_cast<const m3dFeatRotateC&>(rotate));
      ProFeature featHlp{PRO_FEATURE, -1, nullptr};
      ProFeature featAxis{PRO_FEATURE, -1, nullptr};
      // The axis has to exist before the body, because createBody takes it as the line to revolve
      // about, and a non-null axis is also what selects the revolve calls.
      if (tkCheckedCall("error = ProE3dSketchBuilderC::CreateExternalCenterAxis(reader, base.getRefSketch(), "
                        "data, &featHlp, &featAxis)",
                        [&] {
                          return ProE3dSketchBuilderC::CreateExternalCenterAxis(
                              reader, base.getRefSketch(), partData, &featHlp, &featAxis);
                        }) != PRO_TK_NO_ERROR)
        stop("ProtrusionBuilder: Couldn't Create Center Axis Feature. Feature Name: ", name);
      if (createBody(partData, mode, extent, feature->feature.proFeature, &featAxis,
                     {"error = CreateRevolveFeatureTolerance(0,partData->handle,mode,angle,dir,angleExpr,"
                      "minAccuracy, maxAccuracy, &feature->feature.proFeature,&featAxis,&resultFeature)",
                      "error = CreateRevolveFeature(0,partData->handle,mode,angle,dir,angleExpr,&feature->"
                      "feature.proFeature,&featAxis,&resultFeature)"},
                     &resultFeature) != PRO_TK_NO_ERROR)
        stop("ProtrusionBuilder: Couldn't Create Revolve Feature. Feature Name: ", name);
      registerRevolution(reader, partData, base, resultFeature, *feature, featHlp, featAxis, resulting);
    }

    const ProEBuiltFeatureC* sketchFeature = partData.findBuiltFeature(sketchName);
    // With the flag not 0 the deletion is never called. Otherwise it comes last, since the body
    // and its registration both use the sketch's record, and resulting by then lists the features
    // built on the sketch. A failure here still ends the build with an error, although the body is
    // already made and registered.
    if (forceSketchesStay == 0 &&
        tkCheckedCall("error = ProE3dSketchBuilderC::TryDeleteSketch(partData->handle, "
                      "sketchFeature->feature.proFeature, resulting)",
                      [&] {
                        return ProE3dSketchBuilderC::TryDeleteSketch(
                            partData.handle, sketchFeature->feature.proFeature, resulting);
                      }) != PRO_TK_NO_ERROR)
      stop("ProtrusionBuilder: Couldn't Destroy Sketch. Feature Name: ", name);
  });
}
