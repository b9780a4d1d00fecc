// Coordinate-system features: creation from a placement or on a face, and the readers.

#include "proe/tkCsys.h"

#include <cmath>
#include <iterator>

#include "proe/tkAnalysis.h"
#include "proe/tkDistance.h"
#include "proe/tkElemtreeRows.h"

namespace {

using namespace tkrows;

// Written to the element 387 row of both trees in this file, so the placement by matrix and the
// placement on a face create the same kind of feature.
enum : int { csysFeatureType = 979 };
// Two edge distances with two signs each: 2 × 2 = 4 rows in signPairs, which is also the highest
// number of trial features CreateCoordinateSystemOnPlane makes.
constexpr int placementsPerEdgeSide = 4;
// The sign pairs tried in order: (+, +), (+, -), (-, +), (-, -).
constexpr double signPairs[placementsPerEdgeSide][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Copies exactly three doubles, so p must point to at least three; the result does not refer back
// to the array.
tkPoint3d of(const double* p) { return {p[0], p[1], p[2]}; }

// Copies the visited item into the ProGeomitem that data points to and ends the visit at once, so
// the first coordinate system wins. The abort is the normal way out here, which is why
// GetCsysFromFeature does not judge by the visit's status.
ProError GetCsysFromFeatureActionCallback(ProGeomitem* item, ProError, ProAppData data) {
  *static_cast<ProGeomitem*>(data) = *item;
  return PRO_TK_USER_ABORT;
}

// Element for element, without transposing: the origin stays in row 3, where the tree in
// CreateCoordSystemFeature reads it as mat[3][0] to mat[3][2].
void copyMatrix(const matrixC4x4<double>& from, ProMatrix to) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) to[r][c] = from.at(r, c);
}

}  // namespace

