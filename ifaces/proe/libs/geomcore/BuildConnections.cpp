// The connection points of a built part: per point a coordinate system, its three datum planes and
// its z axis, named after the point, all in one local group "Conn".
#include <vector>

#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "proe/ProE3dAnnotations.h"
#include "proe/ProEPartData.h"
#include "proe/tkAxes.h"
#include "proe/tkCsys.h"
#include "proe/tkFeatures.h"
#include "proe/tkPlanes.h"

namespace {

// A feature of a point, with its name's ending and the call text of its naming.
struct pointFeatureS {
  ProFeature feature{PRO_FEATURE, -1, nullptr};
  bool made = false;
  const char* suffix;
  const char* callText;
};

// The datum features of one point, made in the part; the ids of those that were made are
// appended to ids in the order coordinate system, planes 0, 1, 2, axis.
void buildPoint(ProMdl model, const m3dConnPointC& point, std::vector<int>& ids) {
  const matrixC4x4<double> mat = point.getMatrix();
  const mzComStringC base = MakeValidModelName(point.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF), 26);
  pointFeatureS features[5] = {
      {.suffix = "_csys", .callText = "ProModelitemNameSet(&coordFeat,proeName)"},
      {.suffix = "_xpln", .callText = "ProModelitemNameSet(&planeX,proeName)"},
      {.suffix = "_ypln", .callText = "ProModelitemNameSet(&planeY,proeName)"},
      {.suffix = "_zpln", .callText = "ProModelitemNameSet(&planeZ,proeName)"},
      {.suffix = "_zaxs", .callText = "ProModelitemNameSet(&axis,proeName)"},
  };
  pointFeatureS& coordFeat = features[0];
  coordFeat.made = tkCheckedCall("CreateCoordSystemFeature(0,partData->handle,0,mat,&coordFeat)", [&] {
                     return CreateCoordSystemFeature(nullptr, model, nullptr, mat, &coordFeat.feature);
                   }) == PRO_TK_NO_ERROR;
  ProCsys csys = nullptr;
  (void)GetCsysHandleFromFeature(&coordFeat.feature, &csys);
  for (int32_t axisNumber = 0; axisNumber < 3; ++axisNumber) {
    pointFeatureS& plane = features[1 + axisNumber];
    plane.made =
        CreatePlaneOnCsys(nullptr, model, csys, axisNumber, 0.0, &plane.feature, 0) == PRO_TK_NO_ERROR;
  }
  pointFeatureS& axis = features[4];
  axis.made = CreateAxisFromPlanes(model, getFirstSurface(&features[1].feature),
                                   getFirstSurface(&features[2].feature), &axis.feature) == PRO_TK_NO_ERROR;
  // A feature that was not made has no id to name or group.
  for (pointFeatureS& made : features) {
    if (!made.made) continue;
    ProName proeName{};
    StringToProName(base + mzComStringC(made.suffix), proeName);
    (void)tkLoggedCall(made.callText, [&] { return ProModelitemNameSet(&made.feature, proeName); });
    ids.push_back(made.feature.id);
  }
}

}  // namespace

meta3dComConnectionPointsC::meta3dComConnectionPointsC() : ProE3dBuilderC(mzComStringC("CONNECT")) {}

void meta3dComConnectionPointsC::execute(metaReaderC&, metaTreePtrT node, void* data) {
  tkTraceScope("execute(reader,node,data)", [&] {
    auto* partData = static_cast<ProEPartDataC*>(data);
    const m3dConnectionsC connections(handedNode(node), false);
    if (!partData || !connections.isValidObj()) return;
    const int32_t count = connections.getConnPointCount();
    if (count == 0) return;
    std::vector<int> ids;
    for (int32_t index = 0; index < count; ++index)
      buildPoint(partData->handle, connections.getConnPoint(index), ids);
    // No group without a feature in it.
    if (ids.empty()) return;
    ProName grpName{};
    StringToProName(mzComStringC("Conn"), grpName);
    ProGroup grp{};
    (void)tkCheckedCall(
        "ProLocalGroupCreate((sld_part*)partData->handle,ids.getData(),ids.size(),grpName,&grp)", [&] {
          return ProLocalGroupCreate(partData->handle, ids.data(), static_cast<int>(ids.size()), grpName,
                                     &grp);
        });
  });
}
