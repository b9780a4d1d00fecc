// The model construction members of the Pro/ENGINEER model object: coordinate systems and datum
// planes placed by a host script, and user-defined features inserted from a file.
#include <algorithm>
#include <string>

#include "QuilCore/loader/mzComLastError.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "cad/proe/proetoolkitUdf.h"
#include "proe/proemodelproxy.h"
#include "proe/tkCsys.h"
#include "proe/tkPlanes.h"

namespace {

// Reads the script's transform object into a placement matrix. Every cell starts as the
// identity's; a property that cannot be read or converted keeps its cell and the reading goes on.
// Each read clears the thread's last error, so the latest failure is put back there at the end.
class transformReaderC {
 public:
  void read(const mzIDispatchC& transform, ProMatrix matrix) {
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 4; ++column) matrix[row][column] = row == column ? 1.0 : 0.0;
    static const char* const rows[4] = {"x", "y", "z", "t"};
    static const char* const columns[3] = {"x", "y", "z"};
    mzIDispatchC vectors[4];
    for (int row = 0; row < 4; ++row) vectors[row] = object(transform, rows[row]);
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 3; ++column)
        (void)number(vectors[row], columns[column], matrix[row][column]);
    if (failure_.isValid()) *mzComGetLastErrorSlot() = failure_;
  }

  // The text property of the object; empty when it cannot be read (the failure left as the
  // thread's last error).
  mzComStringC text(const mzIDispatchC& object, const char* name) {
    mzComVariantC value;
    mzComStringC result;
    if (get(object, name, value) && value.getExt(result) != 0) {
      converted(object, name);
      result = mzComStringC();
    }
    if (failure_.isValid()) *mzComGetLastErrorSlot() = failure_;
    return result;
  }

 private:
  bool get(const mzIDispatchC& object, const char* name, mzComVariantC& value) {
    if (callDispatchI(object, mzComStringC(name), mzDispatchPropertyGet, mzComVariantArrayC(), &value,
                      nullptr) == 0)
      return true;
    failure_ = mzComGetLastError();
    return false;
  }
  void converted(const mzIDispatchC& object, const char* name) {
    (void)callDispatchIRetValueError(object, mzComStringC(name), mzDispatchPropertyGet, mzComVariantArrayC(),
                                     nullptr);
    failure_ = mzComGetLastError();
  }
  mzIDispatchC object(const mzIDispatchC& from, const char* name) {
    mzComVariantC value;
    if (!get(from, name, value)) return mzIDispatchC();
    if (value.hasValue() && !value.isDispatch()) {
      converted(from, name);
      return mzIDispatchC();
    }
    return value.toDispatch();
  }
  bool number(const mzIDispatchC& from, const char* name, double& cell) {
    mzComVariantC value;
    if (!get(from, name, value)) return false;
    double read = 0;
    if (value.getExt(read) != 0) {
      converted(from, name);
      return false;
    }
    cell = read;
    return true;
  }

  mzComPtrT<mzIException> failure_;
};

// A new feature object on the feature, or null for a status that is not 0.
QuilCadProxies::cadFeatureC* featureObject(ProError status, const ProFeature& feature) {
  return status == PRO_TK_NO_ERROR ? new ProEFeatureProxy(feature) : nullptr;
}

// The call texts of the steps from a coordinate-system feature to a datum plane on it.
struct planeCallTextsS {
  const char* geomitem;
  const char* csys;
  const char* plane;
};

// A datum plane of the name on the axis of the feature's coordinate system at the offset: a new
// feature object, or null when a step fails. Each step is logged with its call text and status.
QuilCadProxies::cadFeatureC* planeOnCsysFeature(ProMdl model, const ProFeature& csysFeature, int32_t axis,
                                                double offset, const mzComStringC& name,
                                                const planeCallTextsS& texts) {
  ProGeomitem csysAsGeomitem{};
  if (tkLoggedCall(texts.geomitem, [&] { return GetCsysFromFeature(&csysFeature, &csysAsGeomitem); }) !=
      PRO_TK_NO_ERROR)
    return nullptr;
  ProCsys csys = nullptr;
  if (tkLoggedCall(texts.csys, [&] { return ProGeomitemToCsys(&csysAsGeomitem, &csys); }) != PRO_TK_NO_ERROR)
    return nullptr;
  const mzComStringC localName = mzComStringC::fromLocal8Bit(name.toLocal8Bit().c_str());
  ProFeature planeFeature{};
  const ProError status = tkLoggedCall(texts.plane, [&] {
    return CreatePlaneOnCsys(nullptr, model, csys, axis, offset, localName, &planeFeature, 0);
  });
  return featureObject(status, planeFeature);
}

}  // namespace

