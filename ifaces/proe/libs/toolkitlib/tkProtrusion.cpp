// Sketched extrusions and revolutions from fixed element-tree tables, and their forms that make
// the part's accuracy finer step by step until the feature is made and valid.
//
// Decided here: the expression arguments are accepted and unused (no relation is written); the
// tree, the sketch array, the selections and the axis reference an operation makes are freed on
// every path, on the failure paths without log entries.
#include "proe/tkProtrusion.h"

#include <iterator>

#include "proe/tkAxes.h"
#include "proe/tkCsys.h"
#include "proe/tkElemtreeRows.h"

namespace {

using namespace tkrows;

// Both operations create and redefine with the options 2 and 4.
ProFeatureCreateOptions creationOptions[] = {2, 4};

// Written into rows 387 and 1956 of both trees.
constexpr ProFeattype kSolidFeature = 917;
// This type and the next are the two that externalAxisReference accepts; the type also decides how
// the axis geometry is fetched.
constexpr ProFeattype kDatumAxisFeature = 926;
constexpr ProFeattype kCsysFeature = 979;
// The id of the element addExternalAxis adds; the logged call text there repeats the number as a
// literal, so both have to change together.
constexpr ProElemId kExternalAxisElement = 3279;
// The value of row 2023 when the positive flag is false; with true the row holds -1.
constexpr int kRemoveMaterial = 916;
// The tolerance forms stop after this many tightenings whatever the bound.
constexpr int kMaxAccuracyTightenings = 1000;

// What an operation holds, freed when it leaves; freeing through the logged calls clears a
// handle first.
struct heldS {
  // Null means not held, and the destructor tests each handle for it. Whoever frees one earlier
  // therefore has to leave null behind, or it would be freed twice.
  ProSelection modelAsSelection = nullptr;
  ProSelection sketchAsSelection = nullptr;
  ProSelection externalAxisAsSelection = nullptr;
  // No step of the revolution frees the reference, so on success too it lives until the destructor
  // runs.
  ProReference externalAxisAsReference = nullptr;
  // Serves twice in a revolution with an external axis: first for the tree built from the rows,
  // then for the tree read back from the created feature.
  ProElement featureTree = nullptr;
  // A toolkit array with one entry, which repeats the handle in sketchAsSelection. Freeing the
  // array does not free that selection.
  ProSelection* sketchArray = nullptr;
  // Mostly does its work on the early returns, since the normal course frees nearly everything in
  // logged steps. The statuses are dropped because a destructor has no result to give them to. The
  // struct is passed by reference throughout; a copy would free the same handles a second time.
  ~heldS() {
    if (sketchArray) (void)ProArrayFree(reinterpret_cast<ProArray*>(&sketchArray));
    if (featureTree) (void)ProElementFree(&featureTree);
    for (ProSelection* held : {&modelAsSelection, &sketchAsSelection, &externalAxisAsSelection})
      if (*held) (void)ProSelectionFree(held);
    if (externalAxisAsReference) (void)ProReferenceFree(externalAxisAsReference);
  }
};

// Steps 2 and 3 of both operations: the model's and the sketch's selections. The model selection's
// failing status, else 0 (the sketch selection's status is logged and not tested).
ProError selectModelAndSketch(ProMdl model, const ProFeature* sketchAsFeature, heldS& held) {
  ProModelitem modelAsModelitem{};
  // The tests of this form rely on PRO_TK_NO_ERROR being 0: a nonzero status enters the branch and
  // is returned.
  if (const ProError status = tkCheckedCall("error = ProMdlToModelitem(model, &modelAsModelitem)",
                                            [&] { return ProMdlToModelitem(model, &modelAsModelitem); }))
    return status;
  // The selection goes straight into held, so whichever later step fails, the caller's heldS frees
  // it.
  if (const ProError status = tkCheckedCall(
          "error = ProSelectionAlloc( 0, &modelAsModelitem, &modelAsSelection)",
          [&] { return ProSelectionAlloc(nullptr, &modelAsModelitem, &held.modelAsSelection); }))
    return status;
  (void)tkCheckedCall("error = ProFeatureSelectionGet(sketchAsFeature, &sketchAsSelection)",
                      [&] { return ProFeatureSelectionGet(sketchAsFeature, &held.sketchAsSelection); });
  return PRO_TK_NO_ERROR;
}

// The sketch array of the creation: one selection, the sketch's. 0, else -1.
ProError allocSketchArray(heldS& held) {
  if (tkCheckedCall("error = ProArrayAlloc(1, sizeof(ProSelection), 1, (ProArray*)&sketchArray)", [&] {
        // The first 1 is the starting size, so entry 0 exists at once and can be assigned without
        // an add call.
        return ProArrayAlloc(1, sizeof(ProSelection), 1, reinterpret_cast<ProArray*>(&held.sketchArray));
      }))
    return PRO_TK_GENERAL_ERROR;
  held.sketchArray[0] = held.sketchAsSelection;
  return PRO_TK_NO_ERROR;
}

// The array is freed as a logged step of its own so that a failing free can fail the operation,
// which the destructor could not do.
ProError freeSketchArray(heldS& held) {
  return tkCheckedCall("error = ProArrayFree((ProArray*)&sketchArray)",
                       [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&held.sketchArray)); });
}

