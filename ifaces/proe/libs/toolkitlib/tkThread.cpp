// The thread user-defined feature on a part from a plain thread record: the carrying face found
// at the middle of the thread, the start face among the planes at its ends (else a temporary
// coordinate system and datum plane at its end), the file's feature placed on both and ungrouped.

#include "proe/tkThread.h"

#include <cmath>

#include "QuilMetaApi/math/vectorC3d.h"
#include "proe/tkCsys.h"
#include "proe/tkFeatures.h"
#include "proe/tkParameters.h"
#include "proe/tkPlanes.h"

namespace {

using vec3 = vectorC3d<double>;

// Drops the fourth number of the row, leaving a plain vector for the geometry below.
vec3 rowOf(const double row[4]) { return {row[0], row[1], row[2]}; }

// The selection of the carrying face at the probe: 0 with the selection, -1 when the probe finds
// no single item, else the status of the call that stopped.
ProError carryingFace(ProMdl model, const vec3& probe, ProSelection* selectCylinder) {
  ProPoint3d proPoint{probe.x, probe.y, probe.z};
  ProSelection* p_sel_arr = nullptr;
  int p_count = 0;
  const ProError found =
      tkLoggedCall("ProGeometryAtPointFind((sld_part*)model,proPoint,&p_sel_arr, &p_count)",
                   [&] { return ProGeometryAtPointFind(model, proPoint, &p_sel_arr, &p_count); });
  if (found != PRO_TK_NO_ERROR) return found;
  // Frees the found selections on each of the returns below. It is set up after the status test,
  // when the search has succeeded.
  struct releaseS {
    ProSelection* selections;
    ~releaseS() { ProSelectionarrayFree(selections); }
  } release{p_sel_arr};
  // No hit gives nothing to place the thread on, and several hits leave open which one is meant.
  if (p_count != 1) return -1;
  ProModelitem mod_item{};
  tkCheckedCall("ProSelectionModelitemGet(p_sel_arr[0], &mod_item)",
                [&] { return ProSelectionModelitemGet(p_sel_arr[0], &mod_item); });
  // Anything but an edge is selected as it was found. The new selection belongs to the caller;
  // placeThread frees it once the references are made.
  if (mod_item.type != PRO_EDGE)
    return tkCheckedCall("ProSelectionAlloc(0, &mod_item, &selectCylinder)",
                         [&] { return ProSelectionAlloc(nullptr, &mod_item, selectCylinder); });
  // On an edge of the face: the edge's first neighbour carries the thread.
  ProEdge be = nullptr, e1 = nullptr, e2 = nullptr;
  ProSurface s1 = nullptr, s2 = nullptr;
  ProError error = tkCheckedCall("ProEdgeInit((sld_part*)model,mod_item.id,&be)",
                                 [&] { return ProEdgeInit(model, mod_item.id, &be); });
  if (error != PRO_TK_NO_ERROR) return error;
  // Only s1 is used; the other three results are there because the call delivers them together.
  error = tkCheckedCall("ProEdgeNeighborsGet(be,&e1,&e2,&s1,&s2)",
                        [&] { return ProEdgeNeighborsGet(be, &e1, &e2, &s1, &s2); });
  if (error != PRO_TK_NO_ERROR) return error;
  ProGeomitem r_geom_item{};
  error = tkCheckedCall("ProSurfaceToGeomitem((sld_part*)model,s1,&r_geom_item)",
                        [&] { return ProSurfaceToGeomitem(model, s1, &r_geom_item); });
  if (error != PRO_TK_NO_ERROR) return error;
  return tkCheckedCall("ProSelectionAlloc(0,&r_geom_item,&selectCylinder)",
                       [&] { return ProSelectionAlloc(nullptr, &r_geom_item, selectCylinder); });
}

// The first plane at the probes that stands square to the thread axis, faces away from the middle
// of the thread and lies at least 1.0 from it; null when there is none.
ProSurface startFace(ProMdl model, const vec3 (&probes)[4], const vec3& axis, const vec3& middle) {
  // The order of the probes is the order of preference, since the first plane that passes is
  // returned and the rest are not looked at.
  for (int a = 0; a < 4; ++a) {
    ProPoint3d proPoint{probes[a].x, probes[a].y, probes[a].z};
    ProSelection* p_sel_arr = nullptr;
    int p_count = 0;
    tkLoggedCall("ProGeometryAtPointFind((sld_part*)model,proPoint[a],&p_sel_arr, &p_count)",
                 [&] { return ProGeometryAtPointFind(model, proPoint, &p_sel_arr, &p_count); });
    // Declared inside the loop, so each round frees its own selections, also when it ends with
    // continue.
    struct releaseS {
      ProSelection* selections;
      ~releaseS() { ProSelectionarrayFree(selections); }
    } release{p_sel_arr};
    ProEdge edge = nullptr;
    ProSurface plane = nullptr;
    if (FindPlanarSurfaceAtSelection(model, p_sel_arr ? p_count : 0, p_sel_arr, &edge, &plane) != tkTrue ||
        !plane)
      continue;
    ProGeomitemdata* geom_data = nullptr;
    // Zero vectors make a failed evaluation drop out by itself: the product with the axis is then
    // 0, which fails the test at the end of the round.
    vec3 o{0, 0, 0}, e3{0, 0, 0};
    ProVector deriv1[2]{}, deriv2[3]{};
    const ProError data = tkCheckedCall("ProSurfaceDataGet(plane,&geom_data)",
                                        [&] { return ProSurfaceDataGet(plane, &geom_data); });
    if (data == PRO_TK_NO_ERROR && geom_data) {
      tkCheckedCall(
          "ProSurfaceXyzdataEval(plane,geom_data->data.p_surface_data->uv_min,o.getDataPtr(),deriv1,deriv2,"
          "e3.getDataPtr())",
          [&] {
            ProPoint3d point{};
            ProVector normal{};
            // One point is enough, here the lower corner of the parameter range. A plane has the
            // same normal everywhere, and any of its points gives the same distance along that
            // normal.
            const ProError status = ProSurfaceXyzdataEval(plane, geom_data->data.p_surface_data->uv_min,
                                                          point, deriv1, deriv2, normal);
            // The results are taken over only on success, so o and e3 are either both valid or
            // both zero.
            if (status == PRO_TK_NO_ERROR) {
              o = {point[0], point[1], point[2]};
              e3 = {normal[0], normal[1], normal[2]};
            }
            return status;
          });
      ProGeomitemdataFree(&geom_data);
    }
    // The first test allows either direction and a tilt of about 0.08 degrees, given unit vectors;
    // the second demands that the normal points away from the middle. For a thread from z = 0 to
    // 20, the end face with normal +z gives 10 and passes, with normal -z it gives -10 and fails.
    // A square face at the end of a thread shorter than 2.0 is less than 1.0 from the middle, so
    // it is not accepted.
    if (std::fabs(e3.dot(axis)) >= 0.999999 && (o - middle).dot(e3) >= 1.0) return plane;
  }
  return nullptr;
}

// Finds the carrying face and the start face, hands both with the two dimensions to the
// user-defined feature, creates it, reports its last feature and dissolves the group. The
// direction vectors in the record must have unit length, because they are multiplied by lengths
// and used in the angle test.
ProError placeThread(ProSelection externalContext, ProMdl model, const mzComStringC& path,
                     const threadGeometryS& thread, ProFeature* threadFeature, ProFeature* tmpCsys,
                     ProFeature* tmpPlane) {
  // Only a thread in the part itself is handled; with an outside context the function stops before
  // it writes any output.
  if (externalContext) return tkLoggedCall("PRO_TK_GENERAL_ERROR", [] { return PRO_TK_GENERAL_ERROR; });
  // An id of -1 tells the caller that no temporary feature was made. It stays so when a start face
  // is found on the part.
  tmpPlane->id = -1;
  tmpCsys->id = -1;
  const vec3 s = rowOf(thread.startPoint), z = rowOf(thread.threadAxis), x = rowOf(thread.xAxis);
  const double len = thread.threadLen;

  ProSelection selectCylinder = nullptr;
  // Half way along the thread and one feature radius out. With the start at the origin, axis z,
  // length 20 and feature diameter 10 the probe is (5, 0, 10), away from the end edges.
  const ProError carrier =
      carryingFace(model, s + z * (len / 2) + x * (thread.featureDia / 2), &selectCylinder);
  if (carrier != PRO_TK_NO_ERROR) return carrier;

  // The far end comes before the start, and the thread radius before the feature radius. With
  // length 20, thread diameter 12 and feature diameter 10 the probes are (6, 0, 20), (6, 0, 0),
  // (5, 0, 20) and (5, 0, 0).
  const vec3 probes[4] = {s + z * len + x * (thread.threadDia / 2), s + x * (thread.threadDia / 2),
                          s + z * len + x * (thread.featureDia / 2), s + x * (thread.featureDia / 2)};
  const vec3 middle = s + z * (len / 2), end = s + z * len;
  ProSurface plane = startFace(model, probes, z, middle);
  if (!plane) {
    // No start face on the part: a coordinate system at the thread's end and a plane on it.
    ProMatrix mat;
    // The rows are the x, y and thread axes and the origin, copied with their fourth column.
    const double* rows[4] = {thread.xAxis, thread.yAxis, thread.threadAxis, thread.startPoint};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) mat[r][c] = rows[r][c];
    // Moves the origin from the start point to the thread's end. The fourth number of that row
    // stays as copied.
    mat[3][0] = end.x;
    mat[3][1] = end.y;
    mat[3][2] = end.z;
    tkCheckedCall("CreateCoordSystemFeature(externalContext,model,0,mat,tmpCsys)",
                  [&] { return CreateCoordSystemFeature(externalContext, model, nullptr, mat, tmpCsys); });
    ProCsys csys = nullptr;
    (void)GetCoordSystemFromFeature(tmpCsys, &csys);
    tkCheckedCall("CreatePlaneOnCsys(externalContext,model,csys,2,0.0,tmpPlane)",
                  [&] { return CreatePlaneOnCsys(externalContext, model, csys, 2, 0.0, tmpPlane, 0); });
    // From here on the datum plane is treated like a face found on the part, so both ways share
    // the remaining steps.
    plane = GetFeatureFirstSurface(tmpPlane);
  }