// Places the new coordinate system by three angles and three offsets, all taken from mat, relative
// to a reference coordinate system: rootSelection, or the model's first one when that is null. The
// other overloads end up here. externalContext only replaces the model as the place of creation;
// model must be given in either case. Both passed selections stay the caller's, since only
// selections made in this function are freed.
ProError CreateCoordSystemFeature(ProSelection externalContext, ProMdl model, ProSelection rootSelection,
                                  const ProMatrix mat, const char* name, ProFeature* feature) {
  return tkTraceScope(
      "CreateCoordSystemFeature(externalContext, model, rootSelection, mat, name, feature)",
      [&]() -> ProError {
        if (!model || !feature) return PRO_TK_BAD_INPUTS;
        ProModelitem modelAsModelitem{};
        ProError error = tkCheckedCall("error = ProMdlToModelitem(model, &modelAsModelitem)",
                                       [&] { return ProMdlToModelitem(model, &modelAsModelitem); });
        if (error != PRO_TK_NO_ERROR) return error;
        // Allocated even when externalContext is given and the creation then does not use it, so
        // the release further down needs no condition.
        ProSelection modelAsSelection = nullptr;
        error = tkCheckedCall("error = ProSelectionAlloc(0, &modelAsModelitem, &modelAsSelection)", [&] {
          return ProSelectionAlloc(nullptr, &modelAsModelitem, &modelAsSelection);
        });
        if (error != PRO_TK_NO_ERROR) return error;
        // Stays null when the caller brings a reference. The release at the end tests this
        // pointer, not rootSelection, and so frees only what was fetched here.
        ProSelection defaultCsysSelection = nullptr;
        if (!rootSelection) {
          error = tkCheckedCall("error = getFirstModelCoordSelection(model, 1, &defaultCsysSelection)",
                                [&] { return getFirstModelCoordSelection(model, 1, &defaultCsysSelection); });
          if (error != PRO_TK_NO_ERROR) return error;
        }
        double a = 0, b = 0, c = 0;
        // The tree takes no matrix, so the rotation part is split into three angles. They go into
        // the rows numbered 3, 4 and 5 under element 2140, while the origin goes into 0, 1 and 2.
        // An origin row of (10, 0, 5) therefore gives the pairs 0 with 10, 1 with 0 and 2 with 5.
        MatrixToRotationAngles(mat, &a, &b, &c);
        // Declared outside the tree because a row refers to it; it has to live until
        // ProUtilElemtreeCreate has read the rows. Without a name the row gets a null pointer
        // instead of this empty buffer.
        ProName wideName{};
        if (name) StringToProName(mzComStringC(name), wideName);
        // The first number of a row is its depth, and a row belongs to the nearest row above it
        // with a smaller depth. Order therefore carries meaning: each 2138 at depth 2 opens one
        // offset, and the 2140 and 2141 rows after it say which offset it is and its value. Moving
        // a row can attach it to another offset.
        ProUtilElemtreeRow tree[] = {
            none(0, 386),
            integer(1, 387, csysFeatureType),
            none(1, 2134),
            none(2, 2135),
            selection(3, 2136, rootSelection ? rootSelection : defaultCsysSelection),
            integer(1, 2147, 0),
            none(1, 2137),
            none(2, 2138),
            integer(3, 2140, 3),
            real(3, 2141, a),
            none(2, 2138),
            integer(3, 2140, 4),
            real(3, 2141, b),
            none(2, 2138),
            integer(3, 2140, 5),
            real(3, 2141, c),
            none(2, 2138),
            integer(3, 2140, 0),
            real(3, 2141, mat[3][0]),
            none(2, 2138),
            integer(3, 2140, 1),
            real(3, 2141, mat[3][1]),
            none(2, 2138),
            integer(3, 2140, 2),
            real(3, 2141, mat[3][2]),
            integer(1, 3050, 1),
            wide(1, 1964, name ? wideName : nullptr),
        };
        ProElement featureTree = nullptr;
        error = tkCheckedCall(
            "error = ProUtilElemtreeCreate(tree, (sizeof(tree)/(sizeof(tree[0]))), 0, &featureTree)", [&] {
              return ProUtilElemtreeCreate(tree, static_cast<int>(std::size(tree)), nullptr, &featureTree);
            });
        if (error != PRO_TK_NO_ERROR) return error;
        ProErrorlist featureErrors{};
        error = tkCheckedCall(
            "error = ProFeatureCreate(externalContext ? externalContext : modelAsSelection, featureTree, "
            "creationOptions, (sizeof(creationOptions)/(sizeof(creationOptions[0]))), feature, "
            "&featureErrors)",
            [&] {
              // The created feature's record goes straight into the caller's *feature.
              return ProFeatureCreate(externalContext ? externalContext : modelAsSelection, featureTree,
                                      datumCreationOptions, static_cast<int>(std::size(datumCreationOptions)),
                                      feature, &featureErrors);
            });
        if (error != PRO_TK_NO_ERROR) return error;
        // From here on a failing status concerns only the clean-up: the feature is already in the
        // model and *feature already describes it.
        error = tkCheckedCall("error = ProElementFree(&featureTree)",
                              [&] { return ProElementFree(&featureTree); });
        if (error != PRO_TK_NO_ERROR) return error;
        error = tkCheckedCall("error = ProSelectionFree(&modelAsSelection)",
                              [&] { return ProSelectionFree(&modelAsSelection); });
        if (error != PRO_TK_NO_ERROR) return error;
        if (defaultCsysSelection) {
          error = tkCheckedCall("error = ProSelectionFree(&defaultCsysSelection)",
                                [&] { return ProSelectionFree(&defaultCsysSelection); });
          if (error != PRO_TK_NO_ERROR) return error;
        }
        return PRO_TK_NO_ERROR;
      });
}

// The unnamed form: the null name reaches the tree as a null value in the 1964 row.
ProError CreateCoordSystemFeature(ProSelection externalContext, ProMdl model, ProSelection rootSelection,
                                  const ProMatrix mat, ProFeature* feature) {
  return CreateCoordSystemFeature(externalContext, model, rootSelection, mat, nullptr, feature);
}

ProError CreateCoordSystemFeature(ProSelection externalContext, ProMdl model, ProSelection rootSelection,
                                  const matrixC4x4<double>& mat, const char* name, ProFeature* feature) {
  // The toolkit type is a plain array, which the matrix class does not convert to. Passing this
  // array also selects the ProMatrix overload; passing mat again would call this same function
  // without end.
  ProMatrix copy;
  copyMatrix(mat, copy);
  return CreateCoordSystemFeature(externalContext, model, rootSelection, copy, name, feature);
}

