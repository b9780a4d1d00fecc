// Axis features: creation from element trees and the finders.

#include "proe/tkAxes.h"

#include <cmath>
#include <iterator>

#include "proe/tkAnalysis.h"
#include "proe/tkDistance.h"
#include "proe/tkElemtreeRows.h"
#include "proe/tkFeatures.h"

namespace {

using namespace tkrows;

// Serves as the feature type entry in the element trees below.
enum : int { axisFeatureType = 926 };
// The kinds of constraint written into the 2017 rows: the axis is normal to the reference or
// passes through it.
enum : int { constraintNormal = 0, constraintThrough = 1 };
// The sign pairs tried in order: (+, +), (+, -), (-, +), (-, -).
constexpr double signPairs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Reads three doubles, so a matrix row can be passed as well as a point.
tkPoint3d of(const double* p) { return {p[0], p[1], p[2]}; }

// The call texts in which the three operations of the two-constraint tree differ.
struct axisTextsS {
  // Only the logged wording depends on these; the toolkit calls made are the same whichever caller
  // supplies them.
  const char* selectionAlloc;
  const char* featureCreate;
  const char* elementFree;
};

// The model's selection, the first step of the two-constraint axis: the failing call's status.
ProError modelSelection(ProMdl model, const axisTextsS& texts, ProSelection& modelAsSelection,
                        mzSourceLocation where = mzSourceLocation::current()) {
  // On success the selection belongs to the caller, who hands it to finishTwoConstraintAxis for
  // the creation and the release. The location is passed on, so both calls are logged with the
  // same one.
  ProModelitem modelAsModelitem{};
  const ProError error = tkCheckedCall(
      "error = ProMdlToModelitem(model, &modelAsModelitem)",
      [&] { return ProMdlToModelitem(model, &modelAsModelitem); }, where);
  if (error != PRO_TK_NO_ERROR) return error;
  return tkCheckedCall(
      texts.selectionAlloc, [&] { return ProSelectionAlloc(nullptr, &modelAsModelitem, &modelAsSelection); },
      where);
}

// The rows, the creation and the releases of the tree and the model selection.
ProError finishTwoConstraintAxis(const axisTextsS& texts, ProSelection r1, int t1, ProSelection r2, int t2,
                                 ProFeature* out, ProSelection& modelAsSelection,
                                 mzSourceLocation where = mzSourceLocation::current()) {
  // The first number of a row is its depth, and a row belongs to the nearest row above it with a
  // smaller depth. So the order is part of the meaning: each of the two 2016 groups owns the 2017
  // row with its constraint kind and the 2018 row with its reference.
  ProUtilElemtreeRow tree[] = {
      none(0, 386),           integer(1, 387, axisFeatureType), none(1, 2015), none(2, 2016),
      integer(3, 2017, t1),   selection(3, 2018, r1),           none(2, 2016), integer(3, 2017, t2),
      selection(3, 2018, r2),
  };
  ProElement featureTree = nullptr;
  ProError error = tkCheckedCall(
      "error = ProUtilElemtreeCreate(tree, (sizeof(tree)/(sizeof(tree[0]))), 0, &featureTree)",
      [&] { return ProUtilElemtreeCreate(tree, static_cast<int>(std::size(tree)), nullptr, &featureTree); },
      where);
  if (error != PRO_TK_NO_ERROR) return error;
  ProErrorlist featureErrors{};
  // The tree and the model selection must both exist until this call is done, which is why they
  // are released only after it.
  error = tkCheckedCall(
      texts.featureCreate,
      [&] {
        return ProFeatureCreate(modelAsSelection, featureTree, datumCreationOptions,
                                static_cast<int>(std::size(datumCreationOptions)), out, &featureErrors);
      },
      where);
  if (error != PRO_TK_NO_ERROR) return error;
  // The feature already exists at this point. If one of the two releases fails, its status is
  // answered although the output holds the new feature.
  error = tkCheckedCall(
      texts.elementFree, [&] { return ProElementFree(&featureTree); }, where);
  if (error != PRO_TK_NO_ERROR) return error;
  return tkCheckedCall(
      "error = ProSelectionFree(&modelAsSelection)", [&] { return ProSelectionFree(&modelAsSelection); },
      where);
}

// A geometry item's selection without a path, made by the item's conversion and ProSelectionAlloc.
template <class ToGeomitem>
ProError referenceSelection(const char* toItemText, ToGeomitem&& toItem, const char* allocText,
                            ProGeomitem& item, ProSelection& selection,
                            mzSourceLocation where = mzSourceLocation::current()) {
  // The callable has to fill the same item that is passed beside it, because the selection is made
  // from that item in the next step.
  ProError error = tkCheckedCall(toItemText, std::forward<ToGeomitem>(toItem), where);
  if (error != PRO_TK_NO_ERROR) return error;
  // The null path makes this a selection in the model itself. A reference inside an assembly
  // component needs its path, as CreateAxisOnPlane shows for its edges.
  return tkCheckedCall(
      allocText, [&] { return ProSelectionAlloc(nullptr, &item, &selection); }, where);
}

// Copies the first item and ends the visit with PRO_TK_USER_ABORT, so the visit's own status is no
// sign of failure. GetAxisFromFeature therefore looks at the copied id.
ProError GetAxisFromFeatureActionCallback(ProGeomitem* item, ProError, ProAppData data) {
  *static_cast<ProGeomitem*>(data) = *item;
  return PRO_TK_USER_ABORT;
}

// Unlike the callback above, it lets the visit go on and appends a copy of each item. The data
// must be a blockListT<ProGeomitem>.
ProError GetAllAxesFromFeatureActionCallback(ProGeomitem* item, ProError, ProAppData data) {
  tkAppend(*static_cast<blockListT<ProGeomitem>*>(data), *item);
  return PRO_TK_NO_ERROR;
}

// The call texts of an axis through two geometry items of the model: their conversions, their
// selections and the selections' releases.
struct itemTextsS {
  // Index 0 belongs to the first item and index 1 to the second, matching the loops of
  // axisThroughItems.
  const char* toGeomitem[2];
  const char* selectionAlloc[2];
  const char* selectionFree[2];
};

// The two-constraint axis through (type 1) two geometry items that the operation selects itself and
// releases after the creation: the failing call's status.
ProError axisThroughItems(ProMdl model, const axisTextsS& texts, const itemTextsS& itemTexts,
                          ProError (*toGeomitem)(ProSolid, ProSurface, ProGeomitem*), ProSurface item1,
                          ProSurface item2, ProFeature* out,
                          mzSourceLocation where = mzSourceLocation::current()) {
  // The function pointer is declared for ProSurface but also receives ProPointToGeomitem. That
  // compiles only because ProPoint and ProSurface are the same handle type here, so the compiler
  // does not notice a point passed where a plane is meant; the caller has to pair the conversion
  // with the right items.
  ProSelection modelAsSelection = nullptr;
  ProError error = modelSelection(model, texts, modelAsSelection, where);
  if (error != PRO_TK_NO_ERROR) return error;
  const ProSurface items[2] = {item1, item2};
  ProGeomitem asGeomitem[2]{};
  ProSelection asSelection[2]{};
  // Converts and selects the first item completely before the second, so a failure is reported for
  // the earliest item that causes it.
  for (int k = 0; k < 2; ++k) {
    error = referenceSelection(
        itemTexts.toGeomitem[k], [&] { return toGeomitem(model, items[k], &asGeomitem[k]); },
        itemTexts.selectionAlloc[k], asGeomitem[k], asSelection[k], where);
    if (error != PRO_TK_NO_ERROR) return error;
  }
  error = finishTwoConstraintAxis(texts, asSelection[0], constraintThrough, asSelection[1], constraintThrough,
                                  out, modelAsSelection, where);
  // The tree refers to these selections, so they are released after the creation. The loop stops
  // at the first release that fails and answers its status.
  for (int k = 0; k < 2 && error == PRO_TK_NO_ERROR; ++k)
    error = tkCheckedCall(
        itemTexts.selectionFree[k], [&] { return ProSelectionFree(&asSelection[k]); }, where);
  return error;
}

}  // namespace

