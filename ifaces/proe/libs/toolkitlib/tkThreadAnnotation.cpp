// The thread frame of a neutral thread specification, from which the thread in an assembly
// context is placed.

#include <cmath>

#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/metaObjValue.h"
#include "proe/tkCsys.h"
#include "proe/tkFeatures.h"
#include "proe/tkParameters.h"
#include "proe/tkPlanes.h"
#include "proe/tkThread.h"

// Turns a neutral thread annotation into a thread feature on a Pro/ENGINEER part. The
// specification first becomes a frame by rows, its x axis being the feature diameter point's
// offset from the axis with the part along the axis taken off. The frame is then moved to the
// thread's end and made into a temporary coordinate system with a datum plane on it. Probes from
// that system find the carrying face, and the thread file's feature is created on face and plane,
// given its parameters and ungrouped. Each step needs the one before, so the first failing status
// that is tested ends the work with -1.
ProError GetThreadSpecificationMatrix(const m3dAnnotationThreadSpecificationC& specification,
                                      matrixC4x4<double>& matrix) {
  using vec3 = vectorC3d<double>;
  const vec3 a = specification.getAxisStartPoint();
  const vec3 direction = specification.getAxisDirection();
  const vec3 f = specification.getFeatureDiameterStartPoint();
  // A zero direction or a feature diameter point on the axis leaves no frame: the division by
  // the length would give no numbers.
  constexpr double least = 1e-10;
  // The length is tested before normalized(), which would divide by it, and the caller's matrix is
  // written only at the end, so both refusals leave it as it was.
  if (direction.length() < least) {
    mzLogMessage("GetThreadSpecificationMatrix: the thread has no axis direction");
    return -1;
  }
  const vec3 d = direction.normalized();
  // Takes the part along the axis off the vector from a to f, so f need not lie level with the
  // start point. With a = (0,0,0), d = (0,0,1) and f = (5,0,3) the dot product is 3, across is
  // (5,0,0) and x becomes (1,0,0).
  const vec3 across = f - (a + d * (f - a).dot(d));
  if (across.length() < least) {
    mzLogMessage("GetThreadSpecificationMatrix: the feature diameter point lies on the thread axis");
    return -1;
  }
  const vec3 x = across.normalized();
  // d and x are unit vectors at right angles, so their cross product is already of unit length and
  // the frame is right-handed: z (0,0,1) and x (1,0,0) give y (0,1,0).
  const vec3 y = d.cross(x);
  matrixC4x4<double> frame = matrixC4x4<double>::identity();
  const vec3 rows[4] = {x, y, d, a};
  // Axes and origin fill the first three columns only; the fourth column keeps the identity's 0,
  // 0, 0, 1, so the origin in row 3 acts as the translation.
  for (int32_t r = 0; r < 4; ++r) {
    frame.at(r, 0) = rows[r].x;
    frame.at(r, 1) = rows[r].y;
    frame.at(r, 2) = rows[r].z;
  }
  matrix = frame;
  return PRO_TK_NO_ERROR;
}