ProError CreateCoordSystemFeature(ProSelection externalContext, ProMdl model, ProSelection rootSelection,
                                  const matrixC4x4<double>& mat, ProFeature* feature) {
  // Goes through the named matrixC4x4 overload, which makes the array copy, and from there to the
  // ProMatrix one.
  return CreateCoordSystemFeature(externalContext, model, rootSelection, mat, nullptr, feature);
}

// Places a coordinate system on a planar face by its distances from two non-parallel straight
// edges. The side of each edge is found by trial: create, read the origin back, keep or delete.
// origin is measured against the edge end points and compared with the created origin, so all of
// them must be in the same coordinates. *pOutFeature is meaningful only with a result of 0,
// because after four misses it still holds the record of the last deleted trial.
ProError CreateCoordinateSystemOnPlane(ProMdl root, ProSelection baseAsSelection, int32_t axisNr,
                                       bool axisFlip, const ProPoint3d origin, ProFeature* pOutFeature) {
  return tkTraceResult(
      "CreateCoordinateSystemOnPlane(root, baseAsSelection, axisNr, axisFlip, origin, pOutFeature)",
      [&]() -> ProError {
        // Axis numbers outside 0 to 2 would write axes the tree does not know.
        if (axisNr < 0 || axisNr > 2) return PRO_TK_BAD_INPUTS;
        ProModelitem modelAsModelitem{};
        ProSelection modelAsSelection = nullptr;
        if (tkCheckedCall("(ProMdlToModelitem(root, &modelAsModelitem))",
                          [&] { return ProMdlToModelitem(root, &modelAsModelitem); }) != PRO_TK_NO_ERROR ||
            tkCheckedCall("(ProSelectionAlloc(0, &modelAsModelitem, &modelAsSelection))", [&] {
              return ProSelectionAlloc(nullptr, &modelAsModelitem, &modelAsSelection);
            }) != PRO_TK_NO_ERROR)
          return PRO_TK_GENERAL_ERROR;
        // The selection itself serves as placement reference in the tree; the surface handle
        // behind it is needed only to search for edges.
        ProGeomitem baseAsGeomitem{};
        ProSurface base = nullptr;
        if (tkCheckedCall("(ProSelectionModelitemGet(baseAsSelection, &baseAsGeomitem))",
                          [&] { return ProSelectionModelitemGet(baseAsSelection, &baseAsGeomitem); }) !=
                PRO_TK_NO_ERROR ||
            tkCheckedCall("(ProGeomitemToSurface(&baseAsGeomitem, &base))",
                          [&] { return ProGeomitemToSurface(&baseAsGeomitem, &base); }) != PRO_TK_NO_ERROR)
          return PRO_TK_GENERAL_ERROR;
        // Two non-parallel edges are needed because distances from parallel ones would leave the
        // position along them open. A face without such a pair ends here, before anything is
        // created.
        ProEdge edge1 = nullptr, edge2 = nullptr;
        ProPoint3d edge1S{}, edge1E{}, edge2S{}, edge2E{};
        if (tkCheckedCall("(GetTwoNonParallelSurfaceEdges(&base, axisFlip, &edge1, &edge2))",
                          [&] {
                            // axisFlip acts twice: here as an argument of the edge search, and
                            // again in the 3052 row of the tree.
                            return GetTwoNonParallelSurfaceEdges(&base, axisFlip ? 1 : 0, &edge1, &edge2);
                          }) != PRO_TK_NO_ERROR ||
            tkCheckedCall("(GetLinearEdgeStartEndPoint(edge1, edge1S, edge1E))",
                          [&] { return GetLinearEdgeStartEndPoint(edge1, edge1S, edge1E); }) !=
                PRO_TK_NO_ERROR ||
            tkCheckedCall("(GetLinearEdgeStartEndPoint(edge2, edge2S, edge2E))", [&] {
              return GetLinearEdgeStartEndPoint(edge2, edge2S, edge2E);
            }) != PRO_TK_NO_ERROR)
          return PRO_TK_GENERAL_ERROR;
        // The edges belong to the model that owns the face, which need not be root, so their items
        // are built with the owner taken from the face's own item.
        ProMdl model = nullptr;
        ProGeomitem e1g{}, e2g{};
        ProSelection e1AsSel = nullptr, e2AsSel = nullptr;
        if (tkCheckedCall("(ProModelitemMdlGet(&baseAsGeomitem, &model))",
                          [&] { return ProModelitemMdlGet(&baseAsGeomitem, &model); }) != PRO_TK_NO_ERROR ||
            tkCheckedCall("(ProEdgeToGeomitem((ProSolid)model, edge1, &e1g))",
                          [&] { return ProEdgeToGeomitem(model, edge1, &e1g); }) != PRO_TK_NO_ERROR ||
            tkCheckedCall("(ProEdgeToGeomitem((ProSolid)model, edge2, &e2g))",
                          [&] { return ProEdgeToGeomitem(model, edge2, &e2g); }) != PRO_TK_NO_ERROR ||
            tkCheckedCall("(ProSelectionAlloc(0, &e1g, &e1AsSel))",
                          [&] { return ProSelectionAlloc(nullptr, &e1g, &e1AsSel); }) != PRO_TK_NO_ERROR ||
            tkCheckedCall("(ProSelectionAlloc(0, &e2g, &e2AsSel))",
                          [&] { return ProSelectionAlloc(nullptr, &e2g, &e2AsSel); }) != PRO_TK_NO_ERROR)
          return PRO_TK_GENERAL_ERROR;
        // A distance does not say on which side of the edge the origin lies; the sign pairs supply
        // that. With d1 = 10 and d2 = 20 the offsets tried are (10, 20), (10, -20), (-10, 20) and
        // (-10, -20).
        const double d1 = pointLineDistance(of(origin), of(edge1S), of(edge1E));
        const double d2 = pointLineDistance(of(origin), of(edge2S), of(edge2E));
        bool placed = false;
        // At most one trial feature exists at a time: a hit leaves the loop and a miss is deleted
        // before the next pass. An error status inside the loop ends the function without trying
        // the remaining signs.
        for (const auto& signs : signPairs) {
          // Built anew in each pass because the two 3957 rows carry the signed distances. The
          // edges get the two axis numbers other than axisNr, in cyclic order: axisNr 0 gives 1
          // and 2, axisNr 1 gives 2 and 0, axisNr 2 gives 0 and 1.
          ProUtilElemtreeRow tree[] = {
              none(0, 386),
              integer(1, 387, csysFeatureType),
              none(1, 2134),
              none(2, 2135),
              selection(3, 2136, baseAsSelection),
              integer(1, 2147, 0),
              none(1, 3954),
              none(2, 3955),
              selection(3, 3956, e1AsSel),
              integer(3, 4122, 0),
              real(3, 3957, d1 * signs[0]),
              none(2, 3955),
              selection(3, 3956, e2AsSel),
              integer(3, 4122, 0),
              real(3, 3957, d2 * signs[1]),
              integer(1, 3050, 0),
              selection(1, 2142, e1AsSel),
              integer(1, 3167, 0),
              integer(1, 2143, (axisNr + 1) % 3),
              integer(1, 3052, axisFlip ? 1 : 0),
              selection(1, 2144, e2AsSel),
              integer(1, 3168, 0),
              integer(1, 2145, (axisNr + 2) % 3),
              integer(1, 3053, 0),
          };
          ProElement featureTree = nullptr;
          ProError error = tkCheckedCall(
              "error = ProUtilElemtreeCreate(tree, (sizeof(tree)/(sizeof(tree[0]))), 0, &featureTree)", [&] {
                return ProUtilElemtreeCreate(tree, static_cast<int>(std::size(tree)), nullptr, &featureTree);
              });
          if (error != PRO_TK_NO_ERROR) return error;
          ProErrorlist featureErrors{};
          error = tkCheckedCall(
              "error = ProFeatureCreate(modelAsSelection, featureTree, creationOptions, "
              "(sizeof(creationOptions)/(sizeof(creationOptions[0]))), pOutFeature, &featureErrors)",
              [&] {
                return ProFeatureCreate(modelAsSelection, featureTree, datumCreationOptions,
                                        static_cast<int>(std::size(datumCreationOptions)), pOutFeature,
                                        &featureErrors);
              });
          if (error != PRO_TK_NO_ERROR) return error;
          tkCheckedCall("error = ProElementFree(&featureTree)", [&] { return ProElementFree(&featureTree); });
          // A successful creation does not tell which side the offsets went to, so the origin is
          // read back from the new feature.
          ProPoint3d csysOrigin{};
          if (tkCheckedCall("(GetCsysFeatureOrigin(pOutFeature, csysOrigin))",
                            [&] { return GetCsysFeatureOrigin(pOutFeature, csysOrigin); }) != PRO_TK_NO_ERROR)
            return PRO_TK_GENERAL_ERROR;
          // Compared with a tolerance because the created origin is computed from edges and
          // distances and can differ from the requested one by rounding.
          if (isSamePoint3d(of(csysOrigin), of(origin), 1e-6)) {
            placed = true;
            break;
          }
          // Reached only on a miss. The id must be used now, as the next creation overwrites
          // *pOutFeature.
          ProFeatureDelete(root, &pOutFeature->id, 1, nullptr, 0);
        }
        // Freed only after the loop, since every trial's tree refers to the same edge selections
        // and the same model selection.
        if (tkCheckedCall("(ProSelectionFree(&e1AsSel))", [&] { return ProSelectionFree(&e1AsSel); }) !=
                PRO_TK_NO_ERROR ||
            tkCheckedCall("(ProSelectionFree(&e2AsSel))", [&] { return ProSelectionFree(&e2AsSel); }) !=
                PRO_TK_NO_ERROR ||
            tkCheckedCall("(ProSelectionFree(&modelAsSelection))",
                          [&] { return ProSelectionFree(&modelAsSelection); }) != PRO_TK_NO_ERROR)
          return PRO_TK_GENERAL_ERROR;
        // False here means that all four sign pairs were created and deleted again, so no trial
        // remains in the model.
        return placed ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
      });
}