// A logged free of one of the operation's selections; the handle is cleared either way.
ProError freeSelection(const char* callText, ProSelection& selection,
                       mzSourceLocation where = mzSourceLocation::current()) {
  // The where default is evaluated at the caller, so the log points to the step that asked for the
  // free and not to this helper.
  const ProError status = tkCheckedCall(
      callText, [&] { return ProSelectionFree(&selection); }, where);
  // Cleared after a failure as well, so the destructor does not try the same handle again.
  selection = nullptr;
  return status;
}

// The last step of both: an incomplete feature, or a failing query, is -1 with feature set.
ProError completeness(ProFeature* feature) {
  ProBoolean inComplete = PRO_B_FALSE;
  // The || keeps inComplete from being read when the query failed.
  if (tkCheckedCall("error = ProFeatureIsIncomplete(feature, &inComplete)",
                    [&] { return ProFeatureIsIncomplete(feature, &inComplete); }) ||
      inComplete == PRO_B_TRUE)
    return PRO_TK_GENERAL_ERROR;
  return PRO_TK_NO_ERROR;
}

// The revolution's external axis as a reference: a datum axis (926) by its axis, a coordinate
// system (979) by its geometry item. The failing call's status; -1 for another feature type.
ProError externalAxisReference(ProMdl model, const ProFeature* externalAxisAsFeature, heldS& held) {
  ProFeattype type = 0;
  // The type is asked for without logging; a failing query and an unsupported type both come back
  // as -1.
  if (ProFeatureTypeGet(externalAxisAsFeature, &type) != PRO_TK_NO_ERROR ||
      (type != kDatumAxisFeature && type != kCsysFeature))
    return PRO_TK_GENERAL_ERROR;
  // Either branch below fills this item, and the selection and reference steps after them are then
  // the same for both feature types.
  ProGeomitem externalAxisAsModelitem{};
  if (type == kDatumAxisFeature) {
    if (const ProError status = tkCheckedCall(
            "error = GetAxisFromFeature(externalAxisAsFeature, &externalAxisAsModelitem)",
            [&] { return GetAxisFromFeature(externalAxisAsFeature, &externalAxisAsModelitem); }))
      return status;
  } else {
    // A coordinate system takes two steps: its handle is found first, then turned into a geometry
    // item with the help of the model.
    ProCsys externalAxisCsys = nullptr;
    if (const ProError status = tkCheckedCall(
            "error = GetCoordSystemFromFeature(externalAxisAsFeature, &externalAxisCsys)",
            [&] { return GetCoordSystemFromFeature(externalAxisAsFeature, &externalAxisCsys); }))
      return status;
    if (const ProError status = tkCheckedCall(
            "error = ProCsysToGeomitem((ProSolid)model, externalAxisCsys, &externalAxisAsModelitem)",
            [&] { return ProCsysToGeomitem(model, externalAxisCsys, &externalAxisAsModelitem); }))
      return status;
  }
  if (const ProError status = tkCheckedCall(
          "error = ProSelectionAlloc(0, &externalAxisAsModelitem, &externalAxisAsSelection)", [&] {
            return ProSelectionAlloc(nullptr, &externalAxisAsModelitem, &held.externalAxisAsSelection);
          }))
    return status;
  // The selection has to exist before this call, as the reference is made from it. Both are kept
  // in held and survive until the redefinition has used them.
  return tkCheckedCall(
      "error = ProSelectionToReference(externalAxisAsSelection, &externalAxisAsReference)",
      [&] { return ProSelectionToReference(held.externalAxisAsSelection, &held.externalAxisAsReference); });
}