// Uses points that exist in the model already and ties the axis to them by two "through"
// constraints. The handles are tested before the first toolkit call, so a null one changes nothing
// in the model.
ProError CreateAxisThroughPoints(ProMdl model, ProPoint point1, ProPoint point2, ProFeature* outAxisFeature) {
  return tkTraceScope("CreateAxisThroughPoints(model, point1, point2, outAxisFeature)", [&]() -> ProError {
    if (!model || !point1 || !point2 || !outAxisFeature) return PRO_TK_BAD_INPUTS;
    static constexpr axisTextsS texts{
        "error = ProSelectionAlloc(0, &modelAsModelitem, &modelAsSelection)",
        "error = ProFeatureCreate(modelAsSelection, featureTree, creationOptions, "
        "(sizeof(creationOptions)/(sizeof(creationOptions[0]))), outAxisFeature, &featureErrors)",
        "error = ProElementFree (&featureTree)"};
    static constexpr itemTextsS itemTexts{
        {"error = ProPointToGeomitem((ProSolid)model, point1, &point1AsGeomitem)",
         "error = ProPointToGeomitem((ProSolid)model, point2, &point2AsGeomitem)"},
        {"error = ProSelectionAlloc(0, &point1AsGeomitem, &point1AsSelection)",
         "error = ProSelectionAlloc(0, &point2AsGeomitem, &point2AsSelection)"},
        {"error = ProSelectionFree(&point1AsSelection)", "error = ProSelectionFree(&point2AsSelection)"}};
    return axisThroughItems(model, texts, itemTexts, ProPointToGeomitem, point1, point2, outAxisFeature);
  });
}