  ProGeomitem r_geom_item{};
  ProError error = tkCheckedCall("ProSurfaceToGeomitem((sld_part*)model,plane,&r_geom_item)",
                                 [&] { return ProSurfaceToGeomitem(model, plane, &r_geom_item); });
  if (error != PRO_TK_NO_ERROR) return error;
  ProSelection selectStart = nullptr;
  error = tkCheckedCall("ProSelectionAlloc(0,&r_geom_item,&selectStart)",
                        [&] { return ProSelectionAlloc(nullptr, &r_geom_item, &selectStart); });
  if (error != PRO_TK_NO_ERROR) return error;

  ProUdfdata data = nullptr;
  tkCheckedCall("ProUdfdataAlloc(&data)", [&] { return ProUdfdataAlloc(&data); });
  // The path is split: the toolkit receives only the name, and the folder becomes the working
  // directory in which that name is looked up.
  const mzComPathC file(path);
  ProName proName;
  StringToProName(file.getName(), proName);
  // Changes back on every way out from here.
  const WorkingDirectorySwitchC folder(pathToString(file.getPath()));
  tkCheckedCall("ProUdfdataNameSet(data,proName,0)",
                [&] { return ProUdfdataNameSet(data, proName, nullptr); });
  // These texts are the prompts by which the user-defined feature tells its references apart, so
  // they must agree with the prompts stored in the file.
  ProLine cylFace, startFacePrompt;
  StringToProLine(mzComStringC("Thread Surface"), cylFace);
  StringToProLine(mzComStringC("Start Surface"), startFacePrompt);
  ProUdfreference ref = nullptr;
  tkCheckedCall("ProUdfreferenceAlloc(cylFace,selectCylinder,PRO_B_FALSE,&ref)",
                [&] { return ProUdfreferenceAlloc(cylFace, selectCylinder, PRO_B_FALSE, &ref); });
  // The first reference has to be in the data before ref is used again for the second one.
  tkCheckedCall("ProUdfdataReferenceAdd(data,ref)", [&] { return ProUdfdataReferenceAdd(data, ref); });
  tkCheckedCall("ProUdfreferenceAlloc(startFace,selectStart,PRO_B_FALSE,&ref)",
                [&] { return ProUdfreferenceAlloc(startFacePrompt, selectStart, PRO_B_FALSE, &ref); });
  tkCheckedCall("ProUdfdataReferenceAdd(data,ref)", [&] { return ProUdfdataReferenceAdd(data, ref); });
  // The dimension names must agree with those in the file. The feature diameter is not passed on;
  // it serves only for the probes and the Placement value.
  ProName depthName, diaName;
  StringToProName(mzComStringC("THLEN"), depthName);
  StringToProName(mzComStringC("THDIA"), diaName);
  ProUdfvardim depthDim = nullptr, diaDim = nullptr;
  tkCheckedCall("ProUdfvardimAlloc(depthName,thread.threadLen,PROUDFVARTYPE_DIM,&depthDim)",
                [&] { return ProUdfvardimAlloc(depthName, thread.threadLen, PROUDFVARTYPE_DIM, &depthDim); });
  tkCheckedCall("ProUdfdataUdfvardimAdd(data,depthDim)",
                [&] { return ProUdfdataUdfvardimAdd(data, depthDim); });
  tkCheckedCall("ProUdfvardimAlloc(diaName,thread.threadDia,PROUDFVARTYPE_DIM,&diaDim)",
                [&] { return ProUdfvardimAlloc(diaName, thread.threadDia, PROUDFVARTYPE_DIM, &diaDim); });
  tkCheckedCall("ProUdfdataUdfvardimAdd(data,diaDim)", [&] { return ProUdfdataUdfvardimAdd(data, diaDim); });
  // The references were copied into the data; the two selections are no longer needed.
  ProSelectionFree(&selectCylinder);
  ProSelectionFree(&selectStart);