// Puts the external axis into the new feature's tree at 3279 under the root and redefines the
// feature. -1 when a step fails; a failing redefinition leaves the created feature as it was.
ProError addExternalAxis(ProFeature* feature, heldS& held) {
  // The tree built from the rows has done its work with the creation. It goes first because the
  // same member receives the next tree.
  if (tkCheckedCall("error = ProElementFree(&featureTree)",
                    [&] { return ProElementFree(&held.featureTree); }))
    return PRO_TK_GENERAL_ERROR;
  // Without this, a failure of the next call would leave the destructor with a tree that is
  // already freed.
  held.featureTree = nullptr;
  // The redefinition starts from the feature's own tree, so what the toolkit holds for the created
  // feature is kept and the axis is added to it.
  if (tkCheckedCall("error = ProFeatureElemtreeCreate(feature, &featureTree)",
                    [&] { return ProFeatureElemtreeCreate(feature, &held.featureTree); }))
    return PRO_TK_GENERAL_ERROR;
  // Not part of heldS: until it is added to the tree this method has to free it, and afterwards it
  // goes with the tree.
  ProElement externalAxisElement = nullptr;
  if (tkCheckedCall("error = ProElementAlloc(3279, &externalAxisElement)",
                    [&] { return ProElementAlloc(kExternalAxisElement, &externalAxisElement); }))
    return PRO_TK_GENERAL_ERROR;
  // The reference is set before the element enters the tree, and the || skips the adding if that
  // fails. In both cases the element is still outside the tree, hence the free by hand. The null
  // path in the second call means the root.
  if (tkCheckedCall(
          "error = ProElementReferenceSet (externalAxisElement, externalAxisAsReference)",
          [&] { return ProElementReferenceSet(externalAxisElement, held.externalAxisAsReference); }) ||
      tkCheckedCall("error = ProElemtreeElementAdd(featureTree, 0, externalAxisElement)",
                    [&] { return ProElemtreeElementAdd(held.featureTree, nullptr, externalAxisElement); })) {
    (void)ProElementFree(&externalAxisElement);
    return PRO_TK_GENERAL_ERROR;
  }
  // Kept because the redefinition gets the handle through a non-const pointer; on failure the
  // caller's handle is put back as the creation filled it.
  const ProFeature saved = *feature;
  ProErrorlist featureErrors{};
  if (tkCheckedCall("error = ProFeatureRedefine(0, feature, featureTree, creationOptions, "
                    "(sizeof(creationOptions)/(sizeof(creationOptions[0]))), &featureErrors)",
                    [&] {
                      return ProFeatureRedefine(nullptr, feature, held.featureTree, creationOptions,
                                                std::size(creationOptions), &featureErrors);
                    })) {
    *feature = saved;
    return PRO_TK_GENERAL_ERROR;
  }
  return PRO_TK_NO_ERROR;
}