// Returns the handle of the feature's first coordinate system by collecting its items into an
// array. GetCsysFromFeature answers the same question with a visit and returns the item instead of
// the handle.
ProError GetCoordSystemFromFeature(const ProFeature* feature, ProCsys* csys) {
  ProGeomitem* p_handle = nullptr;
  ProError error = tkCheckedCall("error = ProUtilCollectFeatureGeomitems(feature, PRO_CSYS, &p_handle)", [&] {
    return ProUtilCollectFeatureGeomitems(feature, PRO_CSYS, &p_handle);
  });
  // The collection answers -4 for a feature without coordinate systems: none, like an empty array.
  if (error == PRO_TK_E_NOT_FOUND) return PRO_TK_NOT_EXIST;
  if (error != PRO_TK_NO_ERROR) return error;
  int nSize = 0;
  error = tkCheckedCall("error = ProArraySizeGet((ProArray)p_handle, &nSize)",
                        [&] { return ProArraySizeGet(p_handle, &nSize); });
  if (error != PRO_TK_NO_ERROR) return error;
  // The empty array is still an allocation and is released before the answer.
  if (nSize == 0) {
    ProArrayFree(reinterpret_cast<ProArray*>(&p_handle));
    return PRO_TK_NOT_EXIST;
  }
  // p_handle points to the first element, so further coordinate systems of the feature are
  // ignored. The conversion has to precede the release, which takes the item away.
  error = tkCheckedCall("error = ProGeomitemToCsys(p_handle, csys)",
                        [&] { return ProGeomitemToCsys(p_handle, csys); });
  if (error != PRO_TK_NO_ERROR) return error;
  // The status returned is that of the release; *csys has been filled by then.
  return tkCheckedCall("error = ProArrayFree((ProArray*)&p_handle)",
                       [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&p_handle)); });
}