  // The number of options is written out in the call below, so it has to change with this array.
  const ProUdfCreateOption options[2] = {2, 4};
  ProGroup udf{};
  // A failed creation is answered with -1 in place of the toolkit's own status. The data is freed
  // on this way out as well as at the end.
  if (tkCheckedCall("ProUdfCreate((sld_part*)model,data,0,options,2,&udf)", [&] {
        return ProUdfCreate(model, data, nullptr, options, 2, &udf);
      }) != PRO_TK_NO_ERROR) {
    ProUdfdataFree(data);
    return -1;
  }
  ProFeature* features = nullptr;
  if (tkCheckedCall("ProGroupFeaturesCollect(&udf,&features)",
                    [&] { return ProGroupFeaturesCollect(&udf, &features); }) == PRO_TK_NO_ERROR &&
      features) {
    int nFeatures = 0;
    // The last feature of the group is reported as the thread. If the group yields none,
    // *threadFeature keeps the value it came with.
    if (ProArraySizeGet(reinterpret_cast<ProArray>(features), &nFeatures) == PRO_TK_NO_ERROR && nFeatures > 0)
      *threadFeature = features[nFeatures - 1];
    tkCheckedCall("ProArrayFree((void**)&features)",
                  [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&features)); });
  }
  // Needed by the two calls but not read afterwards. Placement becomes B when the thread is wider
  // than the feature, for example 12 on 10, and A when it is narrower or equal, for example 8.5 on
  // 10.
  bool changed = false;
  (void)SetOrCreateParameterValue(threadFeature, mzComStringC("Placement"),
                                  mzComStringC(thread.threadDia > thread.featureDia ? "B" : "A"), nullptr,
                                  changed);
  (void)SetOrCreateParameterValue(threadFeature, mzComStringC("MAJOR_DIAMETER"), thread.threadDia, nullptr,
                                  changed);
  // Comes after the collection, which needs the group. The features stay in the part as single
  // ones.
  tkCheckedCall("ProGroupUngroup(&udf)", [&] { return ProGroupUngroup(&udf); });
  ProUdfdataFree(data);
  return PRO_TK_NO_ERROR;
}

}  // namespace

ProError createThreadFeature(ProSelection externalContext, ProMdl model, const mzComStringC& path,
                             const threadGeometryS* thread, ProFeature* threadFeature, ProFeature* tmpCsys,
                             ProFeature* tmpPlane) {
  return tkTraceScope(
      "createThreadFeature(externalContext, model, path, thread, threadFeature, tmpCsys, tmpPlane)",
      [&]() -> ProError {
        // placeThread dereferences these pointers without testing them, so they are all checked
        // here, before anything in the model changes.
        if (!model || !thread || !threadFeature || !tmpCsys || !tmpPlane) return PRO_TK_BAD_INPUTS;
        return placeThread(externalContext, model, path, *thread, threadFeature, tmpCsys, tmpPlane);
      });
}