// Works in two stages: it creates one feature with two datum points at the given positions, then
// runs the overload above on these points. The axis depends on the points feature, which is why
// the caller gets both.
ProError CreateAxisThroughPoints(ProMdl model, ProCsys csys, const vectorC3d<double>& point1,
                                 const vectorC3d<double>& point2, ProFeature* outAxisPointsFeature,
                                 ProFeature* outAxisFeature) {
  return tkTraceScope(
      "CreateAxisThroughPoints(model, csys, point1, point2, outAxisPointsFeature, outAxisFeature)",
      [&]() -> ProError {
        // The coordinate system is left out of the test, because null is a permitted value that
        // the overload below passes.
        if (!model || !outAxisPointsFeature || !outAxisFeature) return PRO_TK_BAD_INPUTS;
        blockListT<vectorC3d<double>> positions;
        // The order is kept through to the axis creation: point1 is the first position and point2
        // the second.
        tkAppend(positions, point1);
        tkAppend(positions, point2);
        const ProError error =
            tkCheckedCall("error = createDatumPoints(model, csys, positions, outAxisPointsFeature)",
                          [&] { return createDatumPoints(model, csys, positions, outAxisPointsFeature); });
        if (error != PRO_TK_NO_ERROR) return error;
        blockListT<ProPoint> points;
        // Exactly two points are required, as the next line reads entries 0 and 1. If the answer
        // differs, or the axis fails afterwards, the points feature stays in the model and
        // outAxisPointsFeature still names it.
        if (GetFeaturePoints(outAxisPointsFeature, points) != 2) return PRO_TK_GENERAL_ERROR;
        return CreateAxisThroughPoints(model, points[0], points[1], outAxisFeature);
      });
}

// The same creation without a coordinate system for the positions. The arguments are tested in the
// overload it calls.
ProError CreateAxisThroughPoints(ProMdl model, const vectorC3d<double>& point1,
                                 const vectorC3d<double>& point2, ProFeature* outAxisPointsFeature,
                                 ProFeature* outAxisFeature) {
  return tkCheckedCall(
      "error = CreateAxisThroughPoints(model, 0, point1, point2, outAxisPointsFeature, outAxisFeature)", [&] {
        return CreateAxisThroughPoints(model, nullptr, point1, point2, outAxisPointsFeature, outAxisFeature);
      });
}

// An axis through both planes is their line of intersection, so the planes must not be parallel.
// The work is that of axisThroughItems, with the surface conversion in place of the point
// conversion.
ProError CreateAxisFromPlanes(ProMdl model, ProSurface plane1, ProSurface plane2, ProFeature* outResult) {
  return tkTraceScope("CreateAxisFromPlanes(model, plane1, plane2, outResult)", [&]() -> ProError {
    if (!model || !plane1 || !plane2 || !outResult) return PRO_TK_BAD_INPUTS;
    static constexpr axisTextsS texts{
        "error = ProSelectionAlloc (0, &modelAsModelitem, &modelAsSelection)",
        "error = ProFeatureCreate(modelAsSelection, featureTree, creationOptions, "
        "(sizeof(creationOptions)/(sizeof(creationOptions[0]))), outResult, &featureErrors)",
        "error = ProElementFree(&featureTree)"};
    static constexpr itemTextsS itemTexts{
        {"error = ProSurfaceToGeomitem((ProSolid)model, plane1, &plane1AsGeomitem)",
         "error = ProSurfaceToGeomitem((ProSolid)model, plane2, &plane2AsGeomitem)"},
        {"error = ProSelectionAlloc(0, &plane1AsGeomitem, &plane1AsSelection)",
         "error = ProSelectionAlloc(0, &plane2AsGeomitem, &plane2AsSelection)"},
        {"error = ProSelectionFree(&plane1AsSelection)", "error = ProSelectionFree(&plane2AsSelection)"}};
    return axisThroughItems(model, texts, itemTexts, ProSurfaceToGeomitem, plane1, plane2, outResult);
  });
}

// Creates the axis that passes through the point and is normal to the plane. Both references come
// as finished selections, so they may carry a component path; they stay with the caller, and only
// the model's own selection is released here.
ProError CreateAxisFromSurfacePoint(ProMdl model, ProSelection plane1, ProSelection point,
                                    ProFeature* outResult) {
  return tkTraceScope("CreateAxisFromSurfacePoint(model, plane1, point, outResult)", [&]() -> ProError {
    if (!model || !plane1 || !point || !outResult) return PRO_TK_BAD_INPUTS;
    static constexpr axisTextsS texts{
        "error = ProSelectionAlloc (0, &modelAsModelitem, &modelAsSelection)",
        "error = ProFeatureCreate (modelAsSelection, featureTree, creationOptions, "
        "(sizeof(creationOptions)/(sizeof(creationOptions[0]))), outResult, &featureErrors)",
        "error = ProElementFree (&featureTree)"};
    ProSelection modelAsSelection = nullptr;
    const ProError error = modelSelection(model, texts, modelAsSelection);
    if (error != PRO_TK_NO_ERROR) return error;
    // The point goes in as the first constraint and the plane as the second, the reverse of the
    // parameter order. Each reference has to stay next to its own constraint kind.
    return finishTwoConstraintAxis(texts, point, constraintThrough, plane1, constraintNormal, outResult,
                                   modelAsSelection);
  });
}