// The loop of the tolerance forms around one attempt (the wrapped operation, logged unflushed).
template <class Attempt>
ProError withAccuracyRetries(ProMdl model, double maxAccuracy, ProFeature* feature, const char* callText,
                             Attempt&& attempt) {
  // An id of -1 means "no feature" throughout the loop and decides the result at the end. The
  // write needs a feature that is not null, which both callers test first.
  feature->id = -1;
  ProAccuracyType accuracyType = PRO_ACCURACY_RELATIVE;
  double accuracyValue = 0;
  // The type is read once and handed back unchanged with every new value; only the number gets
  // smaller.
  if (tkCheckedCall("error = ProSolidAccuracyGet((ProSolid)model, &accuracyType, &accuracyValue)",
                    [&] { return ProSolidAccuracyGet(model, &accuracyType, &accuracyValue); }))
    return PRO_TK_GENERAL_ERROR;
  // The factor shrinks too, so the steps grow: 0.999, then 0.98901, then 0.97912. Starting from
  // 0.0012 the accuracy becomes 0.0011988, 0.0011856 and 0.0011609. With a maxAccuracy of 0.00117
  // the loop then ends, after three attempts.
  double factor = 0.999;
  int tightenings = 0;
  // The first attempt runs before any tightening, so a feature that succeeds at the part's own
  // accuracy leaves that accuracy alone.
  do {
    const bool failed = tkLoggedCall(callText, attempt) != PRO_TK_NO_ERROR;
    // The status is asked for only when the attempt succeeded and left an id; this default is
    // never taken as proof of success without one.
    ProFeatStatus featureStatus = PRO_FEAT_ACTIVE;
    if (!failed && feature->id != -1 &&
        tkCheckedCall("error = ProFeatureStatusGet(feature, &featureStatus)",
                      [&] { return ProFeatureStatusGet(feature, &featureStatus); }))
      return PRO_TK_GENERAL_ERROR;
    // An attempt can fail and still leave a feature, for example an incomplete one or a revolution
    // whose axis could not be added. Such a feature, like one that is not active, is deleted
    // before the next try so that attempts do not pile up in the model.
    if (failed || (feature->id != -1 && featureStatus != PRO_FEAT_ACTIVE)) {
      // A failed attempt that made no feature leaves nothing to delete: no delete of id -1.
      if (feature->id != -1 &&
          tkCheckedCall("error = ProFeatureDelete((ProSolid)model, &feature->id, 1, 0, 0)",
                        [&] { return ProFeatureDelete(model, &feature->id, 1, nullptr, 0); }))
        return PRO_TK_GENERAL_ERROR;
      // The loop condition and the final result read this id, so that of a deleted feature must
      // not stay in it.
      feature->id = -1;
    } else if (feature->id != -1) {
      // Leaves before the tightening, so the accuracy stays the one the feature was made with.
      break;
    }
    // Tighten. The loop also ends once the value is no longer above 0 or after 1,000
    // tightenings, so that a bound of 0 or below ends it too.
    accuracyValue *= factor;
    // Changed after its use, so this applies from the next round on.
    factor *= 0.99;
    // Written as a negation so that a value that is not a number ends the loop as well.
    if (!(accuracyValue > 0)) break;
    // Set before the regeneration, so that the model is rebuilt with the new value ahead of the
    // next attempt. The model keeps the last value set, whether the loop succeeds or gives up.
    if (tkCheckedCall("error = ProSolidAccuracySet((ProSolid)model, accuracyType, accuracyValue)",
                      [&] { return ProSolidAccuracySet(model, accuracyType, accuracyValue); }))
      return PRO_TK_GENERAL_ERROR;
    (void)RegenerateModel(model, true);
  } while (feature->id == -1 && accuracyValue >= maxAccuracy && ++tightenings < kMaxAccuracyTightenings);
  // Each failed attempt has put the id back to -1, so the id alone tells whether a usable feature
  // is left.
  return feature->id != -1 ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
}

}  // namespace