namespace {

using vec3 = vectorC3d<double>;

// The carrying face: the first projection of points on the thread's cylinder that lands on the
// part, else the nearest ray hit within 0.5 of the two rays' starts; -1 when a hit cannot be read.
// The frame is the part's; toModel takes it to the coordinates of model, on which the rays are
// cast (the top assembly in an assembly context).
ProError carryingSurface(ProMdl model, ProMdl targetModel, const matrixC4x4<double>& toModel, const vec3& o,
                         const vec3& x, const vec3& y, const vec3& z, double fd, double len,
                         ProSurface* sideSurface) {
  // Twelve probes at most: four sides of the cylinder, three depths on each. o is the thread's end
  // and z points from start to end, so the body lies at o - z * t for t from 0 to len. With len 20
  // the probes sit 10, 5 and 15 back from the end; several are tried because a groove or cross
  // hole may have removed the face at one of them.
  for (const vec3& direction : {x, x * -1.0, y, y * -1.0}) {
    const vec3 e = o + direction * (fd / 2), s = e - z * len;
    for (const vec3& p : {(e + s) * 0.5, e * 0.75 + s * 0.25, e * 0.25 + s * 0.75}) {
      ProPoint3d point{p.x, p.y, p.z}, projected{};
      ProSurface found = nullptr;
      // The point goes to the part itself in the part's own coordinates, so toModel is not applied
      // here. A failed projection is no error, only a reason to try the next point.
      if (ProSolidProjectPoint(targetModel, point, 0.001, &found, projected) == PRO_TK_NO_ERROR && found) {
        *sideSurface = found;
        return PRO_TK_NO_ERROR;
      }
    }
  }
  // Shared by both rays and lowered at every accepted hit, so the second ray replaces the first
  // one's face only with a nearer one.
  double limit = 0.5;
  // The rays start on the cylinder at half the thread's length and point outwards, one along x and
  // one along y, so the carrying face should be met at a depth near zero.
  const vec3 base = o - z * (len / 2);
  const vec3 starts[2] = {toModel.transformPoint(base + x * (fd / 2)),
                          toModel.transformPoint(base + y * (fd / 2))};
  // transformPoint also adds the translation, so the transformed zero point is subtracted to leave
  // pure directions. Without this a component placed away from the assembly's origin would get
  // skewed rays.
  const vec3 origin = toModel.transformPoint(vec3{});
  const vec3 directions[2] = {toModel.transformPoint(x) - origin, toModel.transformPoint(y) - origin};
  for (int i = 0; i < 2; ++i) {
    ProRay ray{{starts[i].x, starts[i].y, starts[i].z}, {directions[i].x, directions[i].y, directions[i].z}};
    ProSelection* pHitTestResults = nullptr;
    int nHitTestResults = 0;
    // The status is only logged: a ray without results leaves the array null or the count 0, and
    // the loop below then does nothing.
    tkLoggedCall(
        "ProSolidRayIntersectionCompute(model, 1e-6, &ray[i], &pHitTestResults, &nHitTestResults)", [&] {
          return ProSolidRayIntersectionCompute(model, 1e-6, &ray, &pHitTestResults, &nHitTestResults);
        });
    // The hit selections go on every way out.
    struct releaseS {
      ProSelection* selections;
      ~releaseS() { ProSelectionarrayFree(selections); }
    } release{pHitTestResults};
    for (int j = 0; pHitTestResults && j < nHitTestResults; ++j) {
      double current = 0;
      if (tkCheckedCall("(ProSelectionDepthGet(pHitTestResults[j], &current))", [&] {
            return ProSelectionDepthGet(pHitTestResults[j], &current);
          }) != PRO_TK_NO_ERROR)
        return -1;
      // Depth may be negative, so its size counts. Of hits at 0.3, -0.1 and 0.2 the first is
      // taken, the second replaces it and the third is passed over; at equal depth the earlier one
      // stays. Written as a negated "less than", the test also drops a depth that is not a number.
      if (!(std::fabs(current) < limit)) continue;
      ProModelitem surfaceAsModelitem{};
      if (tkCheckedCall("(ProSelectionModelitemGet(pHitTestResults[j], &surfaceAsModelitem))", [&] {
            return ProSelectionModelitemGet(pHitTestResults[j], &surfaceAsModelitem);
          }) != PRO_TK_NO_ERROR)
        return -1;
      ProSurface hit = nullptr;
      // A hit that is not a surface is passed over and leaves the limit alone, so it cannot shut
      // out a real face farther away.
      if (tkLoggedCall("ProGeomitemToSurface(&surfaceAsModelitem, &sideSurface)",
                       [&] { return ProGeomitemToSurface(&surfaceAsModelitem, &hit); }) == PRO_TK_NO_ERROR) {
        *sideSurface = hit;
        limit = std::fabs(current);
      }
    }
  }
  // Finding nothing is also success; the caller tells it by sideSurface still being the null it
  // passed in.
  return PRO_TK_NO_ERROR;
}

// The unit base of the thread's values: on the thread annotation, beside its specification, where
// the thread annotations keep it; else in the specification record itself (the accessor reads it
// on the view it is asked on).
double designUnitBase(const m3dAnnotationThreadC& thread,
                      const m3dAnnotationThreadSpecificationC& threadRecord) {
  // The annotation's own object is read through a specification view, and only the state tells
  // whether the value was really there; the returned number alone would not.
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  const double onAnnotation =
      m3dAnnotationThreadSpecificationC(thread.getThis(), false).getDesignUnitBase(state);
  if (state == metaObjectVirtualDataBaseC::attrFound) return onAnnotation;
  return threadRecord.getDesignUnitBase();
}

// Does the whole placement for createThreadFeature, which has already checked the output pointers.
// model is where the coordinate system is created and the rays are cast, while targetModel is the
// part that receives the plane and the thread; the two differ only with an external context.
ProError placeAnnotatedThread(ProSelection* externalContext, ProMdl model, ProSelection* refCsysAsSelection,
                              const matrixC4x4<double>& position, const mzComStringC& path,
                              const m3dAnnotationThreadC& thread, ProFeature* threadFeature,
                              ProFeature* tmpCsys, ProFeature* tmpPlane) {
  const m3dAnnotationThreadSpecificationC threadRecord = thread.getThreadSpecification();
  ProMdl targetModel = model;
  // The part's coordinates in those of model: the component's placement in the assembly context.
  matrixC4x4<double> toModel = matrixC4x4<double>::identity();
  if (externalContext) {
    ProAsmcomppath targetPath{};
    if (tkCheckedCall("(ProSelectionAsmcomppathGet(*externalContext, &targetPath))", [&] {
          return ProSelectionAsmcomppathGet(*externalContext, &targetPath);
        }) != PRO_TK_NO_ERROR)
      return -1;
    if (tkCheckedCall("(ProAsmcomppathMdlGet(&targetPath, &targetModel))",
                      [&] { return ProAsmcomppathMdlGet(&targetPath, &targetModel); }) != PRO_TK_NO_ERROR)
      return -1;
    ProMatrix placement{};
    if (tkCheckedCall("(ProAsmcomppathTrfGet(&targetPath, PRO_B_TRUE, placement))", [&] {
          return ProAsmcomppathTrfGet(&targetPath, PRO_B_TRUE, placement);
        }) != PRO_TK_NO_ERROR)
      return -1;
    // Both matrices hold the axes in rows 0 to 2 and the translation in row 3, so the values are
    // copied over without transposing.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) toModel.at(r, c) = placement[r][c];
  }
  // A reference passed in stays the caller's. Only one fetched here is also put in ownReference,
  // so the release below cannot free a selection the caller still uses.
  ProSelection sourceCsysAsSelection = refCsysAsSelection ? *refCsysAsSelection : nullptr;
  ProSelection ownReference = nullptr;
  if (!refCsysAsSelection) {
    if (tkCheckedCall("(getFirstModelCoordSelection(targetModel, 0, &sourceCsysAsSelection))", [&] {
          return getFirstModelCoordSelection(targetModel, 0, &sourceCsysAsSelection);
        }) != PRO_TK_NO_ERROR)
      return -1;
    ownReference = sourceCsysAsSelection;
  }
  // The reference fetched here goes on every way out.
  struct releaseS {
    ProSelection selection;
    ~releaseS() {
      if (selection) ProSelectionFree(&selection);
    }
  } releaseReference{ownReference};

  matrixC4x4<double> frame;
  // A frame without an x axis places nothing.
  if (GetThreadSpecificationMatrix(threadRecord, frame) != PRO_TK_NO_ERROR) return -1;
  metaObjectVirtualDataBaseC::attrStateE state{};
  const double len = threadRecord.getThreadLength(state);
  const double threadDia = threadRecord.getThreadDiameter(state);
  const double fd = threadRecord.getThreadFeatureDiameter(state);
  // The start point moves along the unit direction by the thread length: start (0,0,10), direction
  // (0,0,2) and length 20 give (0,0,30). Without normalizing, the end would land at z = 50.
  const vec3 a = threadRecord.getAxisStartPoint(), d = threadRecord.getAxisDirection().normalized(),
             end = a + d * len;
  // Only the origin row changes. The z axis keeps pointing from start to end, which
  // carryingSurface relies on when it steps back by -z from this origin.
  frame.at(3, 0) = end.x;
  frame.at(3, 1) = end.y;
  frame.at(3, 2) = end.z;
  // position is applied after the frame, so it carries axes and origin together into the placement
  // relative to the reference system.
  const matrixC4x4<double> mat = matrixC4x4<double>::applyThen(frame, position);
  const ProError made =
      externalContext
          ? tkCheckedCall(
                "(CreateCoordSystemFeature(*externalContext, model, sourceCsysAsSelection, mat, tmpCsys))",
                [&] {
                  return CreateCoordSystemFeature(*externalContext, model, sourceCsysAsSelection, mat,
                                                  tmpCsys);
                })
          : tkCheckedCall("(CreateCoordSystemFeature(0, model, sourceCsysAsSelection, mat, tmpCsys))", [&] {
              return CreateCoordSystemFeature(nullptr, model, sourceCsysAsSelection, mat, tmpCsys);
            });
  if (made != PRO_TK_NO_ERROR) return -1;
  ProCsys threadCsys = nullptr;
  if (tkCheckedCall("(GetCoordSystemFromFeature(tmpCsys, &threadCsys))",
                    [&] { return GetCoordSystemFromFeature(tmpCsys, &threadCsys); }) != PRO_TK_NO_ERROR)
    return -1;
  // Made in the part and not in the assembly, because its surface serves as a reference of a
  // feature created in that part.
  if (tkCheckedCall("(CreatePlaneOnCsys(0, targetModel, threadCsys, 2, 0.0, tmpPlane))", [&] {
        return CreatePlaneOnCsys(nullptr, targetModel, threadCsys, 2, 0.0, tmpPlane, 0);
      }) != PRO_TK_NO_ERROR)
    return -1;
  ProSurface startSurface = GetFeatureFirstSurface(tmpPlane);
  ProGeomitem startSurfaceAsGeomitem{};
  if (tkCheckedCall("(ProSurfaceToGeomitem((ProSolid)targetModel, startSurface, &startSurfaceAsGeomitem))",
                    [&] {
                      return ProSurfaceToGeomitem(targetModel, startSurface, &startSurfaceAsGeomitem);
                    }) != PRO_TK_NO_ERROR)
    return -1;
  // The feature's references are passed as selections, so the surface goes through a model item
  // first. The null component path keeps the selection within the part, matching the solid given
  // to ProUdfCreate.
  ProSelection startSurfaceAsSelection = nullptr;
  if (tkCheckedCall("(ProSelectionAlloc(0, &startSurfaceAsGeomitem, &startSurfaceAsSelection))", [&] {
        return ProSelectionAlloc(nullptr, &startSurfaceAsGeomitem, &startSurfaceAsSelection);
      }) != PRO_TK_NO_ERROR)
    return -1;
  struct releaseStartS {
    ProSelection selection;
    ~releaseStartS() { ProSelectionFree(&selection); }
  } releaseStart{startSurfaceAsSelection};

  // Reads the axes and origin back from the created system. They are in the part's coordinates,
  // whereas mat is relative to the reference system and would put the probes in the wrong place
  // whenever that one is not at the part's origin.
  ProGeomitemdata* csysData = nullptr;
  vec3 o{}, x{}, y{}, z{};
  if (ProCsysDataGet(threadCsys, &csysData) == PRO_TK_NO_ERROR && csysData) {
    const auto& c = *csysData->data.p_csys_data;
    x = {c.x_vector[0], c.x_vector[1], c.x_vector[2]};
    y = {c.y_vector[0], c.y_vector[1], c.y_vector[2]};
    z = {c.z_vector[0], c.z_vector[1], c.z_vector[2]};
    o = {c.origin[0], c.origin[1], c.origin[2]};
  }
  struct releaseDataS {
    ProGeomitemdata* data;
    ~releaseDataS() {
      if (data) ProGeomitemdataFree(&data);
    }
  } releaseData{csysData};

  ProSurface sideSurface = nullptr;
  if (carryingSurface(model, targetModel, toModel, o, x, y, z, fd, len, &sideSurface) != PRO_TK_NO_ERROR)
    return -1;
  // No face is an ordinary outcome: the two helpers are of no use without a thread and are
  // deleted. Their ids are copied first because the fields are then set to -1, by which the caller
  // tells this result from a placed thread, as both return 0.
  if (!sideSurface) {
    const int ids[2] = {tmpCsys->id, tmpPlane->id};
    ProFeatureDelete(targetModel, ids, 2, nullptr, 0);
    tmpCsys->id = -1;
    tmpPlane->id = -1;
    return PRO_TK_NO_ERROR;
  }
  ProGeomitem sideSurfaceAsGeomitem{};
  if (tkLoggedCall("error = ProSurfaceToGeomitem((ProSolid)targetModel, sideSurface, &sideSurfaceAsGeomitem)",
                   [&] { return ProSurfaceToGeomitem(targetModel, sideSurface, &sideSurfaceAsGeomitem); }) !=
      PRO_TK_NO_ERROR)
    return -1;
  ProSelection sideSurfaceAsSelection = nullptr;
  ProSelectionAlloc(nullptr, &sideSurfaceAsGeomitem, &sideSurfaceAsSelection);
  // Unlike releaseStart, whose allocation was tested, this one checks for null before freeing.
  struct releaseSideS {
    ProSelection selection;
    ~releaseSideS() {
      if (selection) ProSelectionFree(&selection);
    }
  } releaseSide{sideSurfaceAsSelection};

  const mzComPathC file(path);
  // Changes back on every way out from here.
  const WorkingDirectorySwitchC folder(pathToString(file.getPath()));
  // The feature data takes a bare name and no folder, which is why the working directory is
  // switched to the file's folder first and must stay so until ProUdfCreate has run.
  ProName proName;
  StringToProName(file.getName(), proName);
  ProUdfdata udfData = nullptr;
  tkCheckedCall("ProUdfdataAlloc(&udfData)", [&] { return ProUdfdataAlloc(&udfData); });
  tkCheckedCall("ProUdfdataNameSet(udfData, proName, 0)",
                [&] { return ProUdfdataNameSet(udfData, proName, nullptr); });
  // These texts are the reference prompts and must match those stored in the thread file, since
  // they decide which selection fills which reference: the carrying face the first, the datum
  // plane the second.
  ProLine cylFace, startFace;
  StringToProLine(mzComStringC("Thread Surface"), cylFace);
  StringToProLine(mzComStringC("Start Surface"), startFace);
  ProUdfreference ref = nullptr;
  tkCheckedCall("ProUdfreferenceAlloc(cylFace, sideSurfaceAsSelection, PRO_B_FALSE, &ref)",
                [&] { return ProUdfreferenceAlloc(cylFace, sideSurfaceAsSelection, PRO_B_FALSE, &ref); });
  tkCheckedCall("ProUdfdataReferenceAdd(udfData, ref)", [&] { return ProUdfdataReferenceAdd(udfData, ref); });
  tkCheckedCall("ProUdfreferenceAlloc(startFace, startSurfaceAsSelection, PRO_B_FALSE, &ref)",
                [&] { return ProUdfreferenceAlloc(startFace, startSurfaceAsSelection, PRO_B_FALSE, &ref); });
  tkCheckedCall("ProUdfdataReferenceAdd(udfData, ref)", [&] { return ProUdfdataReferenceAdd(udfData, ref); });
  // Names of the variable dimensions in the thread file, which must exist there under these names.
  // The values given replace the file's own, so one file serves threads of every length and
  // diameter.
  ProName depthName, diaName;
  StringToProName(mzComStringC("THLEN"), depthName);
  StringToProName(mzComStringC("THDIA"), diaName);
  ProUdfvardim depthDim = nullptr, diaDim = nullptr;
  tkCheckedCall("ProUdfvardimAlloc(depthName, th.getThreadLength(), PROUDFVARTYPE_DIM, &depthDim)",
                [&] { return ProUdfvardimAlloc(depthName, len, PROUDFVARTYPE_DIM, &depthDim); });
  tkCheckedCall("ProUdfdataUdfvardimAdd(udfData, depthDim)",
                [&] { return ProUdfdataUdfvardimAdd(udfData, depthDim); });
  tkCheckedCall("ProUdfvardimAlloc(diaName, th.getThreadDiameter(), PROUDFVARTYPE_DIM, &diaDim)",
                [&] { return ProUdfvardimAlloc(diaName, threadDia, PROUDFVARTYPE_DIM, &diaDim); });
  tkCheckedCall("ProUdfdataUdfvardimAdd(udfData, diaDim)",
                [&] { return ProUdfdataUdfvardimAdd(udfData, diaDim); });
  // The data goes on every way out.
  struct releaseUdfS {
    ProUdfdata data;
    ~releaseUdfS() {
      if (data) ProUdfdataFree(data);
    }
  } releaseUdf{udfData};

  const ProUdfCreateOption options[2] = {2, 4};
  ProGroup udf{};
  // The feature is created in the part as a group, which has to be taken apart again below.
  if (tkCheckedCall("(ProUdfCreate((ProSolid)targetModel, udfData, 0, options, 2, &udf))", [&] {
        return ProUdfCreate(targetModel, udfData, nullptr, options, 2, &udf);
      }) != PRO_TK_NO_ERROR)
    return -1;
  ProFeature* features = nullptr;
  if (tkCheckedCall("(ProGroupFeaturesCollect(&udf, &features))",
                    [&] { return ProGroupFeaturesCollect(&udf, &features); }) != PRO_TK_NO_ERROR)
    return -1;
  int nFeatures = 0;
  if (tkCheckedCall("(ProArraySizeGet(features, &nFeatures))", [&] {
        return ProArraySizeGet(reinterpret_cast<ProArray>(features), &nFeatures);
      }) != PRO_TK_NO_ERROR)
    return -1;
  // The thread is taken to be the last feature of the group, so a thread file must end with it.
  // The handle is copied out before the array that holds it is freed.
  if (nFeatures > 0) *threadFeature = features[nFeatures - 1];
  if (tkCheckedCall("(ProArrayFree((ProArray*)&features))",
                    [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&features)); }) != PRO_TK_NO_ERROR)
    return -1;

  const mzComStringC description = threadRecord.getDescription();
  const bool leftHand = threadRecord.getThreadDir() != 0;
  // Exactly 1.0 counts as metric; a unit base of 25.4, for example, writes "NO".
  const bool metric = designUnitBase(thread, threadRecord) == 1.0;
  const bool inner = threadRecord.isInnerThread();
  bool changed = false;
  // A left-hand thread is marked in the text alone: "M10x1.5" becomes "M10x1.5 LH", while a thread
  // direction of 0 leaves the description unchanged.
  if (tkCheckedCall(
          "(SetOrCreateParameterValue(threadFeature, \"DESCRIPTION\", description, 0, changed))", [&] {
            return SetOrCreateParameterValue(threadFeature, mzComStringC("DESCRIPTION"),
                                             leftHand ? description + mzComStringC(" LH") : description,
                                             nullptr, changed);
          }) != PRO_TK_NO_ERROR)
    return -1;
  if (tkCheckedCall("(SetOrCreateParameterValue(threadFeature, \"Metric\", metric, 0, changed))", [&] {
        return SetOrCreateParameterValue(threadFeature, mzComStringC("Metric"),
                                         mzComStringC(metric ? "YES" : "NO"), nullptr, changed);
      }) != PRO_TK_NO_ERROR)
    return -1;
  if (tkCheckedCall("(SetOrCreateParameterValue(threadFeature, \"Placement\", placement, 0, changed))", [&] {
        return SetOrCreateParameterValue(threadFeature, mzComStringC("Placement"),
                                         mzComStringC(inner ? "B" : "A"), nullptr, changed);
      }) != PRO_TK_NO_ERROR)
    return -1;
  // Written as a number, unlike the three text parameters before it, and with the same value that
  // drives THDIA, so parameter and geometry agree.
  if (tkCheckedCall("(SetOrCreateParameterValue(threadFeature, \"MAJOR_DIAMETER\", threadDia, 0, changed))",
                    [&] {
                      return SetOrCreateParameterValue(threadFeature, mzComStringC("MAJOR_DIAMETER"),
                                                       threadDia, nullptr, changed);
                    }) != PRO_TK_NO_ERROR)
    return -1;
  // Dissolves the group but keeps its features, so the thread stays in the part as a feature of
  // its own. It comes after the parameters, and a failure in one of them therefore leaves the
  // group in place.
  if (tkCheckedCall("(ProGroupUngroup(&udf))", [&] { return ProGroupUngroup(&udf); }) != PRO_TK_NO_ERROR)
    return -1;
  // Cleared before the explicit free, so that the guard does not free the data a second time, even
  // when that call reports an error.
  releaseUdf.data = nullptr;
  if (tkCheckedCall("(ProUdfdataFree(udfData))", [&] { return ProUdfdataFree(udfData); }) != PRO_TK_NO_ERROR)
    return -1;
  return PRO_TK_NO_ERROR;
}

}  // namespace

ProError createThreadFeature(ProSelection* externalContext, ProMdl model, ProSelection* refCsysAsSelection,
                             const matrixC4x4<double>& position, const mzComStringC& path,
                             const m3dAnnotationThreadC& thread, ProFeature* threadFeature,
                             ProFeature* tmpCsys, ProFeature* tmpPlane) {
  return tkTraceScope(
      "createThreadFeature(externalContext, model, refCsysAsSelection, position, path, thread, "
      "threadFeature, "
      "tmpCsys, tmpPlane)",
      [&]() -> ProError {
        // externalContext and refCsysAsSelection are left out of the test because null is
        // meaningful for both: the first then means the part is model itself, the second that the
        // part's own first coordinate system is the reference.
        if (!model || !threadFeature || !tmpCsys || !tmpPlane) return PRO_TK_BAD_INPUTS;
        return placeAnnotatedThread(externalContext, model, refCsysAsSelection, position, path, thread,
                                    threadFeature, tmpCsys, tmpPlane);
      });
}