// The id -1 set first is the marker for "nothing found": only the callback overwrites it. The
// result is read from the id and not from the visit's status, so a visit that fails without
// reaching an item also answers that none exists. csys must not be null, as it is written before
// anything else.
ProError GetCsysFromFeature(const ProFeature* feature, ProGeomitem* csys) {
  csys->id = -1;
  tkLoggedCall(
      "error = ProFeatureGeomitemVisit(feature, PRO_CSYS, GetCsysFromFeatureActionCallback, 0, csys)", [&] {
        return ProFeatureGeomitemVisit(feature, PRO_CSYS, GetCsysFromFeatureActionCallback, nullptr, csys);
      });
  return csys->id == -1 ? PRO_TK_NOT_EXIST : PRO_TK_NO_ERROR;
}

// Goes from feature to item to handle to data, each step needing the result of the one before; the
// first failure skips the rest and gives -1, whatever its own status was.
// CreateCoordinateSystemOnPlane uses this to check its trials.
ProError GetCsysFeatureOrigin(const ProFeature* csysAsFeature, ProPoint3d outOrigin) {
  return tkTraceResult("GetCsysFeatureOrigin(csysAsFeature, outOrigin)", [&]() -> ProError {
    ProGeomitem csysAsGeomitem{};
    ProCsys csys = nullptr;
    ProGeomitemdata* csysData = nullptr;
    if (tkCheckedCall("(GetCsysFromFeature(csysAsFeature, &csysAsGeomitem))",
                      [&] { return GetCsysFromFeature(csysAsFeature, &csysAsGeomitem); }) !=
            PRO_TK_NO_ERROR ||
        tkCheckedCall("(ProGeomitemToCsys(&csysAsGeomitem, &csys))",
                      [&] { return ProGeomitemToCsys(&csysAsGeomitem, &csys); }) != PRO_TK_NO_ERROR ||
        tkCheckedCall("(ProCsysDataGet(csys, &csysData))", [&] { return ProCsysDataGet(csys, &csysData); }) !=
            PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    // Copied out before the data is freed, because the origin lies inside that structure.
    for (int k = 0; k < 3; ++k) outOrigin[k] = csysData->data.p_csys_data->origin[k];
    if (tkCheckedCall("(ProGeomitemdataFree(&csysData))", [&] { return ProGeomitemdataFree(&csysData); }) !=
        PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    return PRO_TK_NO_ERROR;
  });
}

// Gives the frame as rows x, y, z and origin, the layout in which CreateCoordSystemFeature reads
// its origin from row 3. The feature is taken by value, so the caller's record is not touched.
ProError GetCsysFeatureMatrix(ProFeature sourceCsysAsFeature, ProMatrix pOutMatrix) {
  return tkTraceResult("GetCsysFeatureMatrix(sourceCsysAsFeature, pOutMatrix)", [&]() -> ProError {
    ProGeomitem sourceCsysAsGeomitem{};
    ProCsys sourceCsys = nullptr;
    ProGeomitemdata* sourceData = nullptr;
    if (tkCheckedCall("(GetCsysFromFeature(&sourceCsysAsFeature, &sourceCsysAsGeomitem))",
                      [&] { return GetCsysFromFeature(&sourceCsysAsFeature, &sourceCsysAsGeomitem); }) !=
            PRO_TK_NO_ERROR ||
        tkCheckedCall("(ProGeomitemToCsys(&sourceCsysAsGeomitem, &sourceCsys))",
                      [&] { return ProGeomitemToCsys(&sourceCsysAsGeomitem, &sourceCsys); }) !=
            PRO_TK_NO_ERROR ||
        tkCheckedCall("(ProCsysDataGet(sourceCsys, &sourceData))",
                      [&] { return ProCsysDataGet(sourceCsys, &sourceData); }) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    // A reference into sourceData, valid only until the release below; what is needed later is
    // copied into points and the local matrix first.
    const ProCsysdata& frame = *sourceData->data.p_csys_data;
    const tkPoint3d x = of(frame.x_vector), y = of(frame.y_vector);
    // z is computed as x × y, which makes the frame right-handed: x = (1, 0, 0) and y = (0, 1, 0)
    // give z = (0, 0, 1). It has unit length only if x and y are perpendicular unit vectors.
    const tkPoint3d rows[4] = {x, y, x.cross(y), of(frame.origin)};
    // The loop below fills columns 0 to 2 only, so the last column keeps 0, 0, 0, 1 from here. An
    // origin of (5, 0, 2) ends up as the row 5, 0, 2, 1.
    ProMatrix matrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r) {
      matrix[r][0] = rows[r].x;
      matrix[r][1] = rows[r].y;
      matrix[r][2] = rows[r].z;
    }
    if (tkCheckedCall("(ProGeomitemdataFree(&sourceData))",
                      [&] { return ProGeomitemdataFree(&sourceData); }) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    // Written last, after every call has succeeded, so the caller's matrix is unchanged when the
    // result is -1.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) pOutMatrix[r][c] = matrix[r][c];
    return PRO_TK_NO_ERROR;
  });
}