// Wraps the two handles in selections without a path and leaves the creation to the overload
// above, so both must belong to the model itself.
ProError CreateAxisFromSurfacePoint(ProMdl model, ProSurface plane1, ProPoint point, ProFeature* outResult) {
  return tkTraceScope("CreateAxisFromSurfacePoint(model, plane1, point, outResult)", [&]() -> ProError {
    if (!model || !plane1 || !point || !outResult) return PRO_TK_BAD_INPUTS;
    ProGeomitem pointAsGeomitem{}, plane1AsGeomitem{};
    ProSelection pointAsSelection = nullptr, plane1AsSelection = nullptr;
    ProError error = referenceSelection(
        "error = ProPointToGeomitem((ProSolid)model, point, &pointAsGeomitem)",
        [&] { return ProPointToGeomitem(model, point, &pointAsGeomitem); },
        "error = ProSelectionAlloc(0, &pointAsGeomitem, &pointAsSelection)", pointAsGeomitem,
        pointAsSelection);
    if (error != PRO_TK_NO_ERROR) return error;
    error = referenceSelection(
        "error = ProSurfaceToGeomitem((ProSolid)model, plane1, &plane1AsGeomitem)",
        [&] { return ProSurfaceToGeomitem(model, plane1, &plane1AsGeomitem); },
        "error = ProSelectionAlloc(0, &plane1AsGeomitem, &plane1AsSelection)", plane1AsGeomitem,
        plane1AsSelection);
    if (error != PRO_TK_NO_ERROR) return error;
    // The overload takes the plane before the point; both arguments have the same selection type,
    // so an exchange would still compile.
    error = tkCheckedCall(
        "error = CreateAxisFromSurfacePoint(model, plane1AsSelection, pointAsSelection, outResult)",
        [&] { return CreateAxisFromSurfacePoint(model, plane1AsSelection, pointAsSelection, outResult); });
    // The selections are released whether or not the axis was made. The status of the releases is
    // dropped, so the caller sees the result of the creation.
    ProSelectionFree(&pointAsSelection);
    ProSelectionFree(&plane1AsSelection);
    return error;
  });
}

