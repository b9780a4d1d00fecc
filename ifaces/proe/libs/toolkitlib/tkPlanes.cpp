// Datum planes: on an axis of a coordinate system, parallel to a plane, and the planar surface of
// a datum feature.

#include "proe/tkPlanes.h"

#include <iterator>

#include "proe/tkElemtreeRows.h"

namespace {

using namespace tkrows;

// The type is int, so datumPlaneFeatureType goes straight into row 387 of both trees below, and
// planeSurfaceType can be compared with what ProSurfaceTypeGet fills in.
enum : int { datumPlaneFeatureType = 923, planeSurfaceType = 34 };
// The constraint type of an offset plane.
constexpr int offsetConstraint = 3;
// CreatePlaneOnPlane passes these; CreatePlaneOnCsys passes datumCreationOptions instead. The
// count handed over comes from std::size, so an added entry needs no second edit.
constexpr ProFeatureCreateOptions planeOnPlaneOptions[] = {4, 2};

}  // namespace

// The other two forms end here. The model and the coordinate system become selections, a tree is
// built around the latter, the feature is created and named, and then the tree and the selections
// are freed. The first failing call ends the run with its own status. As naming and freeing follow
// the creation, a status other than 0 can also come back when the feature already exists.
ProError CreatePlaneOnCsys(ProSelection context, ProMdl model, ProCsys sys, int32_t axisNumber, double offset,
                           const char16_t* name, ProFeature* feature, int32_t flip) {
  (void)context;
  // A null name is not refused, because it stands for a plane that keeps the name the toolkit
  // gives it.
  if (!model || !sys || !feature) return PRO_TK_BAD_INPUTS;
  ProModelitem modelAsModelitem{};
  ProError error = tkCheckedCall("error = ProMdlToModelitem(model, &modelAsModelitem)",
                                 [&] { return ProMdlToModelitem(model, &modelAsModelitem); });
  if (error != PRO_TK_NO_ERROR) return error;
  ProSelection modelAsSelection = nullptr;
  error = tkCheckedCall("error = ProSelectionAlloc(0, &modelAsModelitem, &modelAsSelection)",
                        [&] { return ProSelectionAlloc(nullptr, &modelAsModelitem, &modelAsSelection); });
  if (error != PRO_TK_NO_ERROR) return error;
  // A ProCsys handle does not carry its owner here, so the model is passed along to make an item
  // that a selection can be allocated from.
  ProGeomitem cSysAsGeomitem{};
  error = tkCheckedCall("error = ProCsysToGeomitem((ProSolid)model, sys, &cSysAsGeomitem)",
                        [&] { return ProCsysToGeomitem(model, sys, &cSysAsGeomitem); });
  if (error != PRO_TK_NO_ERROR) return error;
  ProSelection cSysAsSelection = nullptr;
  error = tkCheckedCall("error = ProSelectionAlloc(0, &cSysAsGeomitem, &cSysAsSelection)",
                        [&] { return ProSelectionAlloc(nullptr, &cSysAsGeomitem, &cSysAsSelection); });
  if (error != PRO_TK_NO_ERROR) return error;
  // Each row gives depth, element id and value, and belongs to the nearest row above it with a
  // smaller depth, so the order matters: 412 to 418 hang under 411, while 3123 is back directly
  // under the root. Row 417 counts axes from 1, so axisNumber 0 is written as 1 and 2 as 3;
  // keeping it within 0 to 2 is up to the caller.
  ProUtilElemtreeRow tree[] = {
      none(0, 386),
      integer(1, 387, datumPlaneFeatureType),
      none(1, 410),
      none(2, 411),
      integer(3, 412, offsetConstraint),
      selection(3, 413, cSysAsSelection),
      integer(3, 417, axisNumber + 1),
      real(3, 418, offset),
      integer(1, 3123, flip),
  };
  ProElement featureTree = nullptr;
  error = tkCheckedCall(
      "error = ProUtilElemtreeCreate(tree, (sizeof(tree)/(sizeof(tree[0]))), 0, &featureTree)",
      [&] { return ProUtilElemtreeCreate(tree, static_cast<int>(std::size(tree)), nullptr, &featureTree); });
  if (error != PRO_TK_NO_ERROR) return error;
  ProErrorlist featureErrors{};
  error = tkCheckedCall(
      "error = ProFeatureCreate(modelAsSelection, featureTree, creationOptions, "
      "(sizeof(creationOptions)/(sizeof(creationOptions[0]))), feature, &featureErrors)",
      [&] {
        return ProFeatureCreate(modelAsSelection, featureTree, datumCreationOptions,
                                static_cast<int>(std::size(datumCreationOptions)), feature, &featureErrors);
      });
  if (error != PRO_TK_NO_ERROR) return error;
  // Naming has to wait until the creation has filled *feature, since the name is set on that item.
  if (name) {
    error = tkCheckedCall("error = ProModelitemNameSet(feature, pName)",
                          [&] { return ProModelitemNameSet(feature, name); });
    if (error != PRO_TK_NO_ERROR) return error;
  }
  error = tkCheckedCall("error = ProElementFree(&featureTree)", [&] { return ProElementFree(&featureTree); });
  if (error != PRO_TK_NO_ERROR) return error;
  error = tkCheckedCall("error = ProSelectionFree(&modelAsSelection)",
                        [&] { return ProSelectionFree(&modelAsSelection); });
  if (error != PRO_TK_NO_ERROR) return error;
  // The status of this last free is the result of the whole operation.
  return tkCheckedCall("error = ProSelectionFree(&cSysAsSelection)",
                       [&] { return ProSelectionFree(&cSysAsSelection); });
}

