// Feature and geometry operations of the toolkit layer (source tkfeat): collections over a solid's
// features, components and geometry, the tangency of two faces and groups of tangent faces,
// layers, the first surface or coordinate system of a feature or solid, geometry at a point,
// datum points, groups, coordinate-system selections and matrices, dimensions, feature points and
// notes at points. Lists are appended to unless an operation says it empties them first; a list
// that cannot grow raises std::bad_alloc (what it held stays).
#pragma once

#include <new>
#include <vector>

#include "QuilMetaApi/math/vectorC3d.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitData.h"
#include "proe/tkproe.h"

// Appends to a block list; a page that cannot be had raises std::bad_alloc.
template <class T>
void tkAppend(blockListT<T>& list, const T& value) {
  if (!list.add(value)) throw std::bad_alloc();
}

// Keeps the entries whose place in kept holds a non-zero value (entries beyond kept stay), in
// their order, in one pass.
template <class T>
void tkKeepEntries(blockListT<T>& list, const std::vector<char>& kept) {
  const uint32_t count = list.count();
  uint32_t next = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (i >= kept.size() || kept[i]) {
      if (next != i) list[next] = list[i];
      ++next;
    }
  while (list.count() > next) list.remove(list.count() - 1);
}

// Collections and tangency.

// Flags of collectComponentFeaturesFromAssembly.
enum : int32_t {
  tkCollectDescend = 1,     // descends into components whose model is an assembly
  tkCollectUnreadable = 2,  // also takes components whose model cannot be read
  tkCollectSkeletons = 4,   // also takes skeleton models
};

// The solid's visible features in the collector's order, into the list emptied first: 0, or -1
// when they cannot be collected.
ProError collectFeatures(ProSolid model, blockListT<ProFeature>& outFeatures);
// The feature's geometry items of each type of the list, type by type: 0 (a type the feature has
// none of adds nothing).
ProError CollectFeatureGeomitemsOfTypes(const ProFeature* feature, const blockListT<int32_t>& types,
                                        blockListT<ProGeomitem>& outItems);
// The same over every visible feature of the solid: 0, or -1 when the features cannot be collected.
ProError CollectVisibleFeaturesGeomitems(ProSolid model, const blockListT<int32_t>& types,
                                         blockListT<ProGeomitem>& outItems);
// The assembly's components (flags above) with their component paths when paths is given,
// depth first; parentPath is the model's path in its top assembly (null: the model is the top);
// depth 0 collects nothing, -1 has no limit. A component path holds at most 25 ids: a level that
// would need a 26th is not descended into (logged once per call from the top). 0, or the
// collector's status.
ProError collectComponentFeaturesFromAssembly(ProSolid model, int32_t flags,
                                              blockListT<ProAsmcomp>& components,
                                              blockListT<ProAsmcomppath>* paths = nullptr,
                                              const ProAsmcomppath* parentPath = nullptr, int32_t depth = -1);
// The edges of the face's contours in visit order: 0.
ProError GetSurfaceEdges(ProSurface surface, blockListT<ProEdge>* edges);
// The feature's edges: the status of the edge visit.
ProError GetFeatureEdges(const ProFeature* pFeature, blockListT<ProEdge>* pOutEdges);
// *tangential 1 when the faces share an edge along whose middle they meet with equal normals
// (each coordinate within 1e-6), else 0: 0, or -2 for a null flag address.
ProError AreSurfacesTangential(ProSurface first, ProSurface second, int32_t* tangential);
// The ring of side faces split into runs of tangent neighbours, each a new list appended to groups
// (the caller deletes them); the last run joins the first when the ring's ends are tangent: 0, or
// -2 for an empty ring or null groups.
ProError GroupTangentialSurfaces(const blockListT<ProSurface>& sideFaces,
                                 blockListT<blockListT<ProSurface>*>* groups);

// Layers and geometry lookups.