// Creates an axis normal to the selected plane at the point that was clicked. The axis is
// dimensioned from two non-parallel edges of the plane; since the distances carry no side, the
// possible signs are tried until the axis runs through the clicked point. Failing calls are mostly
// answered as PRO_TK_GENERAL_ERROR, but a failing tree or feature creation passes its own status
// on.
ProError CreateAxisOnPlane(ProMdl ownerOfAxis, ProSelection planeAsSelection, int32_t axisDir,
                           ProFeature* pOutAxis) {
  return tkTraceResult(
      "CreateAxisOnPlane(ownerOfAxis, planeAsSelection, axisDir, pOutAxis)", [&]() -> ProError {
        const auto failed = [](ProError status) { return status != PRO_TK_NO_ERROR; };
        // The new feature goes into ownerOfAxis, while the plane may lie in a component of it. The
        // code therefore keeps two models apart: the owner and planeOwningModel.
        ProModelitem ownerAsModelitem{};
        ProSelection ownerAsSelection = nullptr;
        if (failed(tkCheckedCall("(ProMdlToModelitem(ownerOfAxis, &ownerAsModelitem))",
                                 [&] { return ProMdlToModelitem(ownerOfAxis, &ownerAsModelitem); })) ||
            failed(tkCheckedCall("(ProSelectionAlloc(0, &ownerAsModelitem, &ownerAsSelection))", [&] {
              return ProSelectionAlloc(nullptr, &ownerAsModelitem, &ownerAsSelection);
            })))
          return PRO_TK_GENERAL_ERROR;
        ProAsmcomppath planePath{};
        ProMatrix proPlaneModelToRootMatrix{};
        ProPoint3d proClickedPoint{};
        // With PRO_B_TRUE the transformation leads from the component at the end of the path up to
        // its root.
        if (failed(tkCheckedCall("(ProSelectionAsmcomppathGet(planeAsSelection, &planePath))",
                                 [&] { return ProSelectionAsmcomppathGet(planeAsSelection, &planePath); })) ||
            failed(tkCheckedCall(
                "(ProAsmcomppathTrfGet(&planePath, PRO_B_TRUE, proPlaneModelToRootMatrix))",
                [&] { return ProAsmcomppathTrfGet(&planePath, PRO_B_TRUE, proPlaneModelToRootMatrix); })) ||
            failed(tkCheckedCall("(ProSelectionPoint3dGet(planeAsSelection, proClickedPoint))",
                                 [&] { return ProSelectionPoint3dGet(planeAsSelection, proClickedPoint); })))
          return PRO_TK_GENERAL_ERROR;
        // The clicked point is needed twice: here in the coordinates of the plane's model, where
        // the edges are measured, and below in root coordinates, where the new axis is checked.
        const tkPoint3d clicked = of(proClickedPoint);
        tkPoint3d root = of(proPlaneModelToRootMatrix[3]);
        // Adds the matrix rows weighted by the coordinates to the translation in row 3. With unit
        // rows, row 3 = (100, 0, 0) and a click at (5, 2, 0), the root point is (105, 2, 0).
        for (int k = 0; k < 3; ++k) root = root + of(proPlaneModelToRootMatrix[k]) * proClickedPoint[k];
        ProGeomitem planeAsGeomitem{};
        ProSurface plane = nullptr;
        ProMdl planeOwningModel = nullptr;
        // The item of the selection yields both the surface handle and the model that owns it;
        // that model is needed to convert the edges.
        if (failed(tkCheckedCall(
                "(ProSelectionModelitemGet(planeAsSelection, &planeAsGeomitem))",
                [&] { return ProSelectionModelitemGet(planeAsSelection, &planeAsGeomitem); })) ||
            failed(tkCheckedCall("(ProGeomitemToSurface(&planeAsGeomitem, &plane))",
                                 [&] { return ProGeomitemToSurface(&planeAsGeomitem, &plane); })) ||
            failed(tkCheckedCall("(ProModelitemMdlGet(&planeAsGeomitem, &planeOwningModel))",
                                 [&] { return ProModelitemMdlGet(&planeAsGeomitem, &planeOwningModel); })))
          return PRO_TK_GENERAL_ERROR;
        ProEdge edge1 = nullptr, edge2 = nullptr;
        // The direction flag decides only which edge comes first, and so the order of the two
        // dimensions in the tree. A face without two non-parallel straight edges cannot carry the
        // dimensions and ends here.
        if (failed(
                tkLoggedCall("error = GetTwoNonParallelSurfaceEdges(&plane, axisDir, &edge1, &edge2)",
                             [&] { return GetTwoNonParallelSurfaceEdges(&plane, axisDir, &edge1, &edge2); })))
          return PRO_TK_GENERAL_ERROR;
        ProGeomitem edge1AsGeomitem{}, edge2AsGeomitem{};
        ProSelection edge1AsSelection = nullptr, edge2AsSelection = nullptr;
        double factor1 = 1, factor2 = 1;
        ProPoint3d edge1S{}, edge1E{}, edge2S{}, edge2E{};
        // The edges are converted in the model that owns the plane but selected with the plane's
        // path, so that the owner of the axis can refer to them across the assembly. The unit
        // factors of both models and the ends of the edges are read here too, before anything is
        // created.
        if (failed(tkCheckedCall(
                "(ProEdgeToGeomitem((ProSolid)planeOwningModel, edge1, &edge1AsGeomitem))",
                [&] { return ProEdgeToGeomitem(planeOwningModel, edge1, &edge1AsGeomitem); })) ||
            failed(tkCheckedCall(
                "(ProSelectionAlloc(&planePath, &edge1AsGeomitem, &edge1AsSelection))",
                [&] { return ProSelectionAlloc(&planePath, &edge1AsGeomitem, &edge1AsSelection); })) ||
            failed(tkCheckedCall(
                "(ProEdgeToGeomitem((ProSolid)planeOwningModel, edge2, &edge2AsGeomitem))",
                [&] { return ProEdgeToGeomitem(planeOwningModel, edge2, &edge2AsGeomitem); })) ||
            failed(tkCheckedCall(
                "(ProSelectionAlloc(&planePath, &edge2AsGeomitem, &edge2AsSelection))",
                [&] { return ProSelectionAlloc(&planePath, &edge2AsGeomitem, &edge2AsSelection); })) ||
            failed(tkCheckedCall("(GetModelToMMUnitConversionFactor(ownerOfAxis, factor1))",
                                 [&] { return GetModelToMMUnitConversionFactor(ownerOfAxis, &factor1); })) ||
            failed(tkCheckedCall(
                "(GetModelToMMUnitConversionFactor(planeOwningModel, factor2))",
                [&] { return GetModelToMMUnitConversionFactor(planeOwningModel, &factor2); })) ||
            failed(tkCheckedCall("(GetLinearEdgeStartEndPoint(edge1, edge1S, edge1E))",
                                 [&] { return GetLinearEdgeStartEndPoint(edge1, edge1S, edge1E); })) ||
            failed(tkCheckedCall("(GetLinearEdgeStartEndPoint(edge2, edge2S, edge2E))",
                                 [&] { return GetLinearEdgeStartEndPoint(edge2, edge2S, edge2E); })))
          return PRO_TK_GENERAL_ERROR;
        // The distance is measured in the units of the plane's model, taken to millimetres by
        // factor2 and to the owner's units by dividing by factor1. For a part in inches inside an
        // owner in millimetres, a distance of 2 becomes 2 * 25.4 / 1 = 50.8.
        const double d1 = pointLineDistance(clicked, of(edge1S), of(edge1E)) * factor2 / factor1;
        const double d2 = pointLineDistance(clicked, of(edge2S), of(edge2E)) * factor2 / factor1;
        bool placed = false;
        // Both distances are unsigned, so two sides for each edge leave four possible places. Each
        // pass creates a real feature, reads its line back and compares it with the clicked point,
        // because the sign that fits is not known beforehand.
        for (const auto& signs : signPairs) {
          // One 2016 group holds the plane with its "normal" constraint. The two 2020 groups hold
          // one edge each with its signed distance; the order of d1 and d2 must follow that of the
          // edges. The tree is built anew in each pass since the signs are part of it.
          ProUtilElemtreeRow tree[] = {
              none(0, 386),
              integer(1, 387, axisFeatureType),
              none(1, 2015),
              none(2, 2016),
              integer(3, 2017, constraintNormal),
              selection(3, 2018, planeAsSelection),
              none(1, 2019),
              none(2, 2020),
              selection(3, 2021, edge1AsSelection),
              real(3, 2022, d1 * signs[0]),
              none(2, 2020),
              selection(3, 2021, edge2AsSelection),
              real(3, 2022, d2 * signs[1]),
          };
          ProElement featureTree = nullptr;
          ProError error = tkCheckedCall(
              "error = ProUtilElemtreeCreate(tree, (sizeof(tree)/(sizeof(tree[0]))), 0, &featureTree)", [&] {
                return ProUtilElemtreeCreate(tree, static_cast<int>(std::size(tree)), nullptr, &featureTree);
              });
          if (failed(error)) return error;
          ProErrorlist featureErrors{};
          error = tkCheckedCall(
              "error = ProFeatureCreate(ownerAsSelection, featureTree, creationOptions, "
              "(sizeof(creationOptions)/(sizeof(creationOptions[0]))), pOutAxis, &featureErrors)",
              [&] {
                return ProFeatureCreate(ownerAsSelection, featureTree, datumCreationOptions,
                                        static_cast<int>(std::size(datumCreationOptions)), pOutAxis,
                                        &featureErrors);
              });
          if (failed(error)) return error;
          // A failed release is logged and does not stop the placement, as the feature is already
          // there.
          tkCheckedCall("error = ProElementFree(&featureTree)", [&] { return ProElementFree(&featureTree); });
          ProGeomitem axisAsGeomitem{};
          ProAxis axis = nullptr;
          ProGeomitemdata* pData = nullptr;
          // pOutAxis holds the feature of this pass; its axis is found, turned into a handle and
          // read, to learn where the toolkit really put the line.
          if (failed(tkCheckedCall("(GetAxisFromFeature(pOutAxis, &axisAsGeomitem))",
                                   [&] { return GetAxisFromFeature(pOutAxis, &axisAsGeomitem); })) ||
              failed(tkCheckedCall("(ProGeomitemToAxis(&axisAsGeomitem, &axis))",
                                   [&] { return ProGeomitemToAxis(&axisAsGeomitem, &axis); })) ||
              failed(tkCheckedCall("(ProAxisDataGet(axis, &pData))",
                                   [&] { return ProAxisDataGet(axis, &pData); })))
            return PRO_TK_GENERAL_ERROR;
          // The line lies in the block freed next, so both ends are copied before that.
          const ProLinedata& line = pData->data.p_curve_data->line;
          const tkPoint3d end1 = of(line.end1), end2 = of(line.end2);
          if (failed(tkCheckedCall("(ProGeomitemdataFree(&pData))",
                                   [&] { return ProGeomitemdataFree(&pData); })))
            return PRO_TK_GENERAL_ERROR;
          // The clicked point in root coordinates is compared with a line read from the new
          // feature in ownerOfAxis. This rests on ownerOfAxis being the root of the plane's path.
          if (pointLineDistance(root, end1, end2) < 1e-6) {
            placed = true;
            break;
          }
          // An axis in the wrong place is deleted before the next signs are tried, so at most one
          // trial axis exists at a time. After a fourth miss none is left in the model.
          if (failed(tkCheckedCall("(ProFeatureDelete((ProSolid)ownerOfAxis, &pOutAxis->id, 1, 0, 0))", [&] {
                return ProFeatureDelete(ownerOfAxis, &pOutAxis->id, 1, nullptr, 0);
              })))
            return PRO_TK_GENERAL_ERROR;
        }
        // The selections serve all passes of the loop, so they are released only after it, whether
        // or not an axis was placed.
        if (failed(tkCheckedCall("(ProSelectionFree(&ownerAsSelection))",
                                 [&] { return ProSelectionFree(&ownerAsSelection); })) ||
            failed(tkCheckedCall("(ProSelectionFree(&edge1AsSelection))",
                                 [&] { return ProSelectionFree(&edge1AsSelection); })) ||
            failed(tkCheckedCall("(ProSelectionFree(&edge2AsSelection))",
                                 [&] { return ProSelectionFree(&edge2AsSelection); })))
          return PRO_TK_GENERAL_ERROR;
        // Without a fitting pair of signs the answer is an error, and pOutAxis then still holds
        // the values of the last, deleted trial.
        return placed ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
      });
}