namespace tkprotrusion {

// Selections, tree and sketch array are prepared first, then one call creates the feature, and the
// rest is logged freeing and the completeness check. Statuses of the preparing calls mostly pass
// through, while a failed creation gives -1. After the creation a failure can leave *feature
// filled, which is what the tolerance form relies on to delete it.
ProError CreateExtrudeFeature(ProSelection context, ProMdl model, bool positive, double length, int32_t side,
                              const mzComStringC& lengthExpression, const ProFeature* sketchAsFeature,
                              ProFeature* feature) {
  (void)context;
  (void)lengthExpression;
  // The body is a lambda so that each of its returns passes through this one call with its result.
  return tkTraceResult(
      "CreateExtrudeFeature(context, model, positive, length, side, lengthExpression, sketchAsFeature, "
      "feature)",
      [&]() -> ProError {
        // Tested before heldS exists, so there is nothing to free on this exit.
        if (!model || !sketchAsFeature || !feature) return PRO_TK_BAD_INPUTS;
        heldS held;
        if (const ProError status = selectModelAndSketch(model, sketchAsFeature, held)) return status;
        // For a length of 10, side 0 writes 436 = 1, 434 = 10, 430 = 4096 and 431 = 0. Side 1
        // differs only in 436 = -1. Side 2 writes 436 = 1, 430 = 128 and 431 = 10, so both depth
        // rows carry the full length rather than half of it.
        const ProUtilElemtreeRow tree[] = {
            none(0, 386),
            integer(1, 387, kSolidFeature),
            integer(1, 388, 1),
            integer(1, 1956, kSolidFeature),
            integer(1, 2023, positive ? -1 : kRemoveMaterial),
            integer(1, 3176, 0),
            integer(1, 436, side == 1 ? -1 : 1),
            none(1, 515),
            none(2, 429),
            integer(3, 433, 262144),
            real(3, 434, length),
            none(2, 428),
            integer(3, 430, side == 2 ? 128 : 4096),
            real(3, 431, side == 2 ? length : 0.0),
            none(1, 447),
        };
        if (const ProError status = tkCheckedCall(
                "error = ProUtilElemtreeCreate(tree, (sizeof(tree)/(sizeof(tree[0]))), 0, "
                "&featureTree)",
                [&] { return ProUtilElemtreeCreate(tree, std::size(tree), nullptr, &held.featureTree); }))
          return status;
        if (allocSketchArray(held)) return PRO_TK_GENERAL_ERROR;
        ProErrorlist featureErrors{};
        // A failed creation is logged without the flush line.
        if (tkLoggedCall(
                "error = ProFeatureSketchedCreate(modelAsSelection, featureTree, creationOptions, 2, "
                "sketchArray, feature, &featureErrors)",
                [&] {
                  return ProFeatureSketchedCreate(held.modelAsSelection, held.featureTree, creationOptions, 2,
                                                  held.sketchArray, feature, &featureErrors);
                }))
          return PRO_TK_GENERAL_ERROR;
        // The array and the tree were needed only for the creation and are freed before the
        // selections they were used with.
        if (freeSketchArray(held)) return PRO_TK_GENERAL_ERROR;
        if (const ProError status = tkCheckedCall("error = ProElementFree(&featureTree)",
                                                  [&] { return ProElementFree(&held.featureTree); }))
          return status;
        // Cleared by hand so that the destructor skips the tree freed just above.
        held.featureTree = nullptr;
        if (const ProError status =
                freeSelection("error = ProSelectionFree(&modelAsSelection)", held.modelAsSelection))
          return status;
        if (const ProError status =
                freeSelection("error = ProSelectionFree(&sketchAsSelection)", held.sketchAsSelection))
          return status;
        // Comes last, so an incomplete feature is reported with the tree, the array and the
        // selections already released.
        return completeness(feature);
      });
}

// Runs like the extrusion, with an external axis handled in two stages: it is turned into a
// reference before anything is created, so an unsuitable axis ends the call without a feature, and
// it is put into the tree only after the creation, by a redefinition.
ProError CreateRevolveFeature(ProSelection context, ProMdl model, bool positiv, double angle, int32_t side,
                              const mzComStringC& angleExpr, const ProFeature* sketchAsFeature,
                              const ProFeature* externalAxisAsFeature, ProFeature* feature) {
  (void)context;
  (void)angleExpr;
  return tkTraceResult(
      "CreateRevolveFeature(context, model, positiv, angle, side, angleExpr, sketchAsFeature, "
      "externalAxisAsFeature, feature)",
      [&]() -> ProError {
        if (!model || !sketchAsFeature || !feature) return PRO_TK_BAD_INPUTS;
        heldS held;
        if (const ProError status = selectModelAndSketch(model, sketchAsFeature, held)) return status;
        // A null axis is allowed; the reference and the redefinition are then skipped, and row
        // 3280 gets 1 instead of -1.
        if (externalAxisAsFeature)
          if (const ProError status = externalAxisReference(model, externalAxisAsFeature, held))
            return status;
        // For an angle of 30, side 0 writes 436 = -1, 440 = 4194304, 442 = 30 and 441 = 60. Side 1
        // differs only in 436 = 1. Side 2 writes 436 = 1, 440 = 536870912, 442 = 60 and 441 = 0.
        // Row 436 follows side differently from the extrusion, where side 0 gives 1 and side 1
        // gives -1, so the expressions cannot be swapped.
        const ProUtilElemtreeRow tree[] = {
            none(0, 386),
            integer(1, 387, kSolidFeature),
            integer(1, 388, 2),
            integer(1, 1956, kSolidFeature),
            integer(1, 2023, positiv ? -1 : kRemoveMaterial),
            integer(1, 3176, 0),
            integer(1, 436, side != 0 ? 1 : -1),
            none(1, 6),
            none(2, 438),
            integer(3, 440, side == 2 ? 536870912 : 4194304),
            real(3, 442, side == 2 ? 2 * angle : angle),
            none(2, 437),
            integer(3, 439, 262144),
            real(3, 441, side == 2 ? 0.0 : 2 * angle),
            integer(1, 3280, externalAxisAsFeature ? -1 : 1),
            none(1, 447),
        };
        if (const ProError status = tkCheckedCall(
                "error = ProUtilElemtreeCreate(tree, (sizeof(tree)/(sizeof(tree[0]))), 0, "
                "&featureTree)",
                [&] { return ProUtilElemtreeCreate(tree, std::size(tree), nullptr, &held.featureTree); }))
          return status;
        // From here on every failure is -1.
        if (allocSketchArray(held)) return PRO_TK_GENERAL_ERROR;
        ProErrorlist featureErrors{};
        if (tkLoggedCall("error = ProFeatureSketchedCreate(modelAsSelection, featureTree, creationOptions, "
                         "(sizeof(creationOptions)/(sizeof(creationOptions[0]))), sketchArray, feature, "
                         "&featureErrors)",
                         [&] {
                           return ProFeatureSketchedCreate(held.modelAsSelection, held.featureTree,
                                                           creationOptions, std::size(creationOptions),
                                                           held.sketchArray, feature, &featureErrors);
                         }))
          return PRO_TK_GENERAL_ERROR;
        if (freeSketchArray(held)) return PRO_TK_GENERAL_ERROR;
        // Has to run while the tree is still held, because it frees that tree and leaves the
        // feature's own one in its place. If it fails, the created feature stays in the model and
        // *feature still names it.
        if (externalAxisAsFeature && addExternalAxis(feature, held)) return PRO_TK_GENERAL_ERROR;
        // Frees the tree built from the rows, or the one read back from the feature if an external
        // axis was added.
        if (tkCheckedCall("error = ProElementFree(&featureTree)",
                          [&] { return ProElementFree(&held.featureTree); }))
          return PRO_TK_GENERAL_ERROR;
        held.featureTree = nullptr;
        // The first failing free ends the chain, and the selections not reached are left to the
        // destructor. The axis selection exists only if an axis feature was given, hence the extra
        // condition.
        if (freeSelection("error = ProSelectionFree(&modelAsSelection)", held.modelAsSelection) ||
            freeSelection("error = ProSelectionFree(&sketchAsSelection)", held.sketchAsSelection) ||
            (externalAxisAsFeature && freeSelection("error = ProSelectionFree(&externalAxisAsSelection)",
                                                    held.externalAxisAsSelection)))
          return PRO_TK_GENERAL_ERROR;
        return completeness(feature);
      });
}

// Repeats the extrusion with the same arguments while the model's accuracy changes between
// attempts. Despite its name, maxAccuracy is the lower bound: another attempt is made only while
// the tightened value is at least that large.
ProError CreateExtrudeFeatureTolerance(ProSelection context, ProMdl model, bool positiv, double len,
                                       int32_t side, const mzComStringC& lenExpr, double minAccuracy,
                                       double maxAccuracy, const ProFeature* sketch, ProFeature* feature) {
  (void)minAccuracy;
  return tkTraceResult(
      "CreateExtrudeFeatureTolerance(context, model, positiv, len, side, lenExpr, minAccuracy, maxAccuracy, "
      "sketch, feature)",
      [&]() -> ProError {
        // Tested here because the loop writes feature->id before the wrapped operation gets to
        // check its arguments. The answer is -1, not the PRO_TK_BAD_INPUTS of the plain form.
        if (!feature) return PRO_TK_GENERAL_ERROR;
        return withAccuracyRetries(
            model, maxAccuracy, feature,
            "error = CreateExtrudeFeature(context, model, positiv, len, side, lenExpr, sketch, feature)",
            [&] {
              return tkprotrusion::CreateExtrudeFeature(context, model, positiv, len, side, lenExpr, sketch,
                                                        feature);
            });
      });
}

// The revolution's counterpart, with the same loop and bound. The axis is passed to every attempt,
// so each one creates the feature and redefines it anew; if the redefinition fails, the loop
// deletes the half-finished feature before it tightens.
ProError CreateRevolveFeatureTolerance(ProSelection context, ProMdl model, bool positiv, double angle,
                                       int32_t side, const mzComStringC& angleExpr, double minAccuracy,
                                       double maxAccuracy, const ProFeature* sketch, const ProFeature* axis,
                                       ProFeature* feature) {
  (void)minAccuracy;
  return tkTraceResult(
      "CreateRevolveFeatureTolerance(context, model, positiv, angle, side, angleExpr, minAccuracy, "
      "maxAccuracy, sketch, axis, feature)",
      [&]() -> ProError {
        if (!feature) return PRO_TK_GENERAL_ERROR;
        return withAccuracyRetries(
            model, maxAccuracy, feature,
            "error = CreateRevolveFeature(context,model,positiv,angle,side,angleExpr,sketch,axis,feature)",
            [&] {
              return tkprotrusion::CreateRevolveFeature(context, model, positiv, angle, side, angleExpr,
                                                        sketch, axis, feature);
            });
      });
}

}  // namespace tkprotrusion