// tkTrue when the model has a layer of the name (into *layer), else tkFalse.
int32_t GetModelLayer(ProMdl model, const mzComStringC& name, ProLayer* layer);
ProError MoveFeatureToLayer(const ProFeature* feature, ProLayer* layer);
// Adds the feature's axes to *count (not reset first).
ProError CountAxesInFeature(const ProFeature* feature, int32_t* count);
ProError MoveAxisFeatureToLayer(const ProFeature* feature, ProLayer* layer);
// The feature's first surface item: 0, or -23 (the id -1) when it has none.
ProError GetSurfaceFromFeature(const ProFeature* feature, ProGeomitem* surface);
// The surface at the position of the model (an edge found there: its first neighbour; another item:
// null): 0, or -1 when nothing is there or a call fails.
ProError GetSurfaceAtPoint(ProMdl model, const double position[3], ProSurface* pOutResult);
// The solid's first coordinate system, null when it has none.
ProCsys GetFirstCSysFromSolid(ProSolid solid);
// The solid's first coordinate-system feature (an empty record when none): the visit's status.
ProError getFirstModelCoordFeature(ProSolid solid, ProFeature* feature);
// The feature's first (second) surface, first quilt; null when there is none.
ProSurface GetFeatureFirstSurface(const ProFeature* feature);
inline ProSurface getFirstSurface(const ProFeature* feature) { return GetFeatureFirstSurface(feature); }
ProSurface GetFeatureSecondSurface(const ProFeature* feature);
ProQuilt GetFeatureFirstQuilt(const ProFeature* feature);
// tkTrue with the planar surface (and the edge, when the selection was an edge) at the first
// selection that gives one; tkFalse at the first surface or other item that does not; a failing
// edge query's status. A selection whose item cannot be read is skipped.
int32_t FindPlanarSurfaceAtSelection(ProMdl model, int32_t count, const ProSelection* selections,
                                     ProEdge* edge, ProSurface* surface);
// The first surface (axis) item of the n-th (from 0) visible datum plane (axis) feature: 0, or -1.
ProError GetNthDatumPlaneSurface(ProSolid solid, int32_t n, ProGeomitem* surface);
ProError GetNthDatumAxis(ProSolid solid, int32_t n, ProGeomitem* axis);
// Visit action: each item as a coordinate system into the ProCsys the data points at; 0.
ProError GetCsysFromFeatureItemCallback(ProGeomitem* item, ProError status, ProAppData csys);

// Datum points, groups, coordinate-system selections and matrices.

// A datum point feature with one point per entry, in the coordinates of csys (null: the model's
// first coordinate system): -1 when there is none or its selection cannot be made, else 0 (a
// failing creation is logged; *feature shows what was made).
ProError createDatumPoints(ProSolid model, ProCsys csys, const blockListT<vectorC3d<double>>& points,
                           ProFeature* feature);
ProError createDatumPoints(ProSolid model, const blockListT<vectorC3d<double>>& points, ProFeature* feature);
// A local group of the features in order: the toolkit's status.
ProError CreateGroup(ProSolid model, const ProFeature* features, int32_t nFeatures, const char16_t* groupName,
                     ProGroup* group);
// The selection of the model's default reference coordinate system (with searchSkeletons, of an
// assembly: the first skeleton component that has one, through its path): 0, or -1.
ProError getFirstModelCoordSelection(ProSolid model, int32_t searchSkeletons, ProSelection* selection);
// The transformation of the component path (bottomUp: into the top): 0, or -1 (*pOutMatrix unset).
ProError GetAsmcomppathMatrix(ProAsmcomppath path, bool bottomUp, ProMatrix pOutMatrix);
// The coordinate system's axes and origin as rows of a matrix; answers the matrix.
ProMatrix& GetCsysMatrix(ProCsys csys, ProMatrix& matrix);
// The three rotation angles of the matrix in degrees.
void MatrixToRotationAngles(const ProMatrix matrix, double* first, double* second, double* third);
// result = b · a; answers result.
ProMatrix& MultiplyMatrix4x4(const ProMatrix a, ProMatrix& result, const ProMatrix b);

// Dimensions, feature points and surfaces, notes.

// The solid's dimensions (no reference dimensions) into the list emptied first: the visit's status.
ProError GetAllModelDimensions(ProSolid model, blockListT<ProDimension>& outDimensions);
// Visit actions: the visited dimension appended to the blockListT<ProDimension> the data points at.
ProError GetAllModelDimensionsActionCallback(ProDimension* dimension, ProError status, ProAppData list);
ProError GetFeatureDimsCallback(ProDimension* dimension, ProError status, ProAppData list);
// Visit action of feature visits: adds 1 to the int32_t the data points at when status is 0.
ProError CountFeaturesActionCallback(ProFeature* feature, ProError status, ProAppData count);
// Visit action: the item's point handle (null when it cannot be had) appended to the
// blockListT<ProPoint> the data points at.
ProError getPointsVisit(ProGeomitem* point, ProError status, ProAppData list);
// The feature's datum points into the list emptied first: how many there are.
int32_t GetFeaturePoints(const ProFeature* feature, blockListT<ProPoint>& points);
// The feature's surfaces (empty when they cannot be collected).
blockListT<ProSurface> GetFeatureSurfaces(const ProFeature* feature);
// A note of the text's first 80 characters attached to the part's surface at the position: 0 when
// made or when nothing is there, else a toolkit status or -1. In a coordinate in which the part has
// no extent the free position of the text is 0.5.
int32_t CreateNoteOnSurfaceAtPoint(ProMdl model, const vectorC3d<double>& position, const mzComStringC& text);