ProError CreatePlaneOnCsys(ProSelection context, ProMdl model, ProCsys sys, int32_t axisNumber, double offset,
                           const mzComStringC& name, ProFeature* feature, int32_t flip) {
  // An empty text takes the unnamed form, so no empty name is ever set on the feature.
  if (name.isEmpty()) return CreatePlaneOnCsys(context, model, sys, axisNumber, offset, feature, flip);
  // The buffer is local and has to last only for the call below, which uses the name before it
  // returns.
  ProName pName{};
  StringToProName(name, pName);
  return CreatePlaneOnCsys(context, model, sys, axisNumber, offset, pName, feature, flip);
}

ProError CreatePlaneOnCsys(ProSelection context, ProMdl model, ProCsys sys, int32_t axisNumber, double offset,
                           ProFeature* feature, int32_t flip) {
  // The cast picks the pointer overload outright, and its null makes that form skip the naming
  // step.
  return CreatePlaneOnCsys(context, model, sys, axisNumber, offset, static_cast<const char16_t*>(nullptr),
                           feature, flip);
}

// Same course as the coordinate system form, but whichever call fails, the caller sees -1 and has
// to look in the log for the real status. The arguments are handed to the toolkit without a test
// of their own.
ProError CreatePlaneOnPlane(ProMdl model, ProSelection planeAsSelection, double offset, int32_t flip,
                            ProFeature* pOutFeature) {
  ProModelitem modelAsModelitem{};
  if (tkCheckedCall("(ProMdlToModelitem(model, &modelAsModelitem))",
                    [&] { return ProMdlToModelitem(model, &modelAsModelitem); }) != PRO_TK_NO_ERROR)
    return PRO_TK_GENERAL_ERROR;
  ProSelection modelAsSelection = nullptr;
  if (tkCheckedCall("(ProSelectionAlloc(0, &modelAsModelitem, &modelAsSelection))", [&] {
        return ProSelectionAlloc(nullptr, &modelAsModelitem, &modelAsSelection);
      }) != PRO_TK_NO_ERROR)
    return PRO_TK_GENERAL_ERROR;
  // Up to 413 the rows match the coordinate system form, with the caller's plane as the reference.
  // The offset then goes into 414 instead of 418, and there is no axis row 417.
  ProUtilElemtreeRow tree[] = {
      none(0, 386),
      integer(1, 387, datumPlaneFeatureType),
      none(1, 410),
      none(2, 411),
      integer(3, 412, offsetConstraint),
      selection(3, 413, planeAsSelection),
      real(3, 414, offset),
      real(3, 415, 0.0),
      integer(1, 3123, flip),
      none(1, 419),
      integer(2, 420, 0),
  };
  ProElement featureTree = nullptr;
  if (tkCheckedCall("(ProUtilElemtreeCreate(tree, (sizeof(tree)/(sizeof(tree[0]))), 0, &featureTree))", [&] {
        return ProUtilElemtreeCreate(tree, static_cast<int>(std::size(tree)), nullptr, &featureTree);
      }) != PRO_TK_NO_ERROR)
    return PRO_TK_GENERAL_ERROR;
  ProErrorlist featureErrors{};
  if (tkCheckedCall("(ProFeatureCreate(modelAsSelection, featureTree, creationOptions, "
                    "(sizeof(creationOptions)/(sizeof(creationOptions[0]))), pOutFeature, &featureErrors))",
                    [&] {
                      return ProFeatureCreate(modelAsSelection, featureTree, planeOnPlaneOptions,
                                              static_cast<int>(std::size(planeOnPlaneOptions)), pOutFeature,
                                              &featureErrors);
                    }) != PRO_TK_NO_ERROR)
    return PRO_TK_GENERAL_ERROR;
  if (tkCheckedCall("(ProElementFree(&featureTree))", [&] { return ProElementFree(&featureTree); }) !=
      PRO_TK_NO_ERROR)
    return PRO_TK_GENERAL_ERROR;
  // Just the selection allocated here is freed; planeAsSelection still belongs to the caller.
  if (tkCheckedCall("(ProSelectionFree(&modelAsSelection))",
                    [&] { return ProSelectionFree(&modelAsSelection); }) != PRO_TK_NO_ERROR)
    return PRO_TK_GENERAL_ERROR;
  return PRO_TK_NO_ERROR;
}