// Finds the first axis of the feature. The axis argument must not be null, because its id is
// written before the visit.
ProError GetAxisFromFeature(const ProFeature* feature, ProGeomitem* axis) {
  // The id -1 marks "nothing found". The visit ends with an abort status exactly when an axis was
  // found, so this mark, and not the status, decides the answer.
  axis->id = -1;
  tkLoggedCall(
      "error = ProFeatureGeomitemVisit(feature, PRO_AXIS, GetAxisFromFeatureActionCallback, 0, axis)", [&] {
        return ProFeatureGeomitemVisit(feature, PRO_AXIS, GetAxisFromFeatureActionCallback, nullptr, axis);
      });
  return axis->id == -1 ? PRO_TK_NOT_EXIST : PRO_TK_NO_ERROR;
}

// Finds the axis that belongs to a surface by way of the feature that owns it: a single axis is
// taken at once, several are told apart by the surface each one belongs to.
ProError GetAxisFromSurface(ProMdl model, ProSurface surface, ProAxis* pOutAxis) {
  return tkTraceResult("GetAxisFromSurface(model, surface, pOutAxis)", [&]() -> ProError {
    if (!pOutAxis) return PRO_TK_BAD_INPUTS;
    const auto failed = [](ProError status) { return status != PRO_TK_NO_ERROR; };
    ProGeomitem surfaceAsGeomitem{};
    ProFeature surfaceOwner{};
    ProGeomitem* axesAsGeomitems = nullptr;
    int nAxes = 0;
    // Leads from the surface to its item, to the owning feature and to that feature's axes. The
    // array of axes is allocated by the toolkit and has to be given back with ProArrayFree.
    if (failed(tkCheckedCall("(ProSurfaceToGeomitem((ProSolid)model, surface, &surfaceAsGeomitem))",
                             [&] { return ProSurfaceToGeomitem(model, surface, &surfaceAsGeomitem); })) ||
        failed(tkCheckedCall("(ProGeomitemFeatureGet(&surfaceAsGeomitem, &surfaceOwner))",
                             [&] { return ProGeomitemFeatureGet(&surfaceAsGeomitem, &surfaceOwner); })) ||
        failed(tkCheckedCall(
            "(ProUtilCollectFeatureGeomitems(&surfaceOwner, PRO_AXIS, &axesAsGeomitems))",
            [&] { return ProUtilCollectFeatureGeomitems(&surfaceOwner, PRO_AXIS, &axesAsGeomitems); })) ||
        failed(tkCheckedCall("(ProArraySizeGet(axesAsGeomitems, &nAxes))",
                             [&] { return ProArraySizeGet(axesAsGeomitems, &nAxes); })))
      return PRO_TK_GENERAL_ERROR;
    // A single axis is accepted without comparing surfaces, so here the result does not show that
    // the axis belongs to this very surface.
    if (nAxes == 1) {
      if (failed(tkCheckedCall("(ProGeomitemToAxis(&axesAsGeomitems[0], pOutAxis))",
                               [&] { return ProGeomitemToAxis(&axesAsGeomitems[0], pOutAxis); })))
        return PRO_TK_GENERAL_ERROR;
      ProArrayFree(reinterpret_cast<ProArray*>(&axesAsGeomitems));
      return PRO_TK_NO_ERROR;
    }
    ProSurface* sameSurfaces = nullptr;
    int nSameSurfaces = 0;
    // An axis may be recorded with another surface of the same geometry, such as the other half of
    // a cylinder. The surfaces that count as the same are therefore collected first and compared
    // with the owner of each axis.
    if (failed(tkCheckedCall("(ProArrayAlloc(2, sizeof(ProSurface), 1, (ProArray*)&sameSurfaces))",
                             [&] {
                               return ProArrayAlloc(2, sizeof(ProSurface), 1,
                                                    reinterpret_cast<ProArray*>(&sameSurfaces));
                             })) ||
        failed(tkCheckedCall(
            "(ProSurfaceSameSrfsFind((ProSolid)model, surface, &sameSurfaces, &nSameSurfaces))",
            [&] { return ProSurfaceSameSrfsFind(model, surface, &sameSurfaces, &nSameSurfaces); })))
      return PRO_TK_GENERAL_ERROR;
    bool found = false;
    // With no axes at all the loop does not run and the answer is an error. The first axis with a
    // fitting surface ends it.
    for (int i = 0; i < nAxes && !found; ++i) {
      const ProGeomitem& axisAsGeomitem = axesAsGeomitems[i];
      ProAxis axis = nullptr;
      if (failed(tkCheckedCall("(ProGeomitemToAxis(&axisAsGeomitem, &axis))",
                               [&] { return ProGeomitemToAxis(&axisAsGeomitem, &axis); })))
        return PRO_TK_GENERAL_ERROR;
      ProSurface owningSurface = nullptr;
      // An axis for which no surface can be had, for instance a plain datum axis, is logged and
      // skipped; the other failing calls in this loop end the search.
      if (failed(tkLoggedCall("error = ProAxisSurfaceGet(model, axis, &owningSurface)",
                              [&] { return ProAxisSurfaceGet(model, axis, &owningSurface); })))
        continue;
      int owningSurfaceId = 0;
      if (failed(tkCheckedCall("(ProSurfaceIdGet(owningSurface, &owningSurfaceId))",
                               [&] { return ProSurfaceIdGet(owningSurface, &owningSurfaceId); })))
        return PRO_TK_GENERAL_ERROR;
      for (int k = 0; k < nSameSurfaces; ++k) {
        const ProSurface same = sameSurfaces[k];
        int surfaceId = 0;
        if (failed(tkCheckedCall("(ProSurfaceIdGet(surface, &surfaceId))",
                                 [&] { return ProSurfaceIdGet(same, &surfaceId); })))
          return PRO_TK_GENERAL_ERROR;
        // Surfaces are compared by id, not by handle. If the axis belongs to surface 12 and the
        // same surfaces are 11 and 12, the second one makes the match.
        if (surfaceId == owningSurfaceId) {
          *pOutAxis = axis;
          found = true;
          break;
        }
      }
    }
    // Both arrays are released here for a hit as well as for a miss; the handle in pOutAxis was
    // copied out before.
    if (failed(tkCheckedCall("(ProArrayFree((ProArray*)&sameSurfaces))",
                             [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&sameSurfaces)); })) ||
        failed(tkCheckedCall("(ProArrayFree((ProArray*)&axesAsGeomitems))",
                             [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&axesAsGeomitems)); })))
      return PRO_TK_GENERAL_ERROR;
    return found ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
  });
}