QuilCadProxies::cadFeatureC* ProEModelProxy::CreateAbsoluteCsys(const mzComStringC& name,
                                                                const mzIDispatchC& transform) {
  ProMatrix matrix;
  transformReaderC().read(transform, matrix);
  const std::string localName = name.toLocal8Bit();
  ProFeature csysFeature{};
  const ProError status = tkCheckedCall(
      "CreateCoordSystemFeature(0, model, 0, transform, name.toLocal8Bit().c_str(), &csysFeature)", [&] {
        return CreateCoordSystemFeature(nullptr, model_, nullptr, matrix, localName.c_str(), &csysFeature);
      });
  return featureObject(status, csysFeature);
}

QuilCadProxies::cadFeatureC* ProEModelProxy::CreateAbsolutePlane(const mzComStringC& name,
                                                                 const mzIDispatchC& transform) {
  ProMatrix matrix;
  transformReaderC().read(transform, matrix);
  ProFeature csysFeature{};
  if (tkLoggedCall("CreateCoordSystemFeature(0, model, 0, transform, 0, &csysFeature)", [&] {
        return CreateCoordSystemFeature(nullptr, model_, nullptr, matrix, &csysFeature);
      }) != PRO_TK_NO_ERROR)
    return nullptr;
  static constexpr planeCallTextsS texts{
      "GetCsysFromFeature(&csysFeature, &csysAsGeomitem)", "ProGeomitemToCsys(&csysAsGeomitem, &csys)",
      "CreatePlaneOnCsys(0, model, csys, 0, 0.0, name.toLocal8Bit().c_str(), &planeFeature)"};
  return planeOnCsysFeature(model_, csysFeature, 0, 0.0, name, texts);
}

QuilCadProxies::cadFeatureC* ProEModelProxy::CreateOffsetPlane(const mzComStringC& name,
                                                               const mzIDispatchC& csys, int32_t axis,
                                                               double offset) {
  const mzComStringC csysName = transformReaderC().text(csys, "Name");
  ProFeature csysFeature{};
  if (tkLoggedCall("error = getFeatureByName((ProSolid)model, csysName, &csysFeature)",
                   [&] { return getFeatureByName(model_, csysName, &csysFeature); }) != PRO_TK_NO_ERROR)
    return nullptr;
  static constexpr planeCallTextsS texts{
      "error = GetCsysFromFeature(&csysFeature, &csysAsGeomitem)",
      "error = ProGeomitemToCsys(&csysAsGeomitem, &csys)",
      "error = CreatePlaneOnCsys(0, model, csys, axis, offset, name.toLocal8Bit().c_str(), &planeFeature)"};
  return planeOnCsysFeature(model_, csysFeature, axis, offset, name, texts);
}

int32_t ProEModelProxy::InsertUDF(const mzComStringC& file) {
  const int32_t separator = std::max(file.findRev("/"), file.findRev("\\"));
  const mzComStringC folder = separator < 0 ? mzComStringC() : file.left(separator + 1);
  const mzComStringC fileName = separator < 0 ? file : file.mid(separator + 1);
  ProName udfName{};
  StringToProName(fileName, udfName);
  // Switched back when the member ends.
  const WorkingDirectorySwitchC directory(folder);
  ProUdfdata data = nullptr;
  (void)ProUdfdataAlloc(&data);
  (void)ProUdfdataNameSet(data, udfName, nullptr);
  const ProUdfCreateOption options[2] = {2, 4};
  ProGroup group{};
  const ProError status = ProUdfCreate(model_, data, nullptr, options, 2, &group);
  if (status == PRO_TK_NO_ERROR) (void)ProGroupUngroup(&group);
  (void)ProUdfdataFree(data);
  return status == PRO_TK_NO_ERROR ? 0 : 1;
}