// Collects the feature's surfaces into a toolkit array and walks it up to the first plane. No
// surfaces and no planar one among them give the same PRO_TK_NOT_EXIST. A null surface is allowed
// and turns the call into a plain test; otherwise *surface is written only once a plane is found.
ProError GetPlaneFromFeature(const ProFeature* feature, ProSurface* surface) {
  ProGeomitem* surfaceItems = nullptr;
  ProError error =
      tkLoggedCall("error = ProUtilCollectFeatureGeomitems(feature, PRO_SURFACE, &surfaceItems)",
                   [&] { return ProUtilCollectFeatureGeomitems(feature, PRO_SURFACE, &surfaceItems); });
  // The collector answers "not found" for a feature without surfaces.
  if (error == PRO_TK_E_NOT_FOUND) return PRO_TK_NOT_EXIST;
  // The collector was called through the form that logs without flushing, because "not found" is
  // an ordinary answer. The flush is made up for here, once that answer is ruled out.
  if (FlushOnErrorState(error) != PRO_TK_NO_ERROR) return error;
  int nSurfaceItems = 0;
  error = tkCheckedCall("error = ProArraySizeGet((ProArray)surfaceItems, &nSurfaceItems)",
                        [&] { return ProArraySizeGet(surfaceItems, &nSurfaceItems); });
  // An empty array is still an allocated one and is freed before leaving. If the size query itself
  // failed, this branch and the loop are both skipped and the error exit below frees the array.
  if (error == PRO_TK_NO_ERROR && nSurfaceItems <= 0) {
    ProArrayFree(reinterpret_cast<ProArray*>(&surfaceItems));
    return PRO_TK_NOT_EXIST;
  }
  bool found = false;
  // Stops at the first match or the first error. With a curved surface followed by two planes, it
  // ends after k = 1 and the third is not looked at.
  for (int k = 0; error == PRO_TK_NO_ERROR && !found && k < nSurfaceItems; ++k) {
    ProGeomitem surfaceItem = surfaceItems[k];
    ProSurface candidate = nullptr;
    error = tkCheckedCall("error = ProGeomitemToSurface(&surfaceItem, &surface)",
                          [&] { return ProGeomitemToSurface(&surfaceItem, &candidate); });
    if (error != PRO_TK_NO_ERROR) break;
    ProSrftype surfaceType{};
    error = tkCheckedCall("error = ProSurfaceTypeGet(surface, &surfaceType)",
                          [&] { return ProSurfaceTypeGet(candidate, &surfaceType); });
    if (error == PRO_TK_NO_ERROR && surfaceType == planeSurfaceType) {
      found = true;
      if (surface) *surface = candidate;
    }
  }
  // The status that stopped the loop matters more than that of the free, which is dropped here.
  if (error != PRO_TK_NO_ERROR) {
    ProArrayFree(reinterpret_cast<ProArray*>(&surfaceItems));
    return error;
  }
  // On this path a failing free is reported, even if a plane was found and *surface is already
  // set.
  error = tkCheckedCall("error = ProArrayFree((ProArray*)&surfaceItems)",
                        [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&surfaceItems)); });
  if (error != PRO_TK_NO_ERROR) return error;
  return found ? PRO_TK_NO_ERROR : PRO_TK_NOT_EXIST;
}