// Looks among the axes of one feature for the line through the two points, where GetMatchingAxis
// searches the whole model. It answers the geometry item of the axis and writes it only on a
// match.
ProError GetAxisThroughPointsFromFeature(const ProFeature* feature, const vectorC3d<double>& refPnt1,
                                         const vectorC3d<double>& refPnt2, ProGeomitem* pOutAxis) {
  return tkTraceResult(
      "GetAxisThroughPointsFromFeature(feature, refPnt1, refPnt2, pOutAxis)", [&]() -> ProError {
        // Equal points give no direction to compare.
        if (refPnt1 == refPnt2) return PRO_TK_BAD_INPUTS;
        blockListT<ProGeomitem> axesAsModelitems;
        // The status is only logged: a feature without axes leaves the list empty and ends in
        // PRO_TK_NOT_EXIST below.
        tkLoggedCall(
            "error = ProFeatureGeomitemVisit(feature, PRO_AXIS, GetAllAxesFromFeatureActionCallback, 0, "
            "(ProAppData)&axesAsModelitems)",
            [&] {
              return ProFeatureGeomitemVisit(feature, PRO_AXIS, GetAllAxesFromFeatureActionCallback, nullptr,
                                             &axesAsModelitems);
            });
        const tkPoint3d d = (refPnt2 - refPnt1).normalized();
        for (uint32_t i = 0; i < axesAsModelitems.count(); ++i) {
          const ProGeomitem& axisAsModelitem = axesAsModelitems[i];
          ProAxis axis = nullptr;
          ProGeomitemdata* data = nullptr;
          // An axis that cannot be converted or read ends the search with an error, even if a
          // later one would match.
          if (tkCheckedCall("(ProGeomitemToAxis(&axisAsModelitem, &axis))",
                            [&] { return ProGeomitemToAxis(&axisAsModelitem, &axis); }) != PRO_TK_NO_ERROR ||
              tkCheckedCall("(ProAxisDataGet(axis, &data))", [&] { return ProAxisDataGet(axis, &data); }) !=
                  PRO_TK_NO_ERROR)
            return PRO_TK_GENERAL_ERROR;
          const ProLinedata& line = data->data.p_curve_data->line;
          // End, direction and distance are worked out while the block is still held; the line
          // reference is no longer valid after the release below.
          const tkPoint3d end1 = of(line.end1);
          const tkPoint3d c = (of(line.end2) - end1).normalized();
          // The length of the cross product with a unit vector is the distance from the line: (3,
          // 4, 0) x (1, 0, 0) = (0, 0, -4), so 4.
          const double dist = (refPnt1 - end1).cross(c).length();
          if (tkCheckedCall("(ProGeomitemdataFree(&data))", [&] { return ProGeomitemdataFree(&data); }) !=
              PRO_TK_NO_ERROR)
            return PRO_TK_GENERAL_ERROR;
          // refPnt1 must lie on the line and the direction must agree in one of the two senses.
          // The reversed sense is accepted with a wider bound, 1e-6 instead of 1e-8. refPnt2
          // enters only through the direction.
          if (dist < 1e-8 && ((d - c).length() < 1e-8 || (d + c).length() < 1e-6)) {
            *pOutAxis = axisAsModelitem;
            return PRO_TK_NO_ERROR;
          }
        }
        return PRO_TK_NOT_EXIST;
      });
}
